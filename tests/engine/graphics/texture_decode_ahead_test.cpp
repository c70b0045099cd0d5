// Pages decoded ahead on the worker threads give the upload exactly what
// the main thread's decoder would (scale and all); a page whose source or
// scale changed since, a page that is not a PNG and one that is broken give
// nothing, so the upload decodes (and reports) as before; a page is taken
// once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/memory_manager.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_decode_ahead.h"
#include "tests/engine/graphics/image_fixtures.h"

namespace {


std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return pixels;
}

// What the main thread's decoder makes of a blob.
std::vector<uint32_t> MainThreadDecode(const std::vector<uint8_t>& blob, bool allowScale, int32_t* w, int32_t* h)
{
    const uint32_t* pixels = PNG_LoadFromMemory(blob.data(), uint32_t(blob.size()), w, h, allowScale);
    std::vector<uint32_t> out;
    if (pixels) out.assign(pixels, pixels + size_t(*w) * size_t(*h));
    PNG_FreeDecoder();
    return out;
}

class TextureDecodeAheadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TextureDecode_Reset();
        g_TextureGlobalScale = 1;
    }
};

TEST_F(TextureDecodeAheadTest, TakenPixelsEqualTheMainThreadDecodeAtEveryScale)
{
    const std::vector<uint8_t> blob = MakeRgbaPng(20, 12, Pattern(20, 12));
    for (int scale : {1, 2, 4}) {
        for (bool noScale : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (noScale ? " no scale" : ""));
            g_TextureGlobalScale = scale;
            CTexture page;
            page.source = blob.data();
            page.sourceSize = uint32_t(blob.size());
            page.flags = noScale ? TEX_NO_SCALE : 0;
            TextureDecode_Start({&page});
            int32_t w = 0, h = 0;
            uint32_t* taken = TextureDecode_Take(&page, &w, &h);
            ASSERT_NE(taken, nullptr);
            int32_t ew = 0, eh = 0;
            const std::vector<uint32_t> expected = MainThreadDecode(blob, !noScale, &ew, &eh);
            EXPECT_EQ(w, ew);
            EXPECT_EQ(h, eh);
            EXPECT_EQ(std::vector<uint32_t>(taken, taken + size_t(w) * size_t(h)), expected);
            MemoryManager::Free(taken);
            // Taken once: the next upload of it decodes itself.
            EXPECT_EQ(TextureDecode_Take(&page, &w, &h), nullptr);
        }
    }
}

TEST_F(TextureDecodeAheadTest, ChangedBrokenOrOtherPagesGiveNothing)
{
    const std::vector<uint8_t> blob = MakeRgbaPng(8, 8, Pattern(8, 8));
    const std::vector<uint8_t> other = MakeRgbaPng(4, 4, Pattern(4, 4));
    std::vector<uint8_t> broken = blob;
    broken.resize(40);
    const uint8_t raw[20] = {'R', 'A', 'W', ' '};
    CTexture moved, rescaled, cut, notPng, fine;
    for (CTexture* t : {&moved, &rescaled, &fine}) {
        t->source = blob.data();
        t->sourceSize = uint32_t(blob.size());
    }
    cut.source = broken.data();
    cut.sourceSize = uint32_t(broken.size());
    notPng.source = raw;
    notPng.sourceSize = sizeof raw;
    TextureDecode_Start({&moved, &rescaled, &cut, &notPng, nullptr, &fine});
    EXPECT_GE(TextureDecode_WorkerCount(), 1);
    moved.source = other.data();
    moved.sourceSize = uint32_t(other.size());
    g_TextureGlobalScale = 2;
    int32_t w = 0, h = 0;
    EXPECT_EQ(TextureDecode_Take(&moved, &w, &h), nullptr);
    EXPECT_EQ(TextureDecode_Take(&rescaled, &w, &h), nullptr);
    g_TextureGlobalScale = 1;
    EXPECT_EQ(TextureDecode_Take(&cut, &w, &h), nullptr);
    EXPECT_EQ(TextureDecode_Take(&notPng, &w, &h), nullptr);
    uint32_t* taken = TextureDecode_Take(&fine, &w, &h);
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(w, 8);
    MemoryManager::Free(taken);
}

} // namespace
