// Layer element drawing on the GPU rig (8 x 8 target, room pixel = target
// pixel): tilemap cells (empty index, empty frame-table entry, animation
// frames), the eight mirror/flip/rotate corner mappings on the batch path and
// the trimmed-page path, the visible cell range, the global tile mask,
// background elements (stretch, colour fill), tile culling against the view,
// the layer walk (deepest first, invisible layers skipped, the draw-event
// walk's depths, seen by real objects' Draw events) and the legacy depth
// merge of instances (white sprites scaled and blended into squares),
// tiles and particle systems (stand-ins of the not-built module). Pixels
// read back are 0xAABBGGRR.
#include "engine/scene/layer_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/assets/background.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/tilemap.h"
#include "engine/particles/particle_system.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tests/engine/scene/scene_test_support.h"
#include "tools/datafile/resource_chunks.h"

namespace {

constexpr int32_t kFastSet = 0;    // untrimmed page: cells go straight to the batch
constexpr int32_t kTrimmedSet = 1; // trimmed page: cells go through the general draw
constexpr int32_t kColours = 2;    // plain background: red, green, blue columns

// Tile sets: texture tile 0 white (drawn only by mistake: entry 0 is empty),
// 1 the asymmetric R G / B W, 2 green, 3 blue. Frame table (2 frames per
// tile): tile 1 -> {1, 2}, tile 2 -> {2, 3}, tile 3 -> {0, 0}, tile 4 -> {3, 3}.
const std::vector<uint32_t> kTileIds = {0, 0, 1, 2, 2, 3, 0, 0, 3, 3};

// The 8 x 4 page (rows of letters): tile sets on rows 0-1, sprite colours on 2-3.
std::vector<uint32_t> PagePixels()
{
    const char* rows[4] = {"WWRGggbb", "WWBWggbb", "RRRRggbb", "RRRRggbb"};
    std::vector<uint32_t> pixels;
    for (const char* row : rows) {
        for (const char* c = row; *c; ++c) {
            switch (*c) {
            case 'W': pixels.push_back(kWhite); break;
            case 'R': pixels.push_back(kRed); break;
            case 'G': case 'g': pixels.push_back(kGreen); break;
            case 'B': case 'b': pixels.push_back(kBlue); break;
            }
        }
    }
    return pixels;
}

struct Fill {
    uint32_t colour;
    int left, top, right, bottom;
};

constexpr int kSize = 8;

// An 8 x 8 picture: black, then each rectangle [left, right) x [top, bottom)
// painted in order.
std::vector<uint32_t> Expected(const std::vector<Fill>& fills)
{
    std::vector<uint32_t> pixels(kSize * kSize, kBlack);
    for (const Fill& f : fills) {
        for (int y = std::max(f.top, 0); y < std::min(f.bottom, kSize); ++y)
            for (int x = std::max(f.left, 0); x < std::min(f.right, kSize); ++x) pixels[size_t(y * kSize + x)] = f.colour;
    }
    return pixels;
}

// What a test's events and particle stand-ins record and draw.
struct Scene {
    std::vector<std::string> log;
    struct Particles {
        float depth;
        int size;
        uint32_t colour;
    };
    std::vector<Particles> particles;
};
Scene* g_scene = nullptr;

// A particle stand-in at depth draws its square from (0, 0).
void ParticleDraw(float depth)
{
    for (const auto& p : g_scene->particles)
        if (p.depth == depth) Quad16(0, 0, float(p.size), float(p.size), p.colour);
}

class LayerDrawTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        GR_SetInterpolation(false);
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        m_objects = std::make_unique<scene_test::SceneObjects>();
        m_savedMask = Layer_GlobalTileMask;
        m_savedOverride = Layer_DepthOverride;
        m_savedRoom = g_RunRoom;
        Layer_InitPools();
        g_scene = &m_scene;
        LoadResources();
        if (HasFatalFailure()) return;
        m_room = new CRoom();
        m_room->width = kSize;
        m_room->height = kSize;
        g_RunRoom = m_room;
    }

    void TearDown() override
    {
        if (m_room) {
            g_RunRoom = m_savedRoom;
            Room_FreeLayers(m_room);
            m_room->tiles.clear();
            m_room->Reset();
            delete m_room;
        }
        g_scene = nullptr;
        ParticleSystem_TestSetStandIns({}, nullptr);
        m_objects.reset();
        Layer_GlobalTileMask = m_savedMask;
        Layer_DepthOverride = m_savedOverride;
        Background_FreeAll();
        Sprite_FreeAll();
        for (int32_t slot : TexturePages_GetSlots()) Texture_FreeSlot(slot);
        TextureChunks_Reset();
        g_GameHeader.majorVersion = m_major;
        GpuBackendTest::TearDown();
    }

    void LoadResources()
    {
        const std::vector<uint32_t> pixels = PagePixels();
        std::vector<uint8_t> blob(16 + pixels.size() * 4);
        const uint32_t header[4] = {0x20574152, 8, 4, 0}; // "RAW ", width, height, RGBA
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
        DataFileTextures textures;
        textures.mipCounts = false; // Game_Version2Flag is off
        textures.entries = {
            {0, 0, 8, 2, 0, 0, 8, 2, 8, 2, 0}, // 0 fast tile set
            {2, 0, 6, 2, 2, 0, 6, 2, 8, 2, 0}, // 1 tile set with its white first tile trimmed away
            {0, 2, 2, 2, 0, 0, 2, 2, 2, 2, 0}, // 2 red 2 x 2
            {0, 2, 4, 1, 0, 0, 4, 1, 4, 1, 0}, // 3 red 4 x 1
            {4, 2, 2, 2, 0, 0, 2, 2, 2, 2, 0}, // 4 green
            {6, 2, 2, 2, 0, 0, 2, 2, 2, 2, 0}, // 5 blue
            {0, 2, 8, 2, 0, 0, 8, 2, 8, 2, 0}, // 6 red, green, blue columns
            {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}, // 7 white (the fast set's tile 0)
        };
        textures.pages = {{0, 0, blob}};
        DataFileResources resources;
        resources.sprites = {{.name = "sRed", .width = 2, .height = 2, .originX = 1, .originY = 1, .frames = {2}},
                             {.name = "sRedWide", .width = 4, .height = 1, .frames = {3}},
                             {.name = "sGreen", .width = 2, .height = 2, .frames = {4}},
                             {.name = "sBlue", .width = 2, .height = 2, .frames = {5}},
                             {.name = "sWhite", .width = 2, .height = 2, .frames = {7}}};
        auto tileSet = [](const char* name, int32_t entry) {
            DataFileBackground b{.name = name, .entry = entry, .tileSetMarker = 2};
            b.tileWidth = 2;
            b.tileHeight = 2;
            b.columns = 4;
            b.framesPerTile = 2;
            b.tileCount = 5;
            b.tileIds = kTileIds;
            return b;
        };
        resources.backgrounds = {tileSet("tsFast", 0), tileSet("tsTrimmed", 1),
                                 {.name = "bgColours", .entry = 6, .tileSetMarker = 1}};
        DataFileWriter writer;
        writer.Gen8({});
        DataFile_AddResourceChunks(writer, resources, textures);
        DataFile_AddTextureChunks(writer, textures);
        m_file = DataFile_FinishWithResources(writer, textures, resources);

        const bool version2 = Game_Version2Flag;
        ChunkFault fault;
        for (size_t at = 8; at + 8 <= m_file.size();) {
            uint32_t length = 0;
            std::memcpy(&length, m_file.data() + at + 4, 4);
            const std::string tag(reinterpret_cast<const char*>(m_file.data() + at), 4);
            ChunkReader chunk(m_file.data(), m_file.size(), at + 8, length, tag.c_str(), &fault);
            if (tag == "TPAG") TexturePageEntries_LoadChunk(chunk);
            if (tag == "TXTR") TexturePages_LoadChunk(chunk);
            if (tag == "SPRT") Sprite_LoadChunk(chunk);
            if (tag == "BGND") {
                Game_Version2Flag = true; // the tile-set part of the records
                Background_LoadChunk(chunk);
                Game_Version2Flag = version2;
            }
            at += 8 + length;
        }
        ASSERT_EQ(fault.what, nullptr) << fault.what;
        ASSERT_EQ(Background_Count(), 3);
        ASSERT_EQ(Background_Get(kFastSet)->tileCount, 5);
    }

    void Clear()
    {
        GR_Batch_Flush();
        Bind(target);
    }

    std::string Picture(const std::vector<Fill>& fills) { return ::Picture(Expected(fills), kSize); }
    std::string Drawn() { return ::Picture(Pixels(), kSize); }

    static int32_t SpriteIndex(const char* name) { return Sprite_FindByName(name); }

    // A tilemap of the set from rows of cell words, drawn on a layer at
    // (x, y) (no offsets) over the view.
    void DrawMap(int32_t set, const std::vector<std::vector<uint32_t>>& rows, float x, float y, float frame,
                 const DrawRect& view)
    {
        const int32_t height = int32_t(rows.size()), width = int32_t(rows[0].size());
        CLayerTilemapElement* map = Tilemap_New(set, x, y, width, height);
        map->frame = frame;
        for (int32_t cy = 0; cy < height; ++cy)
            for (int32_t cx = 0; cx < width; ++cx) Tilemap_SetCell(map, cx, cy, rows[size_t(cy)][size_t(cx)]);
        CLayer layer;
        Draw_Tilemap(view, &layer, map, 0, 0, 0);
        Layer_ReleaseElement(map);
    }

    CLayer* AddLayer(int32_t depth, bool visible)
    {
        CLayer* layer = Layer_New(m_room, depth, "layer");
        layer->visible = visible;
        return layer;
    }

    void AddSprite(CLayer* layer, const char* sprite, float x, float y, float scale)
    {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        e->spriteIndex = SpriteIndex(sprite);
        e->x = x;
        e->y = y;
        e->xScale = e->yScale = scale;
        Layer_AddElement(m_room, layer, e, false);
    }

    void AddInstance(CLayer* layer, CInstance* instance)
    {
        auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        e->instance = instance;
        e->instanceId = instance->id;
        Layer_AddElement(m_room, layer, e, false);
    }

    // An instance that draws a square over [0, size)^2 in colour: the white
    // sprite at (0, 0), scaled and blended.
    static void MakeSquare(CInstance* instance, int size, uint32_t colour)
    {
        instance->x = instance->y = 0.0f;
        instance->spriteIndex = SpriteIndex("sWhite");
        instance->imageXScale = instance->imageYScale = float(size) / 2.0f;
        instance->imageBlend = colour & 0xFFFFFFu;
    }

    Scene m_scene;
    std::unique_ptr<scene_test::SceneObjects> m_objects;
    CRoom* m_room = nullptr;
    std::vector<uint8_t> m_file;
    int32_t m_major = 0;

