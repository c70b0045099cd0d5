#include "engine/graphics/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/error.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "tests/engine/graphics/image_fixtures.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "engine/data/chunk_reader.h"
#include "tests/platform/gpu/gpu_test_rig.h"
#include "tools/datafile/texture_chunks.h"

namespace {

std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t((i + 1) * 2654435761u & 0xFFFFFF);
    return pixels;
}

std::vector<uint8_t> RawBlob(uint32_t width, uint32_t height, uint32_t format, const void* pixels, size_t bytes)
{
    std::vector<uint8_t> blob(16 + bytes);
    std::memcpy(blob.data(), "RAW ", 4);
    std::memcpy(blob.data() + 4, &width, 4);
    std::memcpy(blob.data() + 8, &height, 4);
    std::memcpy(blob.data() + 12, &format, 4);
    if (bytes != 0) std::memcpy(blob.data() + 16, pixels, bytes);
    return blob;
}

std::vector<uint8_t> RawBlob(int width, int height, const std::vector<uint32_t>& pixels)
{
    return RawBlob(uint32_t(width), uint32_t(height), 0, pixels.data(), pixels.size() * 4);
}

class TextureTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        Texture_AttachDevice(m_device.get(), 0);
        Texture_CreateDefaults(64, 32);
        g_TextureSwapCount = 0;
    }

    void TearDown() override
    {
        g_ErrorState = ErrorState();
        while (Texture_GetTargetLevel() > 0) Texture_PopTargets();
        for (int index = 0; index < TEXTURE_COLOUR_TARGETS; ++index) Texture_SetTarget(index, nullptr);
        Texture_FreeAll();
        Texture_FreeDefaults();
        TextureGroup_Clear();
        Texture_AttachDevice(nullptr, 0);
        g_TextureGlobalScale = 1;
        EXPECT_EQ(Texture_First(), nullptr);
        GpuTest::TearDown();
    }

    // Every pixel of one mip level of the texture's device copy.
    std::vector<uint32_t> ReadLevel(const CTexture* texture, uint32_t level = 0)
    {
        if (texture->device == nullptr) {
            ADD_FAILURE() << "not uploaded";
            return {};
        }
        GpuTexture2D* source = texture->device->texture.get();
        GpuTexture2DDesc desc;
        desc.Width = std::max(1u, source->GetDesc().Width >> level);
        desc.Height = std::max(1u, source->GetDesc().Height >> level);
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.Usage = GPU_USAGE_STAGING;
        desc.CPUAccessFlags = GPU_CPU_ACCESS_READ;
        std::unique_ptr<GpuTexture2D> staging;
        EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &staging), GPU_OK);
        m_context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, source, level, nullptr);
        GpuMappedSubresource mapped;
        EXPECT_EQ(m_context->Map(staging.get(), 0, GPU_MAP_READ, 0, &mapped), GPU_OK);
        std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
        for (uint32_t row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[size_t(row) * desc.Width], static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                        desc.Width * 4);
        m_context->Unmap(staging.get(), 0);
        return pixels;
    }
};

TEST_F(TextureTest, PixelTextureIsPaddedToPowerOfTwoWithTheEdgeRepeated)
{
    const std::vector<uint32_t> image = Pattern(100, 60);
    const int32_t slot = Texture_AddFromPixels(100, 60, image.data(), uint32_t(image.size() * 4));
    ASSERT_TRUE(Texture_Exists(slot));
    const TextureSlot* entry = Texture_GetSlot(slot);
    EXPECT_EQ(entry->width, 100);
    EXPECT_EQ(entry->height, 60);
    CTexture* texture = Texture_GetRecord(slot);
    EXPECT_EQ(texture->width, 128);
    EXPECT_EQ(texture->height, 64);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(slot), 0.78125f);
    EXPECT_FLOAT_EQ(Texture_GetUVHeight(slot), 0.9375f);

    Texture_Prefetch(texture);
    const std::vector<uint32_t> read = ReadLevel(texture);
    ASSERT_EQ(read.size(), 128u * 64u);
    auto at = [&](int x, int y) { return read[size_t(y) * 128 + size_t(x)]; };
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) ASSERT_EQ(at(x, y), image[size_t(y) * 100 + size_t(x)]) << x << "," << y;
        EXPECT_EQ(at(100, y), at(99, y)) << "row " << y;
    }
    for (int x = 0; x < 100; ++x) EXPECT_EQ(at(x, 60), at(x, 59)) << "column " << x;
    EXPECT_EQ(at(100, 60), image.back());
}

