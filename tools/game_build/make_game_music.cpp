// make_game_music MANIFEST FOLDER: encodes every music sound of the game's
// manifest (its generated placeholder loop) as Ogg Vorbis, FOLDER/<name>.ogg,
// with the reference encoder. A binary of its own: the encoder's library and
// the engine's decoder export the same symbols. The stream serial is the
// sound's index, so the same manifest gives the same bytes. Exit code 1 with
// a one-line reason on any fault.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/game_build/game_manifest.h"
#include "tools/game_build/placeholder_sound.h"
#include "tools/ogg_fixtures/vorbis_encode.h"

namespace {

bool Encode(const ManifestSound& sound, std::vector<unsigned char>* out)
{
    const std::vector<int16_t> samples = Sound_Placeholder(sound);
    return Vorbis_Encode(
        1, long(kPlaceholderRate), long(samples.size()), 0.3f, sound.index + 1,
        [&](long frame, int) { return float(samples[size_t(frame)]) / 32768.0f; },
        [&](ogg_page* page) {
            out->insert(out->end(), page->header, page->header + page->header_len);
            out->insert(out->end(), page->body, page->body + page->body_len);
            return true;
        });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_game_music MANIFEST FOLDER\n");
        return 2;
    }
    GameManifest manifest;
    std::string error;
    if (!Manifest_Read(argv[1], &manifest, &error)) {
        std::fprintf(stderr, "make_game_music: %s\n", error.c_str());
        return 1;
    }
    for (const ManifestSound& sound : manifest.sounds) {
        if (!sound.music) continue;
        std::vector<unsigned char> bytes;
        const std::string path = std::string(argv[2]) + "/" + sound.name + ".ogg";
        if (!Encode(sound, &bytes)) {
            std::fprintf(stderr, "make_game_music: the encoder refuses %s\n", sound.name.c_str());
            return 1;
        }
        std::FILE* out = std::fopen(path.c_str(), "wb");
        bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out && std::fclose(out) != 0) written = false;
        if (!written) {
            std::fprintf(stderr, "make_game_music: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