private:
    uint32_t m_savedMask = 0;
    LayerDepthOverrideState m_savedOverride;
    CRoom* m_savedRoom = nullptr;
};

const DrawRect kWholeTarget = {0, 0, kSize, kSize};

TEST_F(LayerDrawTest, CellsWithIndexOrFrameEntryZeroAreEmpty)
{
    struct Case {
        const char* name;
        uint32_t word;
        float frame;
        uint32_t colour; // kBlack: nothing drawn
    };
    const Case cases[] = {
        {"index 0", 0, 0, kBlack},
        {"index 0 with flags", TILE_MIRROR | TILE_ROTATE, 0, kBlack},
        {"frame-table entry 0", 3, 0, kBlack},
        {"frame-table entry 0 at frame 1", 3, 1, kBlack},
        {"tile 2 frame 0: green", 2, 0, kGreen},
        {"tile 2 frame 1: blue", 2, 1, kBlue},
        {"tile 2 frame 2.7 truncates and wraps to 0", 2, 2.7f, kGreen},
        {"tile 4: blue", 4, 0, kBlue},
        {"index past the tile count", 5, 0, kBlack},
        {"bits 19-27 are not the index", 4 | 0x00080000u, 0, kBlue},
    };
    for (int32_t set : {kFastSet, kTrimmedSet}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (set == kFastSet ? " (batch path)" : " (general path)"));
            Clear();
            DrawMap(set, {{c.word}}, 4, 2, c.frame, kWholeTarget);
            EXPECT_EQ(Drawn(), Picture({{c.colour, 4, 2, 6, 4}}));
        }
    }
}

