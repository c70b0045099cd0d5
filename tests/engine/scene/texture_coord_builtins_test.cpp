// The texture-coordinate built-ins over a written game's texture page,
// sprites and tile set: frames picked by subimage (wrapped, or the calling
// instance's), the coordinate arrays of plain and trimmed entries, texture
// identifiers that are slots, live entries or neither, the global texture
// scale, font textures, and the rows of both groups.
#include "engine/scene/texture_coord_builtins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/sprite_table.h"
#include "engine/data/gen8.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/shader_builtins.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_table.h"
#include "engine/world/instance.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/files/file_sandbox_fixture.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tests/engine/graphics/image_fixtures.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tools/datafile/resource_chunks.h"

namespace {

using builtin_call::Call;
using builtin_call::Raised;
using object_cleanup::Real;

constexpr int32_t kFrames = 0;  // 5 frames of 2 x 2 along the top row
constexpr int32_t kTrimmed = 1; // one frame: 10 x 4 of a 16 x 8 frame, moved (3, 1)
constexpr int32_t kTiles = 0;   // tile set on the trimmed entry

const std::vector<double> kDefault = {0, 0, 1, 1, 0, 0, 1, 1};

RValue Ptr(intptr_t value)
{
    RValue v;
    v.ptr = reinterpret_cast<void*>(value);
    v.flags = 0;
    v.kind = VALUE_PTR;
    return v;
}

// The elements of an array result (released); empty for anything else.
std::vector<double> Elements(RValue v)
{
    std::vector<double> out;
    if (v.Kind() == VALUE_ARRAY && v.pArray)
        for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i) out.push_back(Array_GetElement(v.pArray, i)->val);
    RValue_Release(&v);
    return out;
}

std::vector<double> Get(const char* name, std::vector<RValue> args) { return Elements(Call(name, std::move(args))); }

class TextureCoordTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        int32_t id = -1;
        if (!Function_FindByName("texture_get_uvs", &id)) {
            const auto rows = TextureCoord_GraphicsRows();
            Function_AddTable(rows.data(), rows.size());
            TilesetTexture_RegisterFunctions();
            Shader_RegisterFunctions();
        }
        std::vector<uint8_t> page(16 + 16 * 8 * 4, 0xFF);
        const uint32_t header[4] = {0x20574152, 16, 8, 0}; // "RAW ", width, height, RGBA
        std::memcpy(page.data(), header, sizeof header);
        DataFileTextures textures;
        textures.mipCounts = false;
        for (int16_t k = 0; k < 5; ++k) textures.entries.push_back({int16_t(2 * k), 0, 2, 2, 0, 0, 2, 2, 2, 2, 0});
        textures.entries.push_back({0, 4, 10, 4, 3, 1, 10, 4, 16, 8, 0});
        textures.pages = {{0, 0, page}};
        DataFileResources resources;
        resources.sprites = {{.name = "sFrames", .width = 2, .height = 2, .frames = {0, 1, 2, 3, 4}},
                             {.name = "sTrimmed", .width = 16, .height = 8, .frames = {5}}};
        resources.backgrounds = {{.name = "tsTiles", .entry = 5, .tileSetMarker = 1}};
        const char* fault = LoadWrittenResources(m_file, textures, resources);
        ASSERT_EQ(fault, nullptr) << fault;
    }

    void TearDown() override
    {
        if (backend) {
            Sprite_FreeAll();
            Background_FreeAll();
            for (int32_t slot : TexturePages_GetSlots()) Texture_FreeSlot(slot);
            TextureChunks_Reset();
        }
        g_TextureGlobalScale = 1;
        GpuBackendTest::TearDown();
    }

    std::vector<uint8_t> m_file;
};

TEST_F(TextureCoordTest, SubimagesWrapOrComeFromTheCallingInstance)
{
    // Frame k is at x = 2k on the 16 x 8 page.
    auto frame = [](double k) { return std::vector<double>{k / 8, 0, (k + 1) / 8, 0.25, 0, 0, 1, 1}; };
    EXPECT_EQ(Get("sprite_get_uvs", {Real(kFrames), Real(-7)}), frame(3));
    EXPECT_EQ(Get("sprite_get_uvs", {Real(kFrames), Real(12)}), frame(2));

    CInstance instance(0.0f, 0.0f, 100001, 0, true);
    instance.imageIndex = 2.9f;
    RValue result;
    RValue args[2] = {Real(kFrames), Real(-1)};
    int32_t index = -1;
    ASSERT_TRUE(Function_FindByName("sprite_get_uvs", &index));
    g_FunctionTable.entries[index].routine(&result, &instance, &instance, 2, args);
    EXPECT_EQ(Elements(result), frame(2));
}

TEST_F(TextureCoordTest, EntriesGiveTheirRectangleTrimAndShare)
{
    const std::vector<double> trimmed = {0, 0.5, 0.625, 1.0, 3, 1, 0.625, 0.5};
    EXPECT_EQ(Get("sprite_get_uvs", {Real(kTrimmed), Real(0)}), trimmed);
    EXPECT_EQ(Get("tileset_get_uvs", {Real(kTiles)}), trimmed);
    // The identifiers are the live entries: the same arrays through texture_get_uvs.
    RValue texture = Call("sprite_get_texture", {Real(kTrimmed), Real(0)});
    ASSERT_EQ(texture.Kind(), unsigned(VALUE_PTR));
    EXPECT_EQ(texture.ptr, TexturePageEntries_Get(5));
    EXPECT_EQ(Get("texture_get_uvs", {texture}), trimmed);
    RValue tiles = Call("tileset_get_texture", {Real(kTiles)});
    EXPECT_EQ(tiles.ptr, texture.ptr);
    const int32_t page = TexturePages_GetSlots().at(0);
    EXPECT_EQ(Call("texture_get_texel_width", {texture}).val, 1.0 / 16);
    EXPECT_EQ(Call("texture_get_width", {texture}).val, Texture_GetUVWidth(page));
    Call("texture_set_stage", {Real(2), texture});
    EXPECT_EQ(Texture_GetStage(2), Texture_GetRecord(page));
}

