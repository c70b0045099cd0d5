// Room layer records: a writer-built ROOM with background, instance, asset,
// tile and unknown layers read back; damaged layer data refused without
// reading outside the file; the running copy of a room (ids kept, elements
// bound, cells copied) and a persistent room's layers across a switch; the
// release of a room's layers; the saved-game layer record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/value_buffer.h"
#include "engine/object/script_ref.h"
#include "engine/world/layer.h"
#include "engine/world/tilemap.h"
#include "tests/engine/world/room_test_support.h"
#include "tests/engine/core/typed_buffer.h"
#include "engine/world/room.h"

namespace room_test {
namespace {

constexpr int32_t I1 = 100001;
constexpr int32_t I2 = 100002;
constexpr uint32_t kCells[] = {1, 2 | TILE_MIRROR, 0, 0x80000003, 5, 6};

DataFileRoom LayeredRoom()
{
    DataFileRoom room{.name = "rmLayers", .persistent = true,
                      .instances = {{.x = 16, .y = 32, .object = 0, .id = I1}, {.x = 8, .y = 8, .object = 0, .id = I2}}};
    room.layers = {
        {.name = "Background", .id = 5, .type = DataFileLayerType::Background, .depth = 1000, .xOffset = 3.0f,
         .yOffset = 4.0f, .hSpeed = 0.5f, .vSpeed = -0.5f,
         .background = {.sprite = 7, .tileX = true, .stretch = true, .colour = 0x80112233, .imageIndex = 2.0f,
                        .imageSpeed = 0.5f, .speedType = 1}},
        {.name = "Instances", .id = 6, .type = DataFileLayerType::Instances, .depth = 0, .instanceIds = {I1, I2}},
        {.name = "Assets", .id = 7, .type = DataFileLayerType::Assets, .depth = -100, .visible = false,
         .tiles = {{.x = 1, .background = 2, .sourceX = 16, .sourceY = 32, .width = 8, .height = 9, .colour = 0xFF0000FF},
                   {.x = 2},
                   {.x = 3}},
         .sprites = {{.name = "s1", .sprite = 4, .x = 10, .y = 20, .scaleX = 2.0f, .colour = 0x00FFFFFF,
                      .imageSpeed = 0.25f, .speedType = 1, .frameIndex = 3.0f, .angle = 90.0f},
                     {.name = "s2", .sprite = 5}},
         .sequences = {{.name = "q1", .sprite = 1, .imageSpeed = 2.0f, .frameIndex = 12.0f}}},
        {.name = "Tiles", .id = 12, .type = DataFileLayerType::Tiles, .depth = 500, .tileSet = 3, .tilesWide = 3,
         .tilesHigh = 2, .cells = {std::begin(kCells), std::end(kCells)}},
        {.name = "Odd", .id = 9, .rawType = 9, .depth = 50},
    };
    return room;
}

std::vector<std::string> LayerNames(const CRoom* room)
{
    std::vector<std::string> names;
    for (const CLayer* l = Room_FirstLayer(room); l; l = l->next) names.push_back(l->name ? l->name : "");
    return names;
}

std::vector<int32_t> ElementIds(const CLayer* layer)
{
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
    return ids;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// File offsets of the first room's record, its layer list and each layer.
struct RoomLayout {
    size_t record = 0;
    size_t list = 0;
    std::vector<size_t> layers;
};

RoomLayout FindLayout(const std::vector<uint8_t>& b)
{
    RoomLayout out;
    for (size_t pos = 8; pos + 8 <= b.size();) {
        const uint32_t length = U32At(b, pos + 4);
        if (std::memcmp(b.data() + pos, "ROOM", 4) == 0) {
            out.record = U32At(b, pos + 12);
            out.list = U32At(b, out.record + 88);
            for (uint32_t i = 0; i < U32At(b, out.list); ++i) out.layers.push_back(U32At(b, out.list + 4 + 4 * i));
            return out;
        }
        pos += 8 + length;
    }
    return out;
}

// The layer record of a stored type.
size_t LayerOfType(const std::vector<uint8_t>& b, const RoomLayout& layout, uint32_t type)
{
    for (size_t at : layout.layers) {
        if (U32At(b, at + 8) == type) return at;
    }
    return 0;
}

void NoRoutine(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

class LayerRecordsTest : public RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        m_savedMask = Layer_GlobalTileMask;
    }

    void TearDown() override
    {
        Layer_GlobalTileMask = m_savedMask;
        RoomGameTest::TearDown();
    }

    // A fresh loader for another file in the same test.
    void Reload()
    {
        Room_Shutdown();
        Instance_FreeAll();
        Object_FreeEventLists();
        Object_FreeAll();
        ResetLoader();
        Object_Install();
        Room_Install();
    }

    // True when p lies inside the loaded file (the fixture loads its own block).
    bool InFile(const void* p) const
    {
        const auto* byte = static_cast<const uint8_t*>(p);
        return byte >= m_block.data() && byte < m_block.data() + m_block.size();
    }

    static std::vector<uint8_t> Bytes()
    {
        return Game({DataFileObject{.name = "oA"}}, {LayeredRoom(), DataFileRoom{.name = "rmPlain"}});
    }

private:
    uint32_t m_savedMask = 0;
};

TEST_F(LayerRecordsTest, StoredLayersAndTheirElementsAreReadBack)
{
    std::string log;
    ASSERT_TRUE(Load(Bytes(), &log)) << log;
    const CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->formatLevel, 2);
    EXPECT_EQ(LayerNames(room), (std::vector<std::string>{"Background", "Tiles", "Odd", "Instances", "Assets"}));
    EXPECT_EQ(Room_FirstLayer(Room_Get(1)), nullptr); // format level 1: no layer list
    EXPECT_GE(Layer_HighestLoadedId(), 12);