TEST_F(LayerDrawTest, MirrorFlipAndRotateFollowTheCornerTable)
{
    // The asymmetric tile's texture: top left R, top right G, bottom left B,
    // bottom right W. Expected screen corners TL, TR, BL, BR.
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t tl, tr, bl, br;
    };
    const Case cases[] = {
        {"plain", 0, kRed, kGreen, kBlue, kWhite},
        {"mirror", TILE_MIRROR, kGreen, kRed, kWhite, kBlue},
        {"flip", TILE_FLIP, kBlue, kWhite, kRed, kGreen},
        {"mirror flip", TILE_MIRROR | TILE_FLIP, kWhite, kBlue, kGreen, kRed},
        {"rotate", TILE_ROTATE, kBlue, kRed, kWhite, kGreen},
        {"mirror rotate (sixth row)", TILE_MIRROR | TILE_ROTATE, kWhite, kGreen, kBlue, kRed},
        {"flip rotate", TILE_FLIP | TILE_ROTATE, kRed, kBlue, kGreen, kWhite},
        {"mirror flip rotate", TILE_MIRROR | TILE_FLIP | TILE_ROTATE, kGreen, kWhite, kRed, kBlue},
    };
    for (int32_t set : {kFastSet, kTrimmedSet}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (set == kFastSet ? " (batch path)" : " (general path)"));
            Clear();
            DrawMap(set, {{1 | c.flags}}, 2, 4, 0, kWholeTarget);
            EXPECT_EQ(Drawn(), Picture({{c.tl, 2, 4, 3, 5}, {c.tr, 3, 4, 4, 5}, {c.bl, 2, 5, 3, 6}, {c.br, 3, 5, 4, 6}}));
            // draw_tile's single-tile form agrees.
            Clear();
            ASSERT_TRUE(Draw_Tile(Background_Get(set), 1 | c.flags, 2, 2, 4, 0)); // frame 2 wraps to 0
            EXPECT_EQ(Drawn(), Picture({{c.tl, 2, 4, 3, 5}, {c.tr, 3, 4, 4, 5}, {c.bl, 2, 5, 3, 6}, {c.br, 3, 5, 4, 6}}));
        }
    }
}

