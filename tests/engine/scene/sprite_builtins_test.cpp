// The sprite built-ins and draw_path through the graphics group as the
// engine registers it: missing sprites and paths, the refusal texts of
// vector and skeleton sprites, the subimage rule (floor of self's image
// index; draw_sprite_pos passes a negative subimage on) seen in the frame
// whose texture coordinates reach the batch, and tiled drawing without a
// room. The batch has no device; view culling is off.
#include "engine/scene/sprite_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/run/engine_modules.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/graphics/batch_queue.h"

namespace {

using object_cleanup::Real;

// The raised message, "" when none.
std::string Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    int32_t index = -1;
    if (!Function_FindByName(name, &index)) Graphics_RegisterGroup();
    EXPECT_TRUE(Function_FindByName(name, &index)) << name;
    if (index < 0) return "<not registered>";
    RValue result;
    try {
        g_FunctionTable.entries[index].routine(&result, self, nullptr, int32_t(args.size()), args.data());
    } catch (const QXDKLException& e) {
        return object_cleanup::RaisedMessage(e);
    }
    return "";
}

class SpriteBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Batch_SetDevice(nullptr);
        GrowBatchStaging();
        g_SurfaceState.viewCulling = false;
        page = Texture_AddBlank(64, 8, false);
        for (int16_t k = 0; k < 4; ++k) entries[k] = {int16_t(8 * k), 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
        Sprite_ResetTable(3);
        for (int32_t kind = 0; kind < 3; ++kind) {
            auto sprite = std::make_unique<CSprite>();
            sprite->width = sprite->height = 8;
            sprite->frameCount = 4;
            sprite->spriteKind = kind; // 0 bitmap, 1 vector, 2 skeleton
            for (TPageEntry& entry : entries) sprite->frameEntries.push_back(&entry);
            Sprite_Put(kind, std::move(sprite), kind == 0 ? "sBitmap" : kind == 1 ? "sVector" : "sSkeleton");
        }
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        Sprite_FreeAll();
        Texture_FreeSlot(page);
        g_SurfaceState.viewCulling = true;
    }

    // The left texture coordinate of the last quad queued: the frame drawn.
    int32_t FrameDrawn()
    {
        const auto queued = QueuedVertices<VertexTextured>(PR_TRIANGLELIST, Texture_GetRecord(page), VF_TEXTURED);
        if (queued.size() < 6) return -1;
        const float u = std::min({queued[0].u, queued[1].u, queued[2].u});
        GR_Batch_Flush();
        return int32_t(u * 64.0f / 8.0f + 0.5f);
    }

    int32_t page = -1;
    TPageEntry entries[4];
};

TEST_F(SpriteBuiltinsTest, MissingSpritesAndPathsRaiseTheirTexts)
{
    EXPECT_EQ(Call("draw_sprite", {Real(9), Real(0), Real(0), Real(0)}), "Trying to draw non-existing sprite.");
    EXPECT_EQ(Call("draw_sprite_pos", {Real(9), Real(0), Real(0), Real(0), Real(1), Real(0), Real(1), Real(1),
                                       Real(0), Real(1), Real(1)}),
              "Trying to draw non-existing sprite.");
    EXPECT_EQ(Call("draw_self", {}), "Trying to draw non-existing sprite.");
    EXPECT_EQ(Call("draw_path", {Real(40), Real(0), Real(0), Real(0)}), "Trying to drawn non-existing path.");
    EXPECT_EQ(GR_Batch_Queued(), 0);
}

TEST_F(SpriteBuiltinsTest, VectorAndSkeletonSpritesAreRefusedByName)
{
    struct Case {
        const char* name;
        int32_t argc;
    };
    const Case cases[] = {{"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16},
                          {"draw_sprite_pos", 11}};
    for (const Case& c : cases) {
        for (int32_t kind = 1; kind <= 2; ++kind) {
            std::vector<RValue> args(size_t(c.argc), Real(1));
            args[0] = Real(kind);
            const std::string expected =
                std::string(c.name) + (kind == 1 ? ": not supported for vector sprites"
                                                 : ": not supported for skeleton based sprites");
            EXPECT_EQ(Call(c.name, args), expected);
        }
    }
    EXPECT_EQ(GR_Batch_Queued(), 0) << "nothing is drawn";
}

TEST_F(SpriteBuiltinsTest, ANegativeSubimageIsTheFlooredImageIndexExceptForDrawSpritePos)
{
    CInstance instance(0, 0, 100001, -1, false);
    instance.imageIndex = 2.7f;
    EXPECT_EQ(Call("draw_sprite", {Real(0), Real(-1), Real(0), Real(0)}, &instance), "");
    EXPECT_EQ(FrameDrawn(), 2);
    EXPECT_EQ(Call("draw_sprite_ext", {Real(0), Real(-1), Real(0), Real(0), Real(1), Real(1), Real(0),
                                       Real(0xFFFFFF), Real(1)},
                   &instance),
              "");
    EXPECT_EQ(FrameDrawn(), 2);
    EXPECT_EQ(Call("draw_sprite", {Real(0), Real(1), Real(0), Real(0)}, &instance), "");
    EXPECT_EQ(FrameDrawn(), 1);
    // Passed on as -1: the drawer wraps it to the last frame.
    EXPECT_EQ(Call("draw_sprite_pos", {Real(0), Real(-1), Real(0), Real(0), Real(8), Real(0), Real(8), Real(8),
                                       Real(0), Real(8), Real(1)},
                   &instance),
              "");
    EXPECT_EQ(FrameDrawn(), 3);
    instance.spriteIndex = 0;
    EXPECT_EQ(Call("draw_self", {}, &instance), "");
    EXPECT_EQ(FrameDrawn(), 2);
}

TEST_F(SpriteBuiltinsTest, TiledSpritesNeedARunningRoom)
{
    ASSERT_EQ(g_RunRoom, nullptr);
    const int32_t before = GR_Batch_Statistics().requests;
    EXPECT_EQ(Call("draw_sprite_tiled", {Real(0), Real(0), Real(0), Real(0)}), "");
    EXPECT_EQ(Call("draw_sprite_tiled_ext", {Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0xFFFFFF),
                                             Real(1)}),
              "");
    EXPECT_EQ(GR_Batch_Statistics().requests, before);
}

} // namespace
