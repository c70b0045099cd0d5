// make_data PATH: writes a small valid game-data file to PATH for running the
// engine by hand: one object (oMain, with a Create event and a 32 x 32
// two-colour sprite) placed at the centre of one 480 x 270 room (rmMain, with
// creation code) over a background layer of one colour. Code entry 0 is the
// object's Create event, entry 1 the room's creation code.
// make_data --samples FOLDER: writes every sample game (tools/datafile/
// sample_games.h) to FOLDER, one file each: the seeds of the loader's fuzz
// target. Refused ones are named "refused-<kind>.win".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/datafile/sample_games.h"

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) std::fprintf(stderr, "make_data: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) {
        const std::string folder = argv[2];
        for (const SampleGame& game : SampleGames_Valid()) {
            if (!WriteBytes(folder + "/" + game.name + ".win", game.bytes)) return 1;
        }
        for (const SampleGame& game : SampleGames_Refused()) {
            if (!WriteBytes(folder + "/refused-" + game.name + ".win", game.bytes)) return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data PATH | make_data --samples FOLDER\n");
        return 2;
    }
    return WriteBytes(argv[1], SampleGame_Small()) ? 0 : 1;
}