TEST_F(LayerDrawTest, OnlyTheVisibleCellRangeIsDrawn)
{
    // A 6 x 6 map of blue tiles (2 x 2 pixels); the view is smaller than the
    // target, so cells outside the range stay black even on the target.
    struct Case {
        const char* name;
        float x, y;
        DrawRect view;
        Fill expected; // colour kBlack: nothing
        int tiles;     // vertices queued / 6
    };
    const Case cases[] = {
        // Columns 2..4 (x 1..7: the left cell is partly outside the view, the
        // right one partly past its right edge), rows 1..3 (y 1..7).
        {"partly outside on every side", -3, -1, {2, 2, 5, 5}, {kBlue, 1, 1, 7, 7}, 9},
        {"view over the map's top-left corner", 4, 4, {0, 0, 5, 5}, {kBlue, 4, 4, 6, 6}, 1},
        {"the view wholly left of the map", 6, 0, {0, 0, 5, 8}, {kBlack, 0, 0, 0, 0}, 0},
        {"the view wholly below the map", 0, -13, {0, 0, 8, 8}, {kBlack, 0, 0, 0, 0}, 0},
        {"the whole map in view", -4, -4, {-4, -4, 20, 20}, {kBlue, 0, 0, 8, 8}, 36},
    };
    const std::vector<std::vector<uint32_t>> rows(6, std::vector<uint32_t>(6, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        const int queuedBefore = GR_Batch_Queued();
        ASSERT_EQ(queuedBefore, 0);
        DrawMap(kFastSet, rows, c.x, c.y, 0, c.view);
        EXPECT_EQ(GR_Batch_Queued(), c.tiles * 6);
        EXPECT_EQ(Drawn(), Picture({c.expected}));
    }

    // Empty cells take no vertices: the unused tail of the block is given back.
    Clear();
    DrawMap(kFastSet, {{4, 0, 3, 2}, {0, 0, 0, 4}}, 0, 0, 0, kWholeTarget);
    EXPECT_EQ(GR_Batch_Queued(), 3 * 6);
    EXPECT_EQ(Drawn(), Picture({{kBlue, 0, 0, 2, 2}, {kGreen, 6, 0, 8, 2}, {kBlue, 6, 2, 8, 4}}));
}

TEST_F(LayerDrawTest, TheGlobalTileMaskHidesTilesEverywhere)
{
    struct Case {
        const char* name;
        uint32_t mask;
        std::vector<Fill> expected;
    };
    const Case cases[] = {
        {"default mask", 0x7FFFFFFF, {{kBlue, 0, 0, 2, 2}, {kGreen, 2, 0, 4, 2}}},
        {"index bit 2 cleared: tile 4 is empty", 0x7FFFFFFF & ~4u, {{kGreen, 2, 0, 4, 2}}},
        {"index bit 1 cleared: tile 2 is empty", 0x7FFFFFFF & ~2u, {{kBlue, 0, 0, 2, 2}}},
        {"mirror bit cleared", 0x7FFFFFFF & ~TILE_MIRROR, {{kBlue, 0, 0, 2, 2}, {kGreen, 2, 0, 4, 2}}},
    };
    for (int32_t set : {kFastSet, kTrimmedSet}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Layer_GlobalTileMask = c.mask;
            Clear();
            DrawMap(set, {{4, 2}}, 0, 0, 0, kWholeTarget);
            EXPECT_EQ(Drawn(), Picture(c.expected));
            // draw_tile too: tile 4 at (0, 4).
            Clear();
            Draw_Tile(Background_Get(set), 4, 0, 0, 4, 0);
            const bool shown = (c.mask & 4u) != 0;
            EXPECT_EQ(Drawn(), Picture({{shown ? kBlue : kBlack, 0, 4, 2, 6}}));
        }
    }
}

