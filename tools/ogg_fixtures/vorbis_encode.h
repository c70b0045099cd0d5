// Ogg Vorbis encoding on the reference encoder, for the build-time tools
// only (the encoder's library and the engine's decoder export the same
// symbols, so no binary that decodes may include this). Every chunk of 1024
// input frames ends a page, so even short sounds have several audio pages.
// Header-only; one call per thread.
//
//   Vorbis_Encode(1, 22050, frames, 0.3f, serial,
//                 [&](long frame, int channel) { return samples[frame]; },
//                 [&](ogg_page* page) { return Append(page); });
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>

// sample(frame, channel) gives each input value in [-1, 1]; page(ogg_page*)
// takes each page in order and answers false to report a write fault. False
// when the encoder refuses the format or a page was not taken.
template <typename Sample, typename Page>
bool Vorbis_Encode(int channels, long rate, long frames, float quality, int serial, Sample sample, Page page)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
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
    ogg_stream_init(&stream, serial);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page out;
    bool ok = true;
    while (ogg_stream_flush(&stream, &out)) ok = page(&out) && ok;

    long written = 0;
    bool ended = false;
    while (!ended) {
        const long n = std::min(1024L, frames - written);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) buffer[c][i] = sample(written + i, c);
            }
            vorbis_analysis_wrote(&dsp, int(n));
            written += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &out)) {
                    ok = page(&out) && ok;
                    if (ogg_page_eos(&out)) ended = true;
                }
            }
        }
        while (ogg_stream_flush(&stream, &out)) {
            ok = page(&out) && ok;
            if (ogg_page_eos(&out)) ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}