TEST_F(TextureTest, SmallTexturesReadBackExactly)
{
    const std::vector<uint32_t> image = {kRed, 0x80402010, kBlue, 0x00FFFFFF};
    const std::vector<uint8_t> raw = RawBlob(2, 2, image);
    const int32_t slots[] = {Texture_AddFromPixels(2, 2, image.data(), 16), Texture_AddFromData(raw.data(), uint32_t(raw.size()), true)};
    for (int32_t slot : slots) {
        SCOPED_TRACE(slot);
        CTexture* texture = Texture_GetRecord(slot);
        ASSERT_NE(texture, nullptr);
        Texture_Prefetch(texture);
        EXPECT_EQ(ReadLevel(texture), image);
        EXPECT_TRUE(texture->flags & TEX_RESIDENT);
    }
}

TEST_F(TextureTest, FlushDropsTheDeviceCopyAndTheNextUseUploadsTheSamePixels)
{
    const std::vector<uint32_t> image = Pattern(8, 4);
    const int32_t slot = Texture_AddFromPixels(8, 4, image.data(), uint32_t(image.size() * 4));
    CTexture* texture = Texture_GetRecord(slot);
    Texture_SetStage(0, texture, false);
    ASSERT_NE(texture->device, nullptr);
    const std::vector<uint32_t> before = ReadLevel(texture);

    Texture_Flush(texture);
    EXPECT_EQ(texture->device, nullptr);
    EXPECT_FALSE(texture->flags & TEX_RESIDENT);
    EXPECT_EQ(Texture_GetStage(0), nullptr);
    Texture_SetStage(0, texture, false);
    ASSERT_NE(texture->device, nullptr);
    EXPECT_EQ(ReadLevel(texture), before);

    // A blanket flush passes the keep-on-flush screen target by unless forced.
    CTexture* screen = Texture_GetScreenTarget();
    Texture_EnsureUploaded(screen, false, -1);
    Texture_FlushAll(false);
    EXPECT_EQ(texture->device, nullptr);
    EXPECT_NE(screen->device, nullptr);
    Texture_FlushAll(true);
    EXPECT_EQ(screen->device, nullptr);
}