TEST_F(LayerDrawTest, TileSetDrawInfoAddressesThePage)
{
    TilesetDrawInfo fast;
    ASSERT_TRUE(Tileset_GetDrawInfo(Background_Get(kFastSet), &fast));
    EXPECT_TRUE(fast.fast);
    // 2 x 2 tiles on an 8 x 4 page.
    EXPECT_FLOAT_EQ(fast.tileU, 0.25f);
    EXPECT_FLOAT_EQ(fast.tileV, 0.5f);
    EXPECT_FLOAT_EQ(fast.strideU, 0.25f);
    EXPECT_FLOAT_EQ(fast.originU, 0.0f);
    TilesetDrawInfo trimmed;
    ASSERT_TRUE(Tileset_GetDrawInfo(Background_Get(kTrimmedSet), &trimmed));
    EXPECT_FALSE(trimmed.fast);
    EXPECT_FLOAT_EQ(trimmed.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(trimmed.scaleY, 1.0f);
    TilesetDrawInfo none;
    EXPECT_FALSE(Tileset_GetDrawInfo(nullptr, &none));
    CBackground bare; // no entry, no slot
    EXPECT_FALSE(Tileset_GetDrawInfo(&bare, &none));
    EXPECT_FALSE(Draw_Tile(&bare, 4, 0, 0, 0, 0));
}

TEST_F(LayerDrawTest, BackgroundElementsStretchOverTheRoomOrFillTheTarget)
{
    struct Case {
        const char* name;
        const char* sprite; // null: no sprite
        bool stretch;
        float xOffset;
        uint32_t blend;
        std::vector<Fill> expected;
    };
    const Case cases[] = {
        {"2 x 2 sprite stretched over a 6 x 4 room", "sRed", true, 0, 0xFFFFFF, {{kRed, 0, 0, 6, 4}}},
        {"4 x 1 sprite stretched likewise", "sRedWide", true, 0, 0xFFFFFF, {{kRed, 0, 0, 6, 4}}},
        {"unstretched: origin ignored, at the layer offset", "sRed", false, 3, 0xFFFFFF, {{kRed, 3, 0, 5, 2}}},
        {"no sprite: the blend colour fills the target", nullptr, false, 3, 0xFF0000, {{kBlue, 0, 0, 8, 8}}},
        {"no sprite, green", nullptr, true, 0, 0x00FF00, {{kGreen, 0, 0, 8, 8}}},
    };
    // A fill at a layer's depth (clip z comes from the transform).
    g_GraphicsLayer.depth = 100.0f;
    m_room->width = 6;
    m_room->height = 4;
    Matrix before[3];
    for (int n = 0; n < 3; ++n) GR_GetMatrix(n, before[n]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        CLayerBackgroundElement element;
        LayerBackgroundRecord record;
        record.spriteIndex = c.sprite ? SpriteIndex(c.sprite) : -1;
        record.stretch = c.stretch;
        record.blend = int32_t(c.blend);
        element.background = &record;
        CLayer layer;
        layer.xOffset = c.xOffset;
        Draw_BackgroundElement(kWholeTarget, &layer, &element);
        element.background = nullptr;
        EXPECT_EQ(Drawn(), Picture(c.expected));
        if (c.sprite) {
            EXPECT_EQ(Sprite_Get(SpriteIndex(c.sprite))->originX, c.sprite == std::string("sRed") ? 1 : 0);
        }
    }
    g_GraphicsLayer.depth = 0.0f;
    // The fill put the matrices and the culling state back.
    for (int n = 0; n < 3; ++n) {
        Matrix after;
        GR_GetMatrix(n, after);
        EXPECT_EQ(std::memcmp(&after, &before[n], sizeof after), 0) << "matrix " << n;
    }
    EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_CULLMODE), g_RenderStateDefaults[RS_CULLMODE]);
}

