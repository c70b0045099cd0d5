#include "engine/graphics/builtin_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"

namespace {

uint32_t Le32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

const uint8_t* Image(int32_t index, uint32_t* size = nullptr)
{
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    EXPECT_TRUE(BuiltinImages_Get(index, &data, &bytes));
    if (size != nullptr) *size = bytes;
    return data;
}

// The pixel at (x, y) of a "RAW " image of the pack.
uint32_t RawPixel(int32_t index, int x, int y)
{
    const uint8_t* image = Image(index);
    return Le32(image + 16 + 4 * (size_t(y) * Le32(image + 4) + size_t(x)));
}

uint32_t Alpha(uint32_t pixel)
{
    return pixel >> 24;
}

TEST(BuiltinImagesTest, PackHoldsEighteenImagesBackToBackFromOffset256)
{
    struct Entry {
        bool png;
        int width, height;
        uint32_t size;
    };
    std::vector<Entry> entries(16, Entry{false, 64, 64, 16400});
    entries[15] = {false, 256, 128, 131088};
    entries.push_back({true, 64, 64, 3018});
    entries.push_back({true, 1920, 1080, 112826});

    const uint8_t* pack = BuiltinImages_Pack();
    ASSERT_EQ(Le32(pack), 18u);
    uint32_t expectedOffset = 256;
    for (int32_t i = 0; i < BUILTIN_IMAGE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const Entry& entry = entries[size_t(i)];
        EXPECT_EQ(Le32(pack + 4 + 8 * i), entry.size);
        EXPECT_EQ(Le32(pack + 8 + 8 * i), expectedOffset);
        uint32_t size = 0;
        const uint8_t* image = Image(i, &size);
        EXPECT_EQ(image, pack + expectedOffset);
        expectedOffset += entry.size;
        int32_t width = 0, height = 0;
        if (entry.png) {
            EXPECT_TRUE(PNG_ReadHeader(image, size, &width, &height));
        } else {
            EXPECT_EQ(std::memcmp(image, "RAW ", 4), 0);
            width = int32_t(Le32(image + 4));
            height = int32_t(Le32(image + 8));
            EXPECT_EQ(Le32(image + 12), 0u);
        }
        EXPECT_EQ(width, entry.width);
        EXPECT_EQ(height, entry.height);
    }
    EXPECT_EQ(BuiltinImages_PackSize(), expectedOffset);
    const uint8_t* data = nullptr;
    uint32_t size = 7;
    EXPECT_FALSE(BuiltinImages_Get(18, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(BuiltinImagesTest, ParticleShapesAreWhiteWithTheShapeInAlpha)
{
    enum { kOpaque, kClear, kSoft };
    struct Probe {
        const char* shape;
        int32_t image;
        int x, y;
        int expected;
    };
    const Probe probes[] = {
        {"pixel centre", 1, 32, 32, kOpaque},   {"pixel outside", 1, 20, 32, kClear},
        {"disk centre", 2, 32, 32, kOpaque},    {"disk corner", 2, 2, 2, kClear},
        {"square inside", 3, 6, 57, kOpaque},   {"square border", 3, 1, 32, kClear},
        {"line middle", 4, 32, 32, kOpaque},    {"line above", 4, 32, 38, kClear},
        {"star centre", 5, 32, 32, kOpaque},    {"star top point", 5, 32, 8, kOpaque},
        {"star between points", 5, 32, 52, kClear}, {"circle centre", 6, 32, 32, kClear},
        {"circle rim", 6, 59, 32, kOpaque},     {"ring centre", 7, 32, 32, kClear},
        {"ring at radius 22", 7, 54, 32, kSoft}, {"sphere centre", 8, 32, 32, kOpaque},
        {"sphere corner", 8, 1, 1, kClear},     {"flare centre", 9, 32, 32, kOpaque},
        {"spark centre", 10, 32, 32, kOpaque},  {"spark off the rays", 10, 20, 56, kClear},
        {"cloud corner", 12, 0, 0, kClear},     {"smoke corner", 13, 0, 0, kClear},
        {"snow centre", 14, 32, 32, kOpaque},   {"snow arm", 14, 52, 32, kOpaque},
        {"snow between arms", 14, 52, 43, kClear},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.shape);
        const uint32_t alpha = Alpha(RawPixel(probe.image, probe.x, probe.y));
        switch (probe.expected) {
        case kOpaque: EXPECT_EQ(alpha, 255u); break;
        case kClear: EXPECT_EQ(alpha, 0u); break;
        default: EXPECT_GT(alpha, 200u); break;
        }
    }
    for (int32_t image = 1; image <= 14; ++image) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(RawPixel(image, x, y) & 0xFFFFFF, 0xFFFFFFu) << image;
    }
}

TEST(BuiltinImagesTest, DebugFontGlyphsSitInTheirCells)
{
    const DebugFontGlyph* glyphs = DebugFont_Glyphs();
    auto cellHasInk = [](const DebugFontGlyph& glyph) {
        for (int y = glyph.v; y < glyph.v + glyph.height; ++y)
            for (int x = glyph.u; x < glyph.u + glyph.width; ++x)
                if (Alpha(RawPixel(BUILTIN_IMAGE_DEBUG_FONT, x, y)) != 0) return true;
        return false;
    };
    const DebugFontGlyph& a = glyphs['A' - DEBUG_FONT_FIRST];
    EXPECT_EQ(a.u, 16);
    EXPECT_EQ(a.v, 32);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.height, 16);
    // The top row of 'A' is .###. at twice the size, one pixel in from the corner.
    EXPECT_EQ(Alpha(RawPixel(BUILTIN_IMAGE_DEBUG_FONT, a.u + 1, a.v + 1)), 0u);
    EXPECT_EQ(RawPixel(BUILTIN_IMAGE_DEBUG_FONT, a.u + 3, a.v + 1), 0xFFFFFFFFu);
    EXPECT_EQ(RawPixel(BUILTIN_IMAGE_DEBUG_FONT, a.u + 8, a.v + 2), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(RawPixel(BUILTIN_IMAGE_DEBUG_FONT, a.u + 9, a.v + 1)), 0u);
    EXPECT_FALSE(cellHasInk(glyphs[0])); // space
    for (int32_t c = DEBUG_FONT_FIRST + 1; c <= DEBUG_FONT_LAST; ++c) {
        const DebugFontGlyph& glyph = glyphs[c - DEBUG_FONT_FIRST];
        EXPECT_TRUE(cellHasInk(glyph)) << c;
        EXPECT_LE(glyph.u + glyph.width, 256);
        EXPECT_LE(glyph.v + glyph.height, 128);
    }
}

TEST(BuiltinImagesTest, PngImagesDecode)
{
    uint32_t size = 0;
    const uint8_t* glow = Image(BUILTIN_IMAGE_GLOW, &size);
    int32_t width = 0, height = 0;
    const uint32_t* pixels = PNG_LoadFromMemory(glow, size, &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_GT(Alpha(pixels[32 * 64 + 32]), 240u);
    EXPECT_EQ(Alpha(pixels[0]), 0u);
    EXPECT_EQ(pixels[32 * 64 + 32] & 0xFFFFFF, 0xFFFFFFu);
    PNG_FreeDecoder();

    const uint8_t* startup = Image(BUILTIN_IMAGE_STARTUP, &size);
    pixels = PNG_LoadFromMemory(startup, size, &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(Alpha(pixels[0]), 255u);
    EXPECT_LT(pixels[0] & 0xFF, 32u); // a dark top row, a bright band in the middle
    EXPECT_GT(pixels[540 * 1920] & 0xFF, 150u);
    PNG_FreeDecoder();
}

TEST(BuiltinImagesTest, TexturesPointIntoThePack)
{
    const uint8_t* pack = BuiltinImages_Pack();
    uint32_t extent = 0;
    for (int32_t i = 0; i < BUILTIN_IMAGE_COUNT; ++i) extent += Le32(pack + 4 + 8 * i);
    EXPECT_TRUE(Texture_IsEmbeddedData(pack));
    EXPECT_TRUE(Texture_IsEmbeddedData(Image(BUILTIN_IMAGE_STARTUP)));
    EXPECT_TRUE(Texture_IsEmbeddedData(pack + extent - 1));
    EXPECT_FALSE(Texture_IsEmbeddedData(pack + extent));
    EXPECT_FALSE(Texture_IsEmbeddedData(pack - 1));
    EXPECT_FALSE(Texture_IsEmbeddedData(nullptr));

    EXPECT_EQ(Texture_CreateEmbedded(BUILTIN_IMAGE_COUNT), nullptr);
    EXPECT_EQ(Texture_CreateEmbedded(-1), nullptr);
    struct Case {
        int32_t index;
        int32_t width, height;
    };
    for (const Case& c : {Case{1, 64, 64}, Case{BUILTIN_IMAGE_DEBUG_FONT, 256, 128}, Case{BUILTIN_IMAGE_STARTUP, 1920, 1080}}) {
        SCOPED_TRACE(c.index);
        CTexture* texture = Texture_CreateEmbedded(c.index);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->source, Image(c.index));
        EXPECT_FALSE(texture->ownsSource);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_TRUE(Texture_Free(texture));
    }
}

} // namespace