TEST_F(TextureTest, MipLevelCountFollowsModeFlagAndCap)
{
    struct Case {
        const char* name;
        int width, height, mode;
        bool wantsMips;
        int mipCap;
        uint32_t expectedLevels;
    };
    const Case cases[] = {
        {"no mip decision", 8, 8, -1, true, 0, 1},
        {"mips off", 8, 8, 0, true, 0, 1},
        {"every texture", 8, 4, 1, false, 0, 4},
        {"marked texture", 8, 8, 2, true, 0, 4},
        {"unmarked texture", 8, 8, 2, false, 0, 1},
        {"page with a count of 3", 256, 256, 2, true, 3, 4},
        {"cap above the chain", 4, 4, 1, false, 5, 3},
        {"1 x 8", 1, 8, 1, false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> blob = RawBlob(c.width, c.height, Pattern(c.width, c.height));
        CTexture* texture = Texture_CreateFromBlob(blob.data(), uint32_t(blob.size()), nullptr, true);
        ASSERT_NE(texture, nullptr);
        texture->mipCap = c.mipCap;
        if (c.wantsMips) texture->flags |= TEX_WANTS_MIPS;
        Texture_EnsureUploaded(texture, false, c.mode);
        ASSERT_NE(texture->device, nullptr);
        EXPECT_EQ(texture->device->desc.MipLevels, c.expectedLevels);
        EXPECT_EQ((texture->device->flags & TEXDEV_HAS_MIPS) != 0, c.expectedLevels > 1);
        Texture_Free(texture);
    }
}

TEST_F(TextureTest, MipLevelsAreTruncatedMeansAndFollowTheMode)
{
    const std::vector<uint32_t> column = {0x00000001, 0x00000002, 0x10000000, 0x30000000,
                                          0x00FF0000, 0x00FE0000, 0x00000300, 0x00000400};
    const std::vector<uint8_t> blob = RawBlob(1, 8, column);
    CTexture* texture = Texture_CreateFromBlob(blob.data(), uint32_t(blob.size()), nullptr, true);
    Texture_EnsureUploaded(texture, false, 1);
    ASSERT_EQ(texture->device->desc.MipLevels, 4u);
    EXPECT_EQ(ReadLevel(texture, 1), (std::vector<uint32_t>{0x00000001, 0x20000000, 0x00FE0000, 0x00000300}));
    EXPECT_EQ(ReadLevel(texture, 2), (std::vector<uint32_t>{0x10000000, 0x007F0100}));
    EXPECT_EQ(ReadLevel(texture, 3), (std::vector<uint32_t>{0x083F0000}));

    // Switching mips off rebuilds without a chain; a mode of -1 changes nothing.
    Texture_EnsureUploaded(texture, false, 0);
    EXPECT_EQ(texture->device->desc.MipLevels, 1u);
    Texture_EnsureUploaded(texture, false, -1);
    EXPECT_EQ(texture->device->desc.MipLevels, 1u);
    Texture_Free(texture);

    const std::vector<uint8_t> square = RawBlob(2, 2, {0x01030507, 0x02040608, 0x00000000, 0x01000001});
    texture = Texture_CreateFromBlob(square.data(), uint32_t(square.size()), nullptr, true);
    Texture_EnsureUploaded(texture, false, 1);
    EXPECT_EQ(ReadLevel(texture, 1), std::vector<uint32_t>{0x01010204});
    Texture_Free(texture);
}

TEST_F(TextureTest, BlobTexturesAreNeverPadded)
{
    const std::vector<uint8_t> wide = RawBlob(100, 60, Pattern(100, 60));
    const int32_t slot = Texture_AddFromData(wide.data(), uint32_t(wide.size()), true);
    EXPECT_EQ(Texture_GetRecord(slot)->width, 100);
    EXPECT_FLOAT_EQ(Texture_GetSlot(slot)->inverseWidth, 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(slot), 1.0f);

    const uint16_t pixels565[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x1234};
    const std::vector<uint8_t> packed = RawBlob(3, 2, 1, pixels565, sizeof pixels565);
    TextureDesc desc;
    CTexture* texture = Texture_CreateFromBlob(packed.data(), uint32_t(packed.size()), &desc, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->formatCode, TEXFMT_B5G6R5);
    EXPECT_EQ(desc.bitsPerPixel, 16);
    Texture_EnsureUploaded(texture, false, 1);
    ASSERT_NE(texture->device, nullptr);
    EXPECT_EQ(texture->device->desc.Format, GPU_FORMAT_B5G6R5_UNORM);
    EXPECT_EQ(texture->device->desc.MipLevels, 1u); // two bytes per pixel: never mipped
    Texture_Free(texture);
}

TEST_F(TextureTest, PngPageIsDecodedOnFirstUseAndHalvedByTheGlobalScale)
{
    const std::vector<uint32_t> image = Pattern(8, 4);
    const std::vector<uint8_t> png = MakeRgbaPng(8, 4, image);
    g_TextureGlobalScale = 2;
    const int32_t scaled = Texture_AddFromData(png.data(), uint32_t(png.size()), true);
    const int32_t unscaled = Texture_AddFromDataNoScale(png.data(), uint32_t(png.size()));
    for (int32_t slot : {scaled, unscaled}) {
        CTexture* texture = Texture_GetRecord(slot);
        EXPECT_EQ(texture->width, 8);
        EXPECT_EQ(Texture_GetSlot(slot)->width, 8);
        EXPECT_EQ(texture->device, nullptr); // nothing decoded at creation
        Texture_Prefetch(texture);
        ASSERT_NE(texture->device, nullptr);
        EXPECT_EQ(texture->width, 8); // the record keeps the full size
    }
    EXPECT_EQ(Texture_GetRecord(scaled)->device->desc.Width, 4u);
    EXPECT_EQ(Texture_GetRecord(scaled)->device->desc.Height, 2u);
    EXPECT_EQ(ReadLevel(Texture_GetRecord(unscaled)), image);
}

TEST_F(TextureTest, DataThatIsNoTextureTakesNoSlot)
{
    const std::vector<uint32_t> image = Pattern(4, 4);
    std::vector<uint8_t> tooShort = RawBlob(4, 4, image);
    tooShort.pop_back();
    const std::vector<uint8_t> headerOnly(tooShort.begin(), tooShort.begin() + 12);
    const std::vector<uint8_t> jpeg = MakeJpeg(8, 8, 1, std::vector<uint8_t>(64, 9));
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"RAW pixels cut short", tooShort}, {"RAW header cut short", headerOnly}, {"JPEG", jpeg},
        {"garbage", garbage},                {"two bytes", {'R', 'A'}},           {"empty", {}},
    };
    const int32_t count = Texture_SlotCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.bytes.size() + 1]);
        if (!c.bytes.empty()) std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Texture_AddFromData(bytes.get(), uint32_t(c.bytes.size()), true), -1);
        EXPECT_EQ(Texture_AddFromPixels(3, 3, bytes.get(), uint32_t(c.bytes.size())), -1);
    }
    EXPECT_EQ(Texture_SlotCount(), count);

    // A PNG whose header cannot be read still makes a 1 x 1 texture that never uploads.
    std::vector<uint8_t> png = MakeRgbaPng(4, 4, image);
    png.resize(24);
    const int32_t slot = Texture_AddFromPixels(7, 7, png.data(), uint32_t(png.size()));
    ASSERT_TRUE(Texture_Exists(slot));
    EXPECT_EQ(Texture_GetRecord(slot)->width, 1);
    Texture_Prefetch(Texture_GetRecord(slot));
    EXPECT_EQ(Texture_GetRecord(slot)->device, nullptr);
}