    const CLayer* bg = Layer_FindByID(room, 5);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->depth, 1000);
    EXPECT_EQ(bg->xOffset, 3.0f);
    EXPECT_EQ(bg->yOffset, 4.0f);
    EXPECT_EQ(bg->hSpeed, 0.5f);
    EXPECT_EQ(bg->vSpeed, -0.5f);
    EXPECT_TRUE(bg->visible);
    EXPECT_FALSE(bg->dynamic);
    EXPECT_TRUE(InFile(bg->name));
    ASSERT_EQ(bg->elements.count, 1);
    const auto* be = static_cast<const CLayerBackgroundElement*>(bg->elements.first);
    ASSERT_EQ(be->kind, uint32_t(LAYER_ELEMENT_BACKGROUND));
    EXPECT_STREQ(be->name, "Background");
    const LayerBackgroundRecord& b = *be->background;
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(b.foreground);
    EXPECT_EQ(b.spriteIndex, 7);
    EXPECT_TRUE(b.htiled);
    EXPECT_FALSE(b.vtiled);
    EXPECT_TRUE(b.stretch);
    EXPECT_EQ(b.blend, 0x112233);
    EXPECT_FLOAT_EQ(b.alpha, 128.0f / 255.0f);
    EXPECT_EQ(b.xScale, 1.0f);
    EXPECT_EQ(b.imageIndex, 2.0f);
    EXPECT_EQ(b.imageSpeed, 0.5f);
    EXPECT_EQ(b.speedType, 1);