// Tile-set sizes come from the data: a frame-table position or a cell
// position past 2^31 must not overflow (the sanitizer build aborts on it).
TEST_F(LayerDrawTest, TileSetSizesFromTheDataDoNotOverflow)
{
    CBackground* set = Background_Get(kTrimmedSet);
    ASSERT_NE(set, nullptr);
    const int32_t tileCount = set->tileCount, framesPerTile = set->framesPerTile, tileWidth = set->tileWidth;
    // With no tiles the frames per tile are not bounded by the file.
    set->tileCount = 0;
    set->framesPerTile = INT32_MAX;
    EXPECT_FALSE(Draw_Tile(set, 2, 0, 0, 0, 0));
    set->tileCount = tileCount;
    set->framesPerTile = framesPerTile;
    // Cell 2048 of 2^20-pixel tiles starts at x = 2^31.
    set->tileWidth = 1 << 20;
    std::vector<uint32_t> row(2049, 0);
    row[2048] = 2;
    Clear();
    DrawMap(kTrimmedSet, {row}, 0, 0, 0, kWholeTarget);
    set->tileWidth = tileWidth;
    EXPECT_EQ(Drawn(), Picture({}));
}

TEST_F(LayerDrawTest, ABackgroundSpriteGetsItsOriginBackWhenTheTiledDrawRaises)
{
    // Nine-slice drawing on: the tiled draw is a script error, and the
    // origin zeroed for it must not stay zero.
    CSprite* sprite = Sprite_Get(SpriteIndex("sRed"));
    ASSERT_NE(sprite, nullptr);
    sprite->nineSlice = std::make_shared<CNineSliceData>();
    sprite->nineSlice->enabled = true;
    CLayerBackgroundElement element;
    LayerBackgroundRecord record;
    record.spriteIndex = SpriteIndex("sRed");
    element.background = &record;
    CLayer layer;
    EXPECT_THROW(Draw_BackgroundElement(kWholeTarget, &layer, &element), QXDKLException);
    element.background = nullptr;
    sprite->nineSlice = nullptr;
    EXPECT_EQ((std::vector<int32_t>{sprite->originX, sprite->originY}), (std::vector<int32_t>{1, 1}));
}

TEST_F(LayerDrawTest, TileElementsCullAgainstTheViewRectangle)
{
    // The view is the target's top-left 4 x 4; tiles elsewhere on the
    // target must not be drawn.
    const DrawRect view = {0, 0, 4, 4};
    struct Case {
        const char* name;
        float x, y, xscale;
        std::vector<Fill> expected;
    };
    const Case cases[] = {
        {"inside", 1, 1, 1, {{kGreen, 1, 1, 3, 3}}},
        {"partly inside", 3, 3, 1, {{kGreen, 3, 3, 5, 5}}},
        {"right of the view", 5, 0, 1, {}},
        {"below the view", 0, 5, 1, {}},
        {"mirrored back into the view", 7, 0, -2, {{kGreen, 3, 0, 7, 2}}},
        {"mirrored away from the view", 9, 0, -2, {}},
    };
    const int32_t green = SpriteIndex("sGreen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        CLayerTileElement tile;
        tile.visible = true;
        tile.spriteIndex = green;
        tile.x = c.x;
        tile.y = c.y;
        tile.width = tile.height = 2;
        tile.xScale = c.xscale;
        CLayer layer;
        Draw_TileElement(view, &layer, &tile);
        EXPECT_EQ(Drawn(), Picture(c.expected));

        // The legacy tile list the same way.
        Clear();
        CLayerOldTilemapElement list;
        LayerTileBlock block;
        block.count = 1;
        block.tiles[0] = {green, 0, 0, 2, 2, c.x, c.y, c.xscale, 1.0f, 0xFFFFFF, 1.0f, 1};
        list.blocks = &block;
        Draw_OldTileList(view, &layer, &list);
        list.blocks = nullptr;
        EXPECT_EQ(Drawn(), Picture(c.expected));
    }
    // Invisible tiles are not drawn.
    Clear();
    CLayerTileElement hidden;
    hidden.spriteIndex = green;
    hidden.width = hidden.height = 2;
    CLayer layer;
    Draw_TileElement(view, &layer, &hidden);
    EXPECT_EQ(Drawn(), Picture({}));
}