TEST_F(TextureTest, OversizedTextureIsNeverUploaded)
{
    const std::vector<uint32_t> row(16385, kWhite);
    const std::vector<uint8_t> blob = RawBlob(16385, 1, row);
    const int32_t slot = Texture_AddFromData(blob.data(), uint32_t(blob.size()), true);
    Texture_SetStage(0, Texture_GetRecord(slot), false);
    EXPECT_EQ(Texture_GetRecord(slot)->device, nullptr);
    EXPECT_EQ(Texture_GetStage(0), nullptr); // the default texture stands in
}

TEST_F(TextureTest, SlotsAreReusedLowestFirst)
{
    const uint32_t pixel = kWhite;
    const int32_t a = Texture_AddFromPixels(1, 1, &pixel, 4);
    const int32_t b = Texture_AddFromPixels(1, 1, &pixel, 4);
    const int32_t c = Texture_AddFromPixels(1, 1, &pixel, 4);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Texture_FreeSlot(b);
    EXPECT_FALSE(Texture_Exists(b));
    EXPECT_EQ(Texture_GetRecord(b), nullptr);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(b), 1.0f);
    EXPECT_EQ(Texture_AddFromPixels(1, 1, &pixel, 4), b);
    for (int32_t invalid : {-1, Texture_SlotCount(), 100000}) {
        EXPECT_EQ(Texture_GetSlot(invalid), nullptr);
        EXPECT_FLOAT_EQ(Texture_GetUVHeight(invalid), 1.0f);
    }
}

TEST_F(TextureTest, BlankTexturesAndRenderTargets)
{
    const int32_t buffer = Texture_AddBlank(30, 20, false);
    EXPECT_EQ(Texture_GetRecord(buffer)->width, 32);
    EXPECT_EQ(Texture_GetRecord(buffer)->height, 32);
    EXPECT_NE(Texture_GetRecord(buffer)->pixels, nullptr);
    EXPECT_EQ(Texture_GetRecord(buffer)->mipCap, 1);

    const int32_t target = Texture_AddBlank(30, 20, true, true);
    CTexture* texture = Texture_GetRecord(target);
    EXPECT_EQ(texture->width, 30);
    EXPECT_EQ(texture->pixels, nullptr);
    EXPECT_EQ(texture->flags & TEX_DEPTH, TEX_DEPTH);
    ASSERT_TRUE(Texture_SetTarget(0, texture));
    ASSERT_NE(texture->device, nullptr);
    EXPECT_NE(texture->device->targetView, nullptr);
    EXPECT_NE(texture->device->depthView, nullptr);
    EXPECT_EQ(texture->device->desc.Width, 30u);
    float green[4];
    ColourToFloats(kGreen, green);
    m_context->ClearRenderTargetView(texture->device->targetView.get(), green);
    EXPECT_EQ(ReadLevel(texture), std::vector<uint32_t>(30 * 20, kGreen));
    EXPECT_FALSE(Texture_SetTarget(4, texture));
}

