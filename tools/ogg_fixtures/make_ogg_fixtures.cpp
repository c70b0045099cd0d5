// Writes the Ogg Vorbis fixtures of the tests and benchmarks into the folder
// given: tones encoded with the reference encoder, which is never linked into
// a binary that decodes (both export the same symbols). One file claims far
// more samples than it holds: its last page's granule position is rewritten
// (and the page's checksum set again). Every chunk of 1024 input frames
// ends a page.
//   make_ogg_fixtures <folder>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/ogg_fixtures/vorbis_encode.h"

namespace {

struct Fixture {
    const char* name;
    int channels;
    long rate;
    long frames;
    int64_t claimedTotal; // -1: the true one
};

// 10 hours at 22050 Hz.
constexpr int64_t kTenHours = int64_t(10) * 3600 * 22050;

constexpr Fixture kFixtures[] = {
    {"mono48k.ogg", 1, 48000, 24000, -1},
    {"stereo48k.ogg", 2, 48000, 9600, -1},
    {"stereo44k_10s.ogg", 2, 44100, 441000, -1},
    {"three_channels.ogg", 3, 48000, 4800, -1},
    {"claims_10h.ogg", 1, 22050, 66150, kTenHours},
};

// A tone per channel, well inside the 16-bit range.
float Sample(long frame, int channel, long rate)
{
    const double pi = 3.14159265358979323846;
    const double frequency = 440.0 * (channel + 1);
    return float(0.25 * std::sin(2.0 * pi * frequency * double(frame) / double(rate)));
}

bool WritePage(std::FILE* out, ogg_page* page, int64_t claimedTotal)
{
    if (claimedTotal >= 0 && ogg_page_eos(page)) {
        for (int i = 0; i < 8; ++i) page->header[6 + i] = uint8_t(uint64_t(claimedTotal) >> (8 * i));
        ogg_page_checksum_set(page);
    }
    return std::fwrite(page->header, 1, size_t(page->header_len), out) == size_t(page->header_len) &&
           std::fwrite(page->body, 1, size_t(page->body_len), out) == size_t(page->body_len);
}

bool Encode(const Fixture& f, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = Vorbis_Encode(
        f.channels, f.rate, f.frames, 0.4f, 1234, [&](long frame, int channel) { return Sample(frame, channel, f.rate); },
        [&](ogg_page* page) { return WritePage(out, page, f.claimedTotal); });
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ogg_fixtures <folder>\n");
        return 2;
    }
    for (const Fixture& f : kFixtures) {
        const std::string path = std::string(argv[1]) + "/" + f.name;
        if (!Encode(f, path)) {
            std::fprintf(stderr, "make_ogg_fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