    // Instance elements are unbound and each went to the head.
    const CLayer* inst = Layer_FindByID(room, 6);
    ASSERT_EQ(inst->elements.count, 2);
    const auto* first = static_cast<const CLayerInstanceElement*>(inst->elements.first);
    EXPECT_EQ(first->instanceId, I2);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(first->next)->instanceId, I1);
    EXPECT_EQ(first->instance, nullptr);
    EXPECT_EQ(first->bound, 0);

    // Tiles t1..t3 take ids n..n+2, sprites n+3, n+4, the sequence n+5; each
    // went ahead of the earlier ones, so t1 is drawn last.
    const CLayer* assets = Layer_FindByID(room, 7);
    EXPECT_FALSE(assets->visible);
    const std::vector<int32_t> ids = ElementIds(assets);
    ASSERT_EQ(ids.size(), 6u);
    const int32_t n = ids[5];
    EXPECT_EQ(ids, (std::vector<int32_t>{n + 5, n + 4, n + 3, n + 2, n + 1, n}));
    const auto* q1 = static_cast<const CLayerSequenceElement*>(assets->elements.first);
    EXPECT_EQ(q1->kind, uint32_t(LAYER_ELEMENT_SEQUENCE));
    EXPECT_STREQ(q1->name, "q1");
    EXPECT_EQ(q1->sequenceIndex, 1);
    EXPECT_EQ(q1->speedScale, 2.0f);
    EXPECT_EQ(q1->headPosition, 12.0f);
    const auto* s1 = static_cast<const CLayerSpriteElement*>(q1->next->next);
    EXPECT_STREQ(s1->name, "s1");
    EXPECT_EQ(s1->spriteIndex, 4);
    EXPECT_EQ(s1->x, 10.0f);
    EXPECT_EQ(s1->y, 20.0f);
    EXPECT_EQ(s1->xScale, 2.0f);
    EXPECT_EQ(s1->blend, 0xFFFFFFu);
    EXPECT_EQ(s1->alpha, 0.0f);
    EXPECT_EQ(s1->imageSpeed, 0.25f);
    EXPECT_EQ(s1->speedType, 1);
    EXPECT_EQ(s1->imageIndex, 3.0f);
    EXPECT_EQ(s1->sequencePosition, 3.0f);
    EXPECT_EQ(s1->angle, 90.0f);
    const auto* t1 = static_cast<const CLayerTileElement*>(assets->elements.last);
    EXPECT_EQ(t1->kind, uint32_t(LAYER_ELEMENT_TILE));
    EXPECT_TRUE(t1->visible);
    EXPECT_EQ(t1->x, 1.0f);
    EXPECT_EQ(t1->spriteIndex, 2);
    EXPECT_EQ(t1->sourceLeft, 16);
    EXPECT_EQ(t1->sourceTop, 32);
    EXPECT_EQ(t1->width, 8);
    EXPECT_EQ(t1->height, 9);
    EXPECT_EQ(t1->blend, 0xFFu);
    EXPECT_EQ(t1->alpha, 1.0f);
    EXPECT_EQ(t1->name, nullptr);

    // The tilemap uses the file's words in place.
    const CLayer* tiles = Layer_FindByID(room, 12);
    ASSERT_EQ(tiles->elements.count, 1);
    const auto* map = static_cast<const CLayerTilemapElement*>(tiles->elements.first);
    ASSERT_EQ(map->kind, uint32_t(LAYER_ELEMENT_TILEMAP));
    EXPECT_STREQ(map->name, "Tiles");
    EXPECT_EQ(map->tileSet, 3);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    EXPECT_EQ(map->mask, TILE_DEFAULT_MASK);
    EXPECT_TRUE(InFile(map->cells));
    EXPECT_FALSE(map->ownsCells);
    EXPECT_EQ(std::vector<uint32_t>(map->cells, map->cells + 6), std::vector<uint32_t>(std::begin(kCells), std::end(kCells)));

    // A type outside 1..4 gives a layer without elements.
    const CLayer* odd = Layer_FindByID(room, 9);
    EXPECT_EQ(odd->depth, 50);
    EXPECT_EQ(odd->elements.count, 0);
}