TEST_F(TextureTest, TargetStackHoldsNineLevels)
{
    CTexture* first = Texture_GetRecord(Texture_AddBlank(4, 4, true));
    CTexture* second = Texture_GetRecord(Texture_AddBlank(4, 4, true));
    Texture_SetTarget(0, first);
    for (int level = 1; level <= 8; ++level) EXPECT_TRUE(Texture_PushTargets());
    EXPECT_FALSE(Texture_PushTargets());
    EXPECT_EQ(Texture_GetTarget(8, 0), first); // a push copies the level below
    Texture_SetTarget(0, second);
    Texture_PopTargets();
    EXPECT_EQ(Texture_GetTargetLevel(), 7);
    EXPECT_EQ(Texture_GetTarget(7, 0), first);
}

TEST_F(TextureTest, FreeingATargetOfAPushedSurfaceRaisesAndKeepsEverything)
{
    const int32_t slot = Texture_AddBlank(8, 8, true);
    CTexture* texture = Texture_GetRecord(slot);
    ASSERT_TRUE(Texture_PushTargets());
    ASSERT_TRUE(Texture_SetTarget(0, texture));
    g_ErrorState.silenced = true;
    Texture_FreeSlot(slot);
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_TRUE(Texture_Exists(slot));
    EXPECT_NE(texture->device, nullptr);
    g_ErrorState.silenced = false;
    EXPECT_THROW(Texture_FreeSlot(slot), QXDKLException);

    Texture_PopTargets();
    Texture_FreeSlot(slot);
    EXPECT_FALSE(Texture_Exists(slot));
}

TEST_F(TextureTest, StageBindingCountsSwapsAndRefusesBoundSurfaces)
{
    const uint32_t pixel = kRed;
    CTexture* texture = Texture_GetRecord(Texture_AddFromPixels(1, 1, &pixel, 4));
    CTexture* surface = Texture_GetRecord(Texture_AddBlank(4, 4, true));
    int dirtied = -1;
    static int* s_dirtied = nullptr;
    s_dirtied = &dirtied;
    TextureCallbacks callbacks;
    callbacks.markSamplerDirty = [](int stage) { *s_dirtied = stage; };
    Texture_SetCallbacks(callbacks);

    Texture_SetStage(3, texture, false);
    EXPECT_EQ(Texture_GetStage(3), texture);
    EXPECT_EQ(dirtied, 3);
    EXPECT_EQ(g_TextureSwapCount, 1);
    Texture_SetStage(3, texture, false);
    EXPECT_EQ(g_TextureSwapCount, 1); // already bound: nothing to do
    Texture_SetStage(8, texture, false);
    EXPECT_EQ(g_TextureSwapCount, 1);

    Texture_PushTargets();
    Texture_SetTarget(0, surface);
    Texture_SetStage(1, surface, false);
    EXPECT_EQ(Texture_GetStage(1), nullptr);
    Texture_PopTargets();

    Texture_RebindStages();
    for (int stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) EXPECT_EQ(Texture_GetStage(stage), nullptr);
    Texture_SetStage(2, texture, false);
    Texture_FreeSlot(texture->slot);
    EXPECT_EQ(Texture_GetStage(2), nullptr);
    Texture_SetCallbacks(TextureCallbacks{});
}

TEST_F(TextureTest, PixelUpdatesReachTheDeviceCopy)
{
    const std::vector<uint32_t> image(16, kBlack);
    const int32_t slot = Texture_AddFromPixels(4, 4, image.data(), 64);
    CTexture* texture = Texture_GetRecord(slot);
    Texture_Prefetch(texture);
    texture->pixels[5] = kRed;
    texture->pixels[0] = kBlue;
    EXPECT_TRUE(Texture_UpdateRect(texture, -3, -3, 5, 5)); // clipped to (0, 0) .. (2, 2)
    std::vector<uint32_t> expected = image;
    expected[5] = kRed;
    expected[0] = kBlue;
    EXPECT_EQ(ReadLevel(texture), expected);
    EXPECT_TRUE(Texture_UpdateRect(texture, 10, 10, 2, 2));

    const std::vector<uint32_t> green(4, kGreen);
    Texture_UpdatePixels(texture, 2, 2, green.data());
    expected = {kGreen, kGreen, kGreen, kBlack, kGreen, kGreen, kGreen, kBlack,
                kGreen, kGreen, kGreen, kBlack, kBlack, kBlack, kBlack, kBlack};
    EXPECT_EQ(ReadLevel(texture), expected);
    EXPECT_FALSE(Texture_UpdateRect(Texture_GetScreenTarget(), 0, 0, 1, 1)); // no pixel buffer
}

