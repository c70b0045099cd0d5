// RIFF/WAVE images into buffers: the usable ones, and refusals that read
// nothing outside the image (the sanitizer build checks every byte).
#include "tests/engine/audio/audio_test_support.h"

#include <string>

namespace audio_test {
namespace {

// Little-endian image builder.
struct Wave {
    std::string bytes;

    Wave& Tag(const char* tag)
    {
        bytes.append(tag, 4);
        return *this;
    }
    Wave& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i)));
        return *this;
    }
    Wave& U16(uint16_t v)
    {
        bytes.push_back(char(v));
        bytes.push_back(char(v >> 8));
        return *this;
    }
    Wave& Raw(size_t count, char fill = 0)
    {
        bytes.append(count, fill);
        return *this;
    }
    Wave& Header() { return Tag("RIFF").U32(0).Tag("WAVE"); }
    Wave& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t length = 16)
    {
        Tag("fmt ").U32(length).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8);
        U16(uint16_t(channels * bits / 8)).U16(bits);
        return Raw(length - 16);
    }
    Wave& Data(uint32_t length, size_t present) { return Tag("data").U32(length).Raw(present, 1); }
};

using WaveTest = AudioLibraryTest;

TEST_F(WaveTest, UsableAndRefusedImages)
{
    struct Case {
        const char* name;
        Wave image;
        int32_t format; // 0: refused
        int32_t size;
        int32_t rate;
    };
    const Case cases[] = {
        {"mono16", Wave().Header().Fmt(1, 1, 22050, 16).Data(8, 8), AL_FORMAT_MONO16, 8, 22050},
        {"stereo8 with a longer fmt chunk", Wave().Header().Fmt(1, 2, 8000, 8, 18).Data(4, 4), AL_FORMAT_STEREO8, 4,
         8000},
        {"odd LIST chunk skipped with its pad byte",
         Wave().Header().Fmt(1, 1, 48000, 16).Tag("LIST").U32(3).Raw(3, 'x').Raw(1).Data(4, 4), AL_FORMAT_MONO16, 4,
         48000},
        {"format tag 3 (float)", Wave().Header().Fmt(3, 1, 48000, 32).Data(8, 8), 0, 0, 0},
        {"data before fmt", Wave().Header().Data(4, 4).Fmt(1, 1, 48000, 16), 0, 0, 0},
        {"data length past the image", Wave().Header().Fmt(1, 1, 48000, 16).Data(4000, 8), 0, 0, 0},
        {"data length near 4 GiB", Wave().Header().Fmt(1, 1, 48000, 16).Data(0xFFFFFFF0u, 8), 0, 0, 0},
        {"0 channels", Wave().Header().Fmt(1, 0, 48000, 16).Data(4, 4), 0, 0, 0},
        {"3 channels", Wave().Header().Fmt(1, 3, 48000, 16).Data(6, 6), 0, 0, 0},
        {"24 bits", Wave().Header().Fmt(1, 1, 48000, 24).Data(6, 6), 0, 0, 0},
        {"rate 0", Wave().Header().Fmt(1, 1, 0, 16).Data(4, 4), 0, 0, 0},
        {"rate above 384000", Wave().Header().Fmt(1, 1, 500000, 16).Data(4, 4), 0, 0, 0},
        {"data not whole frames", Wave().Header().Fmt(1, 2, 48000, 16).Data(6, 6), 0, 0, 0},
        {"fmt shorter than 16", Wave().Header().Tag("fmt ").U32(12).Raw(12).Data(4, 4), 0, 0, 0},
        {"fmt cut by the image's end", Wave().Header().Tag("fmt ").U32(16).Raw(6), 0, 0, 0},
        {"chunk longer than the image", Wave().Header().Tag("junk").U32(100).Raw(4), 0, 0, 0},
        {"no data chunk", Wave().Header().Fmt(1, 1, 48000, 16), 0, 0, 0},
        {"not RIFF", Wave().Tag("RIFX").U32(0).Tag("WAVE").Fmt(1, 1, 48000, 16).Data(4, 4), 0, 0, 0},
        {"not WAVE", Wave().Tag("RIFF").U32(0).Tag("AVI ").Fmt(1, 1, 48000, 16).Data(4, 4), 0, 0, 0},
        {"header cut short", Wave().Tag("RIFF").U16(0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so any read past the end is caught.
        std::vector<uint8_t> image(c.image.bytes.begin(), c.image.bytes.end());
        const int32_t id = AudioBuffer_FromWave(image.data(), image.size());
        EXPECT_EQ(id != 0, c.format != 0) << c.name;
        EXPECT_EQ(alGetError(), 0) << c.name;
        if (!id) continue;
        const ALbuffer* buffer = AL_FindBuffer(context, id);
        ASSERT_NE(buffer, nullptr) << c.name;
        EXPECT_EQ(buffer->format, c.format) << c.name;
        EXPECT_EQ(buffer->size, c.size) << c.name;
        EXPECT_EQ(buffer->frequency, c.rate) << c.name;
        EXPECT_EQ(buffer->data, image.data() + image.size() - c.size) << c.name << ": the image's own bytes";
        alDeleteBuffers(1, &id);
    }
    EXPECT_EQ(context->bufferHead, nullptr) << "a refused image leaves no buffer behind";
}

} // namespace
} // namespace audio_test