TEST_F(TextureCoordTest, SlotsAndUnknownValuesGiveTheDefaults)
{
    EXPECT_EQ(Get("texture_get_uvs", {Real(0)}), kDefault);
    EXPECT_EQ(Get("texture_get_uvs", {Real(-1)}), kDefault);
    Texture_SetStage(3, nullptr, true);
    for (const intptr_t made_up : {intptr_t(0x12345678), reinterpret_cast<intptr_t>(&m_file)}) {
        EXPECT_EQ(Get("texture_get_uvs", {Ptr(made_up)}), kDefault) << made_up;
        EXPECT_EQ(Call("texture_get_width", {Ptr(made_up)}).val, 1.0);
        EXPECT_EQ(Call("texture_get_texel_height", {Ptr(made_up)}).val, 1.0);
        Call("texture_set_stage", {Real(3), Ptr(made_up)});
        EXPECT_EQ(Texture_GetStage(3), nullptr) << "no stage binding";
        EXPECT_EQ(Raised("texture_preload", {Ptr(made_up)}), "<nothing raised>");
    }
}

TEST_F(TextureCoordTest, MissingResourcesRaiseTheirTexts)
{
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* text;
    } cases[] = {
        {"sprite_get_texture", {Real(7), Real(0)}, "Trying to get texture from non-existing sprite."},
        {"sprite_get_uvs", {Real(-1), Real(0)}, "Trying to get texture from non-existing sprite."},
        {"tileset_get_texture", {Real(3)}, "Trying to get texture from non-existing background."},
        {"tileset_get_uvs", {Real(3)}, "Trying to get texture from non-existing background."},
        {"font_get_texture", {Real(0)}, "trying to get texture from non-existing font"},
        {"font_get_uvs", {Real(0), Real(0)}, "trying to get texture from non-existing font"},
        {"texture_global_scale", {Real(3)}, "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"},
        {"texture_global_scale", {Real(0)}, "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Raised(c.name, c.args), c.text) << c.name;
    EXPECT_EQ(g_TextureGlobalScale, 1);
}

TEST_F(TextureCoordTest, GlobalScaleOfFourQuartersALaterPngPage)
{
    Call("texture_global_scale", {Real(4)});
    EXPECT_EQ(g_TextureGlobalScale, 4);
    const std::vector<uint8_t> png = MakeRgbaPng(16, 8, std::vector<uint32_t>(16 * 8, kRed));
    const int32_t slot = Texture_AddFromData(png.data(), uint32_t(png.size()), true);
    ASSERT_GE(slot, 0);
    CTexture* texture = Texture_GetRecord(slot);
    Texture_EnsureUploaded(texture, false, 0);
    ASSERT_NE(texture->device, nullptr);
    EXPECT_EQ(texture->device->desc.Width, 4u);
    EXPECT_EQ(texture->device->desc.Height, 2u);
    Texture_FreeSlot(slot);
}

TEST_F(TextureCoordTest, RowsAreRegisteredWithTheirCounts)
{
    const std::pair<const char*, int32_t> graphics[] = {
        {"sprite_get_uvs", 2}, {"font_get_uvs", 2}, {"sprite_get_texture", 2}, {"font_get_texture", 1},
        {"texture_get_width", 1}, {"texture_get_height", 1}, {"texture_preload", 1}, {"texture_set_priority", 2},
        {"texture_global_scale", 1}, {"texture_get_uvs", 1},
    };
    const auto rows = TextureCoord_GraphicsRows();
    ASSERT_EQ(rows.size(), std::size(graphics));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(rows[i].name, graphics[i].first);
        EXPECT_EQ(rows[i].argumentCount, graphics[i].second) << graphics[i].first;
    }
    const int32_t before = g_FunctionTable.count;
    TilesetTexture_RegisterFunctions();
    ASSERT_EQ(g_FunctionTable.count - before, 2);
    EXPECT_STREQ(g_FunctionTable.entries[before].name, "tileset_get_texture");
    EXPECT_STREQ(g_FunctionTable.entries[before + 1].name, "tileset_get_uvs");
    EXPECT_EQ(g_FunctionTable.entries[before + 1].argumentCount, 1);
}

// ---- Fonts made from font files ------------------------------------------------

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class FontTextureTest : public file_test::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        GR_Batch_SetDevice(nullptr);
        Font_Init();
        int32_t id = -1;
        if (!Function_FindByName("font_get_uvs", &id)) {
            const auto rows = TextureCoord_GraphicsRows();
            Function_AddTable(rows.data(), rows.size());
        }
        ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core (tools/deps.sh)";
        std::filesystem::copy_file(kDejaVu, game / "mono.ttf");
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        Font_FreeAll();
        SandboxTest::TearDown();
    }
};

TEST_F(FontTextureTest, AFileFontsGlyphCacheIsAWholeTexture)
{
    const int32_t font = Font_Add("mono.ttf", 12.0f, false, false, 32, 127);
    ASSERT_GE(font, 0);
    EXPECT_EQ(Get("font_get_uvs", {Real(font), Real(0)}), (std::vector<double>{0, 0, 1, 1}));
    RValue texture = Call("font_get_texture", {Real(font)});
    ASSERT_EQ(texture.Kind(), unsigned(VALUE_PTR));
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.ptr), intptr_t(Font_Get(font)->textureSlot));
}

} // namespace