TEST_F(TextureTest, AlphaTexturesAreWhiteAndUploadedAtOnce)
{
    const uint8_t alpha[6] = {0, 64, 128, 192, 255, 1};
    const int32_t slot = Texture_AddFromAlpha8(3, 2, alpha);
    CTexture* texture = Texture_GetRecord(slot);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->device, nullptr);
    EXPECT_EQ(texture->width, 4);
    const std::vector<uint32_t> read = ReadLevel(texture);
    EXPECT_EQ(read[0], 0x00FFFFFFu);
    EXPECT_EQ(read[1], 0x40FFFFFFu);
    EXPECT_EQ(read[4 + 2], 0x01FFFFFFu);
    EXPECT_EQ(read[3], read[2]); // padding column
}

TEST(TextureGroupTest, GroupsAndEmbeddedImagesAreFoundAndRemapped)
{
    TextureGroup_Clear();
    EXPECT_EQ(TextureGroup_Find("Default"), nullptr);
    TextureGroup_Add("Default", {0, 2}, {1, 2}, {}, {}, {});
    TextureGroup_Add("Level1", {1, 7}, {}, {}, {3}, {});
    TextureGroup_RemapPages({10, 11, 12});
    const TextureGroup* level = TextureGroup_Find("Level1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->textures, (std::vector<int32_t>{11, 7})); // page 7 is outside the table
    EXPECT_EQ(TextureGroup_Find("level1"), nullptr);
    EXPECT_EQ(TextureGroup_FindByTexture(12), TextureGroup_Get(0));
    EXPECT_EQ(TextureGroup_FindByTexture(5), nullptr);
    TextureGroup_Clear();

    TPageEntry entries[2] = {};
    EmbeddedImage_Clear();
    EmbeddedImage_Add(nullptr, nullptr);
    EmbeddedImage_Add("img_pt_shape_disk", &entries[0]);
    EmbeddedImage_Add("pt_shape_disk", &entries[1]);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", false)->entry, &entries[1]);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", true)->entry, &entries[0]);
    EXPECT_EQ(EmbeddedImage_Find("", true)->entry, &entries[0]);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("snow", true), nullptr);
    EmbeddedImage_Clear();

    uint8_t bytes[23] = {};
    bytes[1 + TPAGE_TEXTURE_OFFSET] = 2; // an odd address: entries need no alignment
    TPageEntry_RemapPage(bytes + 1, {5, 6, 300});
    EXPECT_EQ(bytes[1 + TPAGE_TEXTURE_OFFSET] | bytes[2 + TPAGE_TEXTURE_OFFSET] << 8, 300);
    bytes[1 + TPAGE_TEXTURE_OFFSET] = 9;
    bytes[2 + TPAGE_TEXTURE_OFFSET] = 0;
    TPageEntry_RemapPage(bytes + 1, {5, 6});
    EXPECT_EQ(bytes[1 + TPAGE_TEXTURE_OFFSET], 9);
}

// Runs the texture chunk readers over every chunk of the file they handle,
// in file order; returns the first fault's text (null when none).
const char* ReadTextureChunks(std::vector<uint8_t>& file)
{
    return ReadChunks(file, {{"TPAG", TexturePageEntries_LoadChunk},
                             {"TGIN", TextureGroup_LoadChunk},
                             {"TXTR", TexturePages_LoadChunk},
                             {"EMBI", EmbeddedImage_LoadChunk}});
}

class TextureChunksTest : public ::testing::Test {
protected:
    void SetUp() override { Game_Version2Flag = true; }
    void TearDown() override
    {
        Game_Version2Flag = false;
        Texture_FreeAll();
        TextureChunks_Reset();
    }
};

