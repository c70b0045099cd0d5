// make_game_music MANIFEST FOLDER: encodes every music sound of the game's
// manifest (its generated placeholder loop) as Ogg Vorbis, FOLDER/<name>.ogg,
// with the reference encoder. A binary of its own: the encoder's library and
// the engine's decoder export the same symbols. The stream serial is the
// sound's index, so the same manifest gives the same bytes. Exit code 1 with
// a one-line reason on any fault.
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/game_build/game_manifest.h"
#include "tools/game_build/placeholder_sound.h"

namespace {

void Append(std::vector<unsigned char>* out, const ogg_page& page)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

bool Encode(const ManifestSound& sound, std::vector<unsigned char>* out)
{
    const std::vector<int16_t> samples = Sound_Placeholder(sound);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, long(kPlaceholderRate), 0.3f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, sound.index + 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) Append(out, page);
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        const size_t n = std::min<size_t>(1024, samples.size() - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t k = 0; k < n; ++k) buffer[0][k] = float(samples[at + k]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (n == 0) {
            while (ogg_stream_flush(&stream, &page)) {
                Append(out, page);
                if (ogg_page_eos(&page)) ended = true;
            }
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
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
