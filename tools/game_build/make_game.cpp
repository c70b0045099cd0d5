// make_game: the game's build steps over the manifest in game/data.
//   make_game data MANIFEST FONT MUSIC OUT.win the data file (MUSIC: the folder
//                                             make_game_music wrote); prints its
//                                             size, texture pages and fill ratio
//   make_game table MANIFEST OUT_DIR [SRC...] game_code_rows.h and
//                                             game_code_table.cpp; rows that
//                                             no SRC defines get a stub
//   make_game sheet MANIFEST FONT OUT.png     the contact sheet of every sprite
// Files are replaced only when their bytes change, so an unchanged manifest
// rebuilds nothing. Exit code 1 with a one-line reason on any fault.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/game_build/game_builder.h"

namespace {

bool ReadText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteIfChanged(const std::string& path, const std::string& bytes)
{
    std::string old;
    if (ReadText(path, &old) && old == bytes) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "make_game: cannot write %s\n", path.c_str());
    return bool(out);
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "make_game: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_game data MANIFEST FONT MUSIC OUT.win | table MANIFEST OUT_DIR [SRC...] | "
                             "sheet MANIFEST FONT OUT.png\n");
        return 2;
    }
    const std::string mode = argv[1];
    GameManifest manifest;
    std::string error;
    if (!Manifest_Read(argv[2], &manifest, &error)) return Fail(error);

    if (mode == "table") {
        std::vector<std::string> written;
        for (int i = 4; i < argc; ++i) {
            std::string text;
            if (!ReadText(argv[i], &text)) return Fail(std::string("cannot read ") + argv[i]);
            for (std::string& row : GameBuild_FindWrittenRows(text)) written.push_back(std::move(row));
        }
        const std::string folder = argv[3];
        return WriteIfChanged(folder + "/game_code_rows.h", GameBuild_TableHeader(manifest)) &&
                       WriteIfChanged(folder + "/game_code_table.cpp", GameBuild_TableSource(manifest, written))
                   ? 0
                   : 1;
    }
    if (mode == "data") {
        if (argc != 6) return Fail("data takes MANIFEST FONT MUSIC OUT");
        const GameBuildOptions options{.fontFile = argv[3], .musicFolder = argv[4]};
        std::vector<uint8_t> file;
        GameBuildReport report;
        if (!GameBuild_DataFile(manifest, options, &file, &report, &error)) return Fail(error);
        if (!WriteIfChanged(argv[5], std::string(file.begin(), file.end()))) return 1;
        std::printf("make_game: %s: %zu bytes, %zu images on %d texture pages, fill ratio %.3f\n", argv[5],
                    report.fileBytes, report.imageCount, report.pageCount, report.fillRatio);
        return 0;
    }
    if (mode == "sheet") {
        if (argc != 5) return Fail("sheet takes MANIFEST FONT OUT");
        const GameBuildOptions options{.fontFile = argv[3]};
        ArtImage sheet;
        if (!GameBuild_ContactSheet(manifest, options, &sheet, &error)) return Fail(error);
        const std::vector<uint8_t> png = Art_EncodePng(sheet);
        if (png.empty()) return Fail("the contact sheet does not encode");
        return WriteIfChanged(argv[4], std::string(png.begin(), png.end())) ? 0 : 1;
    }
    return Fail("unknown mode " + mode);
}
