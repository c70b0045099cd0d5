// file_text_read_string and file_text_readln over a 1 MB text file of
// 80-character lines, as a game reads a save line by line: bytes per second,
// the open (one whole-file read) included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/rvalue.h"
#include "engine/files/file_builtin_routines.h"
#include "engine/files/file_builtins.h"
#include "engine/files/file_sandbox.h"

namespace {

namespace fs = std::filesystem;

RValue Text(const char* text)
{
    RValue value;
    RValue_NewString(&value, text);
    return value;
}

void BM_TextReadLines(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("text_read_bench_" + std::to_string(getpid()));
    fs::create_directories(root / "game");
    const std::string line(80, 'x');
    size_t size = 0;
    {
        std::ofstream out(root / "game" / "lines.txt", std::ios::binary);
        while (size < 1000000) {
            out << line << "\r\n";
            size += line.size() + 2;
        }
    }
    const fs::path cwd = fs::current_path();
    fs::current_path(root / "game");
    LoadSave_SetFolders((root / "save/").string(), (root / "game/").string());
    File_ResetTables();
    for (auto _ : state) {
        RValue name = Text("lines.txt");
        RValue id;
        F_file_text_open_read(&id, nullptr, nullptr, 1, &name);
        RValue eof;
        for (;;) {
            F_file_text_eof(&eof, nullptr, nullptr, 1, &id);
            if (eof.val != 0.0) break;
            RValue text;
            F_file_text_read_string(&text, nullptr, nullptr, 1, &id);
            F_file_text_readln(&text, nullptr, nullptr, 1, &id);
            benchmark::DoNotOptimize(text.pRefString);
        }
        RValue none;
        F_file_text_close(&none, nullptr, nullptr, 1, &id);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    File_ResetTables();
    LoadSave_SetFolders("", "");
    fs::current_path(cwd);
    fs::remove_all(root);
}
BENCHMARK(BM_TextReadLines);

} // namespace