TEST_F(LayerRecordsTest, TheGlobalAndTilemapMasksApplyToTheDrawnCells)
{
    ASSERT_TRUE(Load(Bytes()));
    auto* map = static_cast<CLayerTilemapElement*>(Layer_FindByID(Room_Get(0), 12)->elements.first);
    struct Case {
        const char* name;
        uint32_t global;
        uint32_t own;
        std::vector<uint32_t> drawn; // row by row
    };
    const Case cases[] = {
        {"defaults clear bit 31", 0x7FFFFFFF, 0x7FFFFFFF, {1, 2 | TILE_MIRROR, 0, 3, 5, 6}},
        {"global mask hides index bit 0", 0x7FFFFFFE, 0x7FFFFFFF, {0, 2 | TILE_MIRROR, 0, 2, 4, 6}},
        {"own mask drops the flags", 0x7FFFFFFF, TILE_INDEX_MASK, {1, 2, 0, 3, 5, 6}},
        {"both", 0xFFFFFFFF ^ 4, 0xFFFFFFFF ^ 2, {1, TILE_MIRROR, 0, 0x80000001, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_GlobalTileMask = c.global;
        map->mask = c.own;
        std::vector<uint32_t> drawn;
        for (int32_t cy = 0; cy < 2; ++cy) {
            for (int32_t cx = 0; cx < 3; ++cx) drawn.push_back(Tilemap_DrawnCell(map, cx, cy));
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(Tilemap_DrawnCell(map, 3, 0), 0u);
    }
    map->mask = TILE_DEFAULT_MASK;
}

TEST_F(LayerRecordsTest, DamagedLayerDataIsRefusedWithoutReadingOutsideTheFile)
{
    using Patch = void (*)(std::vector<uint8_t>& b, const RoomLayout& l);
    struct Case {
        const char* name;
        Patch patch;
    };
    const Case cases[] = {
        {"layer list offset past the end", [](auto& b, const auto& l) { PutU32(b, l.record + 88, uint32_t(b.size() + 8)); }},
        {"layer count too large", [](auto& b, const auto& l) { PutU32(b, l.list, 0x7FFFFFFF); }},
        {"layer record offset past the end", [](auto& b, const auto& l) { PutU32(b, l.list + 4, uint32_t(b.size() + 100)); }},
        {"layer record offset 0", [](auto& b, const auto& l) { PutU32(b, l.list + 8, 0); }},
        {"layer name offset past the end", [](auto& b, const auto& l) { PutU32(b, l.layers[0], uint32_t(b.size() + 5)); }},
        {"layer record cut by the end of the file", [](auto& b, const auto& l) { PutU32(b, l.list + 4, uint32_t(b.size() - 8)); }},
        {"instance count too large", [](auto& b, const auto& l) { PutU32(b, LayerOfType(b, l, 2) + 0x24, 0x40000000); }},
        {"tilemap cells past the end", [](auto& b, const auto& l) {
             PutU32(b, LayerOfType(b, l, 4) + 0x28, 0x10000);
             PutU32(b, LayerOfType(b, l, 4) + 0x2C, 0x10000);
         }},
        {"tilemap size overflowing 32 bits", [](auto& b, const auto& l) {
             PutU32(b, LayerOfType(b, l, 4) + 0x28, 0x7FFFFFFF);
             PutU32(b, LayerOfType(b, l, 4) + 0x2C, 0x7FFFFFFF);
         }},
        {"negative tilemap width", [](auto& b, const auto& l) { PutU32(b, LayerOfType(b, l, 4) + 0x28, 0xFFFFFFFF); }},
        {"sprite list offset past the end", [](auto& b, const auto& l) { PutU32(b, LayerOfType(b, l, 3) + 0x28, 0xFFFFFFF0); }},
        {"tile list count too large", [](auto& b, const auto& l) {
             PutU32(b, U32At(b, LayerOfType(b, l, 3) + 0x24), 0x20000000);
         }},
        {"sprite record offset past the end", [](auto& b, const auto& l) {
             PutU32(b, U32At(b, LayerOfType(b, l, 3) + 0x28) + 4, uint32_t(b.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Bytes();
        const RoomLayout layout = FindLayout(bytes);
        ASSERT_EQ(layout.layers.size(), 5u);
        c.patch(bytes, layout);
        Reload();
        std::string log;
        EXPECT_FALSE(Load(bytes, &log)) << log;
    }
    Reload();
}

TEST_F(LayerRecordsTest, RunningCopiesKeepIdsBindInstancesAndOwnTheirCells)
{
    ASSERT_TRUE(Load(Bytes()));
    const CRoom* tpl = Room_Get(0);
    Run_StartGame();
    ASSERT_NE(g_RunRoom, nullptr);
    ASSERT_NE(g_RunRoom, tpl);
    EXPECT_EQ(LayerNames(g_RunRoom), LayerNames(tpl));
    for (const CLayer *a = Room_FirstLayer(tpl), *b = Room_FirstLayer(g_RunRoom); a && b; a = a->next, b = b->next) {
        EXPECT_EQ(a->id, b->id);
        EXPECT_EQ(ElementIds(a), ElementIds(b));
        EXPECT_EQ(a->name, b->name); // texts of the data file are shared
    }
    // Room start bound the stored instance elements to the instances.
    for (int32_t id : {I1, I2}) {
        CInstance* instance = Instance_FindById(id);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->instanceFlags & INSTFLAG_ON_LAYER);
        EXPECT_EQ(instance->layerId, 6);
        EXPECT_EQ(instance->depth, 0.0f);
    }
    const CLayer* inst = Layer_FindByID(g_RunRoom, 6);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(inst->elements.first)->instance, Instance_FindById(I2));
    EXPECT_EQ(inst->elements.first->bound, 1);

    auto* map = static_cast<CLayerTilemapElement*>(Layer_FindByID(g_RunRoom, 12)->elements.first);
    EXPECT_TRUE(map->ownsCells);
    EXPECT_FALSE(InFile(map->cells));
    ASSERT_TRUE(Tilemap_SetCell(map, 2, 1, 77));

    // Persistent: the running room keeps its layers and instances across a
    // switch away and back; the template's cells are untouched.
    SwitchRoom(1);
    EXPECT_EQ(Instance_FindById(I1), nullptr);
    SwitchRoom(0);
    map = static_cast<CLayerTilemapElement*>(Layer_FindByID(g_RunRoom, 12)->elements.first);
    uint32_t word = 0;
    ASSERT_TRUE(Tilemap_GetCell(map, 2, 1, &word));
    EXPECT_EQ(word, 77u);
    const auto* tplMap = static_cast<const CLayerTilemapElement*>(Layer_FindByID(tpl, 12)->elements.first);
    EXPECT_EQ(tplMap->cells[5], 6u);
    CInstance* back = Instance_FindById(I1);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->instanceFlags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(back->layerId, 6);
    EXPECT_EQ(Layer_FindByID(g_RunRoom, 6)->elements.count, 2);

    // Copying twice gives the same ids both times; Reset frees the layers.
    CRoom copy;
    for (int32_t pass = 0; pass < 2; ++pass) {
        copy.CopyFrom(*tpl, false, false);
        EXPECT_EQ(ElementIds(Layer_FindByID(&copy, 7)), ElementIds(Layer_FindByID(tpl, 7)));
        EXPECT_EQ(Room_GetLayers(&copy)->count, 5);
    }
    copy.Reset();
    EXPECT_EQ(Room_GetLayers(&copy), nullptr);
}

TEST_F(LayerRecordsTest, SavedLayerRecordRoundTrips)
{
    ASSERT_TRUE(Load(Bytes()));
    CRoom from;
    CLayer* layer = Layer_New(&from, 42, "Saved");
    layer->xOffset = 1.5f;
    layer->vSpeed = 2.0f;
    layer->visible = false;
    layer->shader = 3;
    RValue method;
    Method_CreateNative(&method, NoRoutine);
    Layer_SetBeginScript(layer, method);
    EXPECT_NE(layer->proxy, nullptr);
    Layer_SetEndScript(layer, RValue(4));

    auto* bg = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    bg->background->spriteIndex = 9;
    bg->background->alpha = 0.5f;
    Layer_AddElement(&from, layer, bg, false);
    CLayerTilemapElement* map = Tilemap_New(2, 16.0f, 8.0f, 2, 2);
    map->cells[3] = 0x10000005;
    map->mask = 0xFF;
    Layer_SetElementName(map, "map", false);
    Layer_AddElement(&from, layer, map, false);
    auto* sprite = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    sprite->spriteIndex = 6;
    sprite->imageIndex = 3.0f;
    sprite->x = -4.0f;
    Layer_AddElement(&from, layer, sprite, false);
    auto* tile = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
    tile->visible = true;
    tile->sourceTop = 12;
    tile->blend = 0x123456;
    Layer_AddElement(&from, layer, tile, false);

    TypedBuffer buffer;
    Layer_WriteSaved(layer, &buffer);
    CRoom to;
    Layer_ReadSaved(&to, &buffer);
    EXPECT_EQ(buffer.next, buffer.items.size());

    const CLayer* read = Layer_FindByID(&to, layer->id);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, "Saved");
    EXPECT_EQ(read->depth, 42);
    EXPECT_EQ(read->xOffset, 1.5f);
    EXPECT_EQ(read->vSpeed, 2.0f);
    EXPECT_FALSE(read->visible);
    EXPECT_EQ(read->shader, 3);
    EXPECT_EQ(read->beginScript.val, -1.0); // a method is saved as -1
    EXPECT_EQ(read->endScript.val, 4.0);
    EXPECT_EQ(read->elements.count, 4);
    for (const CLayerElement* e = read->elements.first; e; e = e->next) {
        switch (e->kind) {
        case LAYER_ELEMENT_BACKGROUND:
            EXPECT_EQ(static_cast<const CLayerBackgroundElement*>(e)->background->spriteIndex, 9);
            EXPECT_EQ(static_cast<const CLayerBackgroundElement*>(e)->background->alpha, 0.5f);
            break;
        case LAYER_ELEMENT_TILEMAP: {
            const auto* m = static_cast<const CLayerTilemapElement*>(e);
            EXPECT_STREQ(m->name, "map");
            EXPECT_EQ(m->x, 16.0f);
            EXPECT_EQ(m->width, 2);
            EXPECT_EQ(m->cells[3], 0x10000005u);
            EXPECT_EQ(m->mask, 0xFFu);
            break;
        }
        case LAYER_ELEMENT_SPRITE:
            EXPECT_EQ(static_cast<const CLayerSpriteElement*>(e)->spriteIndex, 6);
            EXPECT_EQ(static_cast<const CLayerSpriteElement*>(e)->x, -4.0f);
            EXPECT_EQ(static_cast<const CLayerSpriteElement*>(e)->imageIndex, 0.0f); // not saved
            break;
        case LAYER_ELEMENT_TILE:
            EXPECT_TRUE(static_cast<const CLayerTileElement*>(e)->visible);
            EXPECT_EQ(static_cast<const CLayerTileElement*>(e)->sourceTop, 12);
            EXPECT_EQ(static_cast<const CLayerTileElement*>(e)->blend, 0x123456u);
            break;
        default: ADD_FAILURE() << "kind " << e->kind;
        }
    }
    from.Reset();
    to.Reset();
}

} // namespace
} // namespace room_test
