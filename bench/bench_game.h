// Benchmark support: a game-data file written by the project's writer, put
// in a folder of its own and run through Start_Run as the program would run
// it, with the compiled code rows the benchmark gives. The folder goes when
// the object does. Main thread only.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"
#include "tools/datafile/texture_chunks.h"

class BenchGame {
public:
    // Writes file as "game.win" in a new folder named after tag.
    BenchGame(const char* tag, const std::vector<uint8_t>& file, std::span<const CompiledFunctionEntry> rows)
        : m_folder(std::filesystem::temp_directory_path() / (std::string(tag) + "_" + std::to_string(getpid()))),
          m_size(file.size())
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "game.win").string();
        if (FILE* out = std::fopen(m_path.c_str(), "wb")) {
            m_written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
            m_written = std::fclose(out) == 0 && m_written;
        }
        m_info.functionCount = int32_t(rows.size());
        m_info.table = rows.data();
        CompiledCode_SetInfo(&m_info);
    }
    ~BenchGame()
    {
        CompiledCode_SetInfo(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // A whole game file: the header, default options, the objects and rooms,
    // code entries named after rows, one global and one instance variable,
    // then the resources and their texture pages.
    static std::vector<uint8_t> Write(const DataFileHeader& header, const std::vector<DataFileObject>& objects,
                                      const std::vector<DataFileRoom>& rooms,
                                      std::span<const CompiledFunctionEntry> rows,
                                      const DataFileResources& resources = {}, const DataFileTextures& textures = {})
    {
        DataFileWriter w;
        w.Gen8(header).Optn({}).Objt(objects).Room(rooms).Code(rows);
        w.Vari({.globalCount = 1, .instanceCount = 1}).Func({}).Glob({}).Dken({});
        DataFile_AddResourceChunks(w, resources, textures);
        DataFile_AddTextureChunks(w, textures);
        return DataFile_FinishWithResources(w, textures, resources);
    }

    bool Written() const { return m_written; }
    size_t Size() const { return m_size; }

    // Start_Run with the options given before "-game <file>"; its exit code.
    int Run(std::vector<std::string> options = {})
    {
        std::vector<std::string> texts = {"bench"};
        texts.insert(texts.end(), options.begin(), options.end());
        texts.push_back("-game");
        texts.push_back(m_path);
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        return Start_Run(int(argv.size()), argv.data());
    }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    size_t m_size = 0;
    bool m_written = false;
    CompiledCodeInfo m_info;
};
