#include "engine/graphics/image_decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "tests/engine/graphics/image_fixtures.h"

namespace {

std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& file, int32_t* width, int32_t* height, bool allowScale)
{
    const uint32_t* pixels = PNG_LoadFromMemory(file.data(), uint32_t(file.size()), width, height, allowScale);
    std::vector<uint32_t> result;
    if (pixels != nullptr) result.assign(pixels, pixels + size_t(*width) * size_t(*height));
    PNG_FreeDecoder();
    return result;
}

// Takes ownership of a memory-manager pixel block.
std::vector<uint32_t> Adopt(uint32_t* pixels, int32_t width, int32_t height)
{
    std::vector<uint32_t> result;
    if (pixels != nullptr) result.assign(pixels, pixels + size_t(width) * size_t(height));
    MemoryManager::Free(pixels);
    return result;
}

std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
    return pixels;
}

class ImageDecodeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        PNG_FreeDecoder();
        g_TextureGlobalScale = 1;
        g_ErrorState = ErrorState();
    }
};

TEST_F(ImageDecodeTest, PngColourTypesBecomeRgba)
{
    auto palette = [](std::vector<png_color> colours, std::vector<uint8_t> alpha, std::vector<uint8_t> indices) {
        PngFixture f;
        f.width = int(indices.size());
        f.colourType = PNG_COLOR_TYPE_PALETTE;
        f.palette = std::move(colours);
        f.paletteAlpha = std::move(alpha);
        f.rows = std::move(indices);
        return f;
    };
    auto plain = [](int width, int height, int type, int depth, std::vector<uint8_t> rows, bool interlaced = false) {
        PngFixture f;
        f.width = width;
        f.height = height;
        f.colourType = type;
        f.bitDepth = depth;
        f.rows = std::move(rows);
        f.interlaced = interlaced;
        return f;
    };
    const png_color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    struct Case {
        const char* name;
        PngFixture fixture;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"rgb", plain(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}), {0xFF1E140A, 0xFF3C3228}},
        {"rgba", plain(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}), {0x04030201}},
        {"grey", plain(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80}), {0xFF000000, 0xFF808080}},
        {"grey 4-bit", plain(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF0}), {0xFFFFFFFF, 0xFF000000}},
        {"grey alpha", plain(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x7F}), {0x7F404040}},
        {"rgb 16-bit", plain(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), {0xFF9A5612}},
        {"palette with tRNS", palette({red, green, blue}, {0, 128}, {0, 1, 2}),
         {0x000000FF, 0x8000FF00, 0xFFFF0000}},
        {"palette without tRNS", palette({red, blue}, {}, {1, 0}), {0xFFFF0000, 0xFF0000FF}},
        {"interlaced", plain(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true),
         {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808,
          0xFF090909}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = MakePng(c.fixture);
        ASSERT_FALSE(file.empty());
        int32_t width = 0, height = 0;
        EXPECT_EQ(DecodePng(file, &width, &height, false), c.expected);
        EXPECT_EQ(width, c.fixture.width);
        EXPECT_EQ(height, c.fixture.height);
    }
}

TEST_F(ImageDecodeTest, GlobalScaleHalvesWhileBothSidesAllow)
{
    struct Case {
        int width, height, scale;
        bool allowScale;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1024, 512, 4, true, 256, 128}, {1024, 512, 4, false, 1024, 512}, {3, 1, 4, true, 3, 1},
        {8, 8, 1, true, 8, 8},          {5, 3, 2, true, 2, 1},            {2, 2, 8, true, 1, 1},
        {9, 2, 4, true, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scale);
        g_TextureGlobalScale = c.scale;
        const std::vector<uint8_t> file = MakeRgbaPng(c.width, c.height, Pattern(c.width, c.height));
        int32_t width = 0, height = 0;
        EXPECT_EQ(DecodePng(file, &width, &height, c.allowScale).size(), size_t(c.expectedWidth * c.expectedHeight));
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }
}

TEST_F(ImageDecodeTest, HalvingTakesTruncatedMeansOfTwoByTwoBlocks)
{
    // First block: channel sums 7, 0, 1020 and 1 give 1, 0, 255 and 0 (truncated);
    // second block: 255 in one pixel gives 63.
    std::vector<uint32_t> pixels = {0x00FF0001, 0x00FF0002, 0x01FF0000, 0x00000000,
                                    0x01FF0002, 0x00FF0002, 0x00000000, 0x00000000};
    PNG_Halve(pixels.data(), 2, 1, 4, 2);
    EXPECT_EQ(pixels[0], 0x00FF0001u);
    EXPECT_EQ(pixels[1], 0x003F0000u);

    g_TextureGlobalScale = 2;
    const std::vector<uint8_t> file = MakeRgbaPng(2, 2, {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000041});
    int32_t width = 0, height = 0;
    EXPECT_EQ(DecodePng(file, &width, &height, true), std::vector<uint32_t>{0xFF000028});
}