TEST_F(LayerDrawTest, LayersDrawDeepestFirstAndSkipInvisibleOnes)
{
    CInstance instance(0, 0, 100001, 0, false);
    instance.instanceFlags = INSTFLAG_VISIBLE;
    MakeSquare(&instance, 2, kWhite); // (0, 0) .. (2, 2)
    struct Case {
        const char* name;
        bool nearVisible, farVisible, instanceLayerVisible;
        float nearOffset;
        std::vector<Fill> expected;
    };
    const Case cases[] = {
        {"near covers far, the instance's layer is nearest", true, true, true, 0,
         {{kRed, 0, 0, 4, 4}, {kGreen, 2, 2, 4, 4}, {kWhite, 0, 0, 2, 2}}},
        {"the near layer hidden", false, true, true, 0, {{kRed, 0, 0, 4, 4}, {kWhite, 0, 0, 2, 2}}},
        {"the far layer hidden, near at its offset", true, false, true, 3, {{kGreen, 5, 2, 7, 4}, {kWhite, 0, 0, 2, 2}}},
        {"the instance's layer hidden", true, true, false, 0, {{kRed, 0, 0, 4, 4}, {kGreen, 2, 2, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Room_FreeLayers(m_room);
        // Made nearest first: the walk must follow depth, not creation.
        CLayer* front = AddLayer(-10, c.instanceLayerVisible);
        AddInstance(front, &instance);
        CLayer* near = AddLayer(0, c.nearVisible);
        near->xOffset = c.nearOffset;
        AddSprite(near, "sGreen", 2, 2, 1);
        CLayer* far = AddLayer(100, c.farVisible);
        AddSprite(far, "sRed", 2, 2, 2); // origin (1, 1) scaled: (0, 0) .. (4, 4)
        Draw_Layers(kWholeTarget);
        EXPECT_EQ(GR_Batch_Queued(), 0); // flushed after the last layer
        EXPECT_EQ(Drawn(), Picture(c.expected));
    }
    Room_FreeLayers(m_room);
}

TEST_F(LayerDrawTest, TheDrawEventWalkRunsHeadInstancesAtTheLayerDepth)
{
    const bool version2 = Game_Version2Flag;
    Game_Version2Flag = true; // the draw depth is kept
    // Object 0's Draw Begin event notes who ran it, at which draw depth.
    m_objects->Add(0, {DRAW_SUBTYPE_BEGIN});
    m_objects->Build();
    scene_test::OnEvent() = [](CInstance* self) {
        g_scene->log.push_back(std::to_string(self->id) + "@" + std::to_string(int(GR_GetDepth())) + "/" +
                               std::to_string(event_number));
    };
    CInstance a(0, 0, 100001, 0, false), b(0, 0, 100002, 0, false), c(0, 0, 100003, 0, false),
        d(0, 0, 100004, 0, false);
    for (CInstance* i : {&a, &b, &c, &d}) i->instanceFlags = INSTFLAG_VISIBLE;
    CLayer* front = AddLayer(-5, true);
    AddSprite(front, "sGreen", 0, 0, 1);
    AddInstance(front, &d); // instances go ahead of the sprite
    CLayer* hidden = AddLayer(10, false);
    AddInstance(hidden, &c);
    CLayer* back = AddLayer(50, true);
    AddInstance(back, &b); // instances go to the head: a ahead of b
    AddInstance(back, &a);
    b.instanceFlags |= INSTFLAG_DEACTIVATED;

    struct Case {
        const char* name;
        bool setDepth;
        bool forced;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"layer depths", true, false, {"100001@50/72", "100004@-5/72"}},
        {"no depth set (Pre Draw)", false, false, {"100001@7/72", "100004@7/72"}},
        {"the override depth", true, true, {"100001@3/72", "100004@3/72"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m_scene.log.clear();
        GR_SetDepth(7);
        Layer_DepthOverride = {k.forced, 3.0f};
        Draw_LayerDrawEvent(DRAW_SUBTYPE_BEGIN, k.setDepth);
        EXPECT_EQ(m_scene.log, k.log);
    }
    Room_FreeLayers(m_room);
    Game_Version2Flag = version2;
}

TEST_F(LayerDrawTest, TheLegacyOrderMergesInstancesTilesAndParticlesByDepth)
{
    // Every item is a square from (0, 0); drawing greatest depth first nests
    // them. Tiles: red, green or blue from the colour background, scaled.
    struct Item {
        char kind; // 't' tile, 'i' instance, 'p' particle system, 'h' hidden tile
        float depth;
        int size;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        DrawRect view;
        std::vector<Fill> expected;
    };
    const Case cases[] = {
        {"tiles and instances interleave",
         {{'i', -10, 2, kRed}, {'t', 20, 8, kGreen}, {'t', 0, 4, kBlue}, {'i', 10, 6, kWhite}},
         kWholeTarget,
         {{kGreen, 0, 0, 8, 8}, {kWhite, 0, 0, 6, 6}, {kBlue, 0, 0, 4, 4}, {kRed, 0, 0, 2, 2}}},
        {"equal depth: the instance first, the tile over it",
         {{'i', 5, 4, kWhite}, {'t', 5, 6, kBlue}},
         kWholeTarget,
         {{kBlue, 0, 0, 6, 6}}},
        {"particles before a tile of their depth, after an instance of it",
         {{'p', 15, 6, kRed}, {'t', 15, 4, kBlue}, {'i', 10, 2, kWhite}, {'p', 10, 1, kGreen}},
         kWholeTarget,
         {{kRed, 0, 0, 6, 6}, {kBlue, 0, 0, 4, 4}, {kWhite, 0, 0, 2, 2}, {kGreen, 0, 0, 1, 1}}},
        {"particles and instances without tiles",
         {{'p', 20, 6, kRed}, {'i', 10, 4, kWhite}, {'p', 0, 2, kGreen}},
         kWholeTarget,
         {{kRed, 0, 0, 6, 6}, {kWhite, 0, 0, 4, 4}, {kGreen, 0, 0, 2, 2}}},
        {"instances only", {{'i', -1, 2, kRed}, {'i', 4, 6, kWhite}}, kWholeTarget,
         {{kWhite, 0, 0, 6, 6}, {kRed, 0, 0, 2, 2}}},
        {"hidden tiles and tiles outside the view are passed over",
         {{'h', 30, 8, kGreen}, {'t', 20, 6, kBlue}, {'i', 10, 4, kWhite}},
         {5, 5, 8, 8}, // the 6 x 6 tile meets it; the white instance ignores views
         {{kBlue, 0, 0, 6, 6}, {kWhite, 0, 0, 4, 4}}},
        {"a tile outside the view",
         {{'t', 20, 4, kBlue}, {'i', 10, 2, kWhite}},
         {5, 5, 8, 8},
         {{kWhite, 0, 0, 2, 2}}},
    };
    std::vector<std::unique_ptr<CInstance>> instances;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        m_scene.particles.clear();
        m_room->tiles.clear();
        instances.clear();
        for (const Item& item : c.items) {
            if (item.kind == 'p') {
                m_scene.particles.push_back({item.depth, item.size, item.colour});
            } else if (item.kind == 'i') {
                auto instance =
                    std::make_unique<CInstance>(0.0f, 0.0f, int32_t(100100 + instances.size()), 0, false);
                instance->instanceFlags = INSTFLAG_VISIBLE;
                instance->depth = item.depth;
                MakeSquare(instance.get(), item.size, item.colour);
                Room_AddActiveInstance(&m_room->activeInstances, instance.get());
                instances.push_back(std::move(instance));
            } else {
                RoomTile tile;
                tile.background = kColours;
                tile.sourceX = item.colour == kRed ? 0 : item.colour == kGreen ? 4 : 6;
                tile.width = tile.height = 1;
                tile.scaleX = tile.scaleY = float(item.size);
                tile.depth = item.depth;
                tile.visible = item.kind == 't';
                m_room->tiles.push_back(tile);
            }
        }
        m_room->SortTiles();
        std::vector<float> depths;
        for (const auto& p : m_scene.particles) depths.push_back(p.depth);
        ParticleSystem_TestSetStandIns(depths, ParticleDraw);
        Draw_LegacyRoom(c.view);
        EXPECT_EQ(Drawn(), Picture(c.expected));
        for (auto& instance : instances) Room_RemoveActiveInstance(&m_room->activeInstances, instance.get());
    }
    m_room->tiles.clear();
}

} // namespace