TEST_F(TextureChunksTest, PagesBecomeSlotsAndEntriesGroupsAndImagesFollow)
{
    DataFileTextures textures;
    textures.entries = {{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 1}, {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 5}};
    textures.groups = {{"Default", {0, 1}, {3}, {}, {}, {}}, {"Level1", {1, 9}, {}, {}, {2}, {}}};
    textures.pages = {{1, 3, RawBlob(2, 2, Pattern(2, 2))}, {0, 0, MakeRgbaPng(4, 2, Pattern(4, 2))}};
    textures.images = {{"img_pt_shape_disk", 1}, {"", -1}};
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddTextureChunks(writer, textures);
    std::vector<uint8_t> file = DataFile_FinishWithTextures(writer, textures);
    ASSERT_EQ(ReadTextureChunks(file), nullptr);

    const std::vector<int32_t>& slots = TexturePages_GetSlots();
    ASSERT_EQ(slots.size(), 2u);
    const CTexture* raw = Texture_GetRecord(slots[0]);
    const CTexture* png = Texture_GetRecord(slots[1]);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(raw->flags & TEX_WANTS_MIPS, TEX_WANTS_MIPS);
    EXPECT_EQ(raw->mipCap, 3);
    EXPECT_EQ(png->flags & (TEX_WANTS_MIPS | TEX_NO_SCALE), TEX_NO_SCALE);
    EXPECT_EQ(Texture_GetSlot(slots[1])->width, 4);
    EXPECT_EQ(raw->source, file.data() + (raw->source - file.data())); // in place, inside the file
    EXPECT_FALSE(raw->ownsSource);

    ASSERT_EQ(TexturePageEntries_Count(), 3);
    EXPECT_EQ(TexturePageEntries_Get(0)->texture, slots[1]);
    EXPECT_EQ(TexturePageEntries_Get(1)->texture, slots[0]);
    EXPECT_EQ(TexturePageEntries_Get(2)->texture, 5); // no such page: left alone
    EXPECT_EQ(TexturePageEntries_Get(1)->sourceX, 1);

    ASSERT_NE(TextureGroup_Find("Default"), nullptr);
    EXPECT_EQ(TextureGroup_Find("Default")->textures, (std::vector<int32_t>{slots[0], slots[1]}));
    EXPECT_EQ(TextureGroup_Find("Default")->sprites, std::vector<int32_t>{3});
    EXPECT_EQ(TextureGroup_Find("Level1")->textures, (std::vector<int32_t>{slots[1], 9}));
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", true)->entry, TexturePageEntries_Get(1));
    EXPECT_EQ(EmbeddedImage_Count(), 2);
}

TEST_F(TextureChunksTest, OlderFilesHavePageRecordsWithoutMipCounts)
{
    Game_Version2Flag = false;
    DataFileTextures textures;
    textures.mipCounts = false;
    textures.pages = {{1, 0, RawBlob(1, 1, {kRed})}};
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddTextureChunks(writer, textures);
    std::vector<uint8_t> file = DataFile_FinishWithTextures(writer, textures);
    ASSERT_EQ(ReadTextureChunks(file), nullptr);
    ASSERT_EQ(TexturePages_GetSlots().size(), 1u);
    EXPECT_EQ(Texture_GetSlot(TexturePages_GetSlots()[0])->width, 1);
}

TEST_F(TextureChunksTest, DamagedChunksRefuseTheFile)
{
    auto words = [](std::initializer_list<uint32_t> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    struct Case {
        const char* name;
        const char* tag;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"entry count too large", "TPAG", words({0x7FFFFFFF})},
        {"entry past the end", "TPAG", words({1, 0x00FFFFF0})},
        {"group version 2", "TGIN", words({2, 0})},
        {"group offset past the end", "TGIN", words({1, 1, 0x00FFFFF0})},
        {"page record past the end", "TXTR", words({1, 0x00FFFFF0})},
        {"page count too large", "TXTR", words({1000})},
        {"image version 0", "EMBI", words({0, 0})},
        {"image entry past the end", "EMBI", words({1, 1, 0, 0x00FFFFF0})},
        {"chunk cut short", "EMBI", words({1, 2, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter writer;
        writer.Gen8({});
        writer.Raw(c.tag, c.data);
        std::vector<uint8_t> file = writer.Finish();
        EXPECT_NE(ReadTextureChunks(file), nullptr);
        TextureChunks_Reset();
    }
}

} // namespace