TEST_F(ImageDecodeTest, DecoderStateIsKeptUntilFreed)
{
    const std::vector<uint8_t> first = MakeRgbaPng(2, 2, Pattern(2, 2));
    const std::vector<uint8_t> second = MakeRgbaPng(4, 3, Pattern(4, 3));
    int32_t width = 0, height = 0;
    const uint32_t* pixels = PNG_LoadFromMemory(first.data(), uint32_t(first.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    // A second load before the free hands back the first image.
    EXPECT_EQ(PNG_LoadFromMemory(second.data(), uint32_t(second.size()), &width, &height, false), pixels);
    EXPECT_EQ(width, 2);
    // The header read that finds the state reports it and frees it.
    EXPECT_TRUE(PNG_ReadHeader(second.data(), uint32_t(second.size()), &width, &height));
    EXPECT_EQ(width, 2);
    EXPECT_TRUE(PNG_ReadHeader(second.data(), uint32_t(second.size()), &width, &height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
}

TEST_F(ImageDecodeTest, BrokenPngsFailWithoutReadingPastTheData)
{
    const std::vector<uint8_t> good = MakeRgbaPng(16, 16, Pattern(16, 16));
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n)); };
    auto patched = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<uint8_t> garbage(200);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> signatureThenGarbage(good.begin(), good.begin() + 8);
    signatureThenGarbage.insert(signatureThenGarbage.end(), garbage.begin(), garbage.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool headerReadable;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"three bytes", cut(3), false},
        {"signature only", cut(8), false},
        {"inside IHDR", cut(20), false},
        {"after IHDR", cut(33), false},
        {"half the data", cut(good.size() / 2), true},
        {"IDAT cut short", cut(good.size() - 20), true},
        {"garbage", garbage, false},
        {"signature then garbage", signatureThenGarbage, false},
        {"bad IHDR CRC", patched(29, uint8_t(good[29] ^ 0xFF)), false},
        {"zero width", patched(19, 0), false},
        {"bad colour type", patched(25, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact-size copies, so ASan sees any read past the end.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.bytes.size() + 1]);
        if (!c.bytes.empty()) std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
        const uint32_t size = uint32_t(c.bytes.size());
        int32_t width = 0, height = 0;
        EXPECT_EQ(PNG_LoadFromMemory(bytes.get(), size, &width, &height, false), nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        EXPECT_EQ(PNG_ReadHeader(bytes.get(), size, &width, &height), c.headerReadable);
    }
    int32_t width = 0, height = 0;
    EXPECT_EQ(PNG_LoadFromMemory(nullptr, 0, &width, &height, false), nullptr);
}

TEST_F(ImageDecodeTest, NotAPngIsReportedOnTheDebugConsole)
{
    const std::string path = testing::TempDir() + "image_decode_console_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    ASSERT_TRUE(g_ErrorConsole.SetOutputFile(path.c_str()));
    const uint8_t text[] = "GIF89a not a png";
    int32_t width = 0, height = 0;
    EXPECT_EQ(PNG_LoadFromMemory(text, sizeof text, &width, &height, false), nullptr);
    const std::vector<uint8_t> cutShort = [] {
        std::vector<uint8_t> bytes = MakeRgbaPng(4, 4, Pattern(4, 4));
        bytes.resize(40);
        return bytes;
    }();
    EXPECT_EQ(PNG_LoadFromMemory(cutShort.data(), uint32_t(cutShort.size()), &width, &height, false), nullptr);
    g_ErrorConsole.SetOutputFile(nullptr);
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_NE(contents.str().find("Not a PNG"), std::string::npos);
    EXPECT_NE(contents.str().find("ReadPNG :: a PNG error occured"), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(ImageDecodeTest, GifTakesTheFirstImageWithItsTransparentIndex)
{
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    struct Case {
        const char* name;
        int screenWidth, screenHeight, left, top, width, height;
        std::vector<uint8_t> indices;
        int transparent;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"index 0 transparent", 3, 1, 0, 0, 3, 1, {0, 1, 2}, 0, {0x00000000, 0xFF0000FF, 0xFFFF0000}},
        {"index 2 transparent", 3, 1, 0, 0, 3, 1, {0, 1, 2}, 2, {0xFF000000, 0xFF0000FF, 0x00FF0000}},
        {"no control block", 2, 1, 0, 0, 2, 1, {0, 2}, -1, {0xFF000000, 0xFFFF0000}},
        {"image inside a larger screen", 3, 2, 1, 1, 2, 1, {1, 2}, -1,
         {0, 0, 0, 0, 0xFF0000FF, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file =
            MakeGif(c.screenWidth, c.screenHeight, colours, c.left, c.top, c.width, c.height, c.indices, c.transparent);
        ASSERT_FALSE(file.empty());
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels =
            Adopt(ReadGIF(file.data(), uint32_t(file.size()), &width, &height), c.screenWidth, c.screenHeight);
        EXPECT_EQ(pixels, c.expected);
        EXPECT_EQ(width, c.screenWidth);
        EXPECT_EQ(height, c.screenHeight);
    }
}

TEST_F(ImageDecodeTest, BrokenGifsGiveNothing)
{
    const std::vector<uint8_t> good = MakeGif(8, 8, {{0, 0, 0}, {9, 9, 9}}, 0, 0, 8, 8, std::vector<uint8_t>(64, 1), 0);
    for (size_t n : {size_t(0), size_t(6), size_t(13), good.size() / 2, good.size() - 3}) {
        SCOPED_TRACE(n);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n + 1]);
        if (n != 0) std::memcpy(bytes.get(), good.data(), n);
        int32_t width = 0, height = 0;
        EXPECT_EQ(ReadGIF(bytes.get(), uint32_t(n), &width, &height), nullptr);
    }
    const uint8_t garbage[] = "not a gif at all, not even close";
    int32_t width = 0, height = 0;
    EXPECT_EQ(ReadGIF(garbage, sizeof garbage, &width, &height), nullptr);
}

TEST_F(ImageDecodeTest, JpegComponentsBecomeRgba)
{
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> grey = MakeJpeg(8, 8, 1, std::vector<uint8_t>(64, 0x80));
    EXPECT_EQ(Adopt(ReadJPEG(grey.data(), uint32_t(grey.size()), &width, &height), 8, 8),
              std::vector<uint32_t>(64, 0xFF808080));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);

    std::vector<uint8_t> samples;
    for (int i = 0; i < 16 * 8; ++i) samples.insert(samples.end(), {200, 100, 50});
    const std::vector<uint8_t> colour = MakeJpeg(16, 8, 3, samples);
    const std::vector<uint32_t> pixels = Adopt(ReadJPEG(colour.data(), uint32_t(colour.size()), &width, &height), 16, 8);
    ASSERT_EQ(pixels.size(), 128u);
    for (uint32_t pixel : pixels) {
        EXPECT_NEAR(int(pixel & 0xFF), 200, 3);
        EXPECT_NEAR(int(pixel >> 8 & 0xFF), 100, 3);
        EXPECT_NEAR(int(pixel >> 16 & 0xFF), 50, 3);
        EXPECT_EQ(pixel >> 24, 0xFFu);
    }
}

TEST_F(ImageDecodeTest, JpegThatRunsOutOfDataGivesNothing)
{
    const std::vector<uint8_t> good = MakeJpeg(16, 16, 1, std::vector<uint8_t>(256, 0x40));
    for (size_t n : {size_t(0), size_t(2), size_t(40), good.size() / 2, good.size() - 30}) {
        SCOPED_TRACE(n);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n + 1]);
        if (n != 0) std::memcpy(bytes.get(), good.data(), n);
        int32_t width = 0, height = 0;
        EXPECT_EQ(ReadJPEG(bytes.get(), uint32_t(n), &width, &height), nullptr);
        EXPECT_FALSE(g_ErrorState.raised);
    }
}

TEST_F(ImageDecodeTest, JpegLibraryErrorIsRaisedAsRuntimeError)
{
    const uint8_t garbage[] = "definitely not a jpeg";
    int32_t width = 0, height = 0;
    g_ErrorState.silenced = true;
    EXPECT_EQ(ReadJPEG(garbage, sizeof garbage, &width, &height), nullptr);
    EXPECT_TRUE(g_ErrorState.raised);
    g_ErrorState.silenced = false;
    EXPECT_THROW(ReadJPEG(garbage, sizeof garbage, &width, &height), QXDKLException);
}

} // namespace
