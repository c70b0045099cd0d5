#include <gtest/gtest.h>

#include <vector>

#include "engine/world/instance.h"
#include "engine/world/instance_test_support.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/collision_tree.h"

namespace {

CSprite Box(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t originX, int32_t originY)
{
    CSprite sprite;
    sprite.frameCount = 1;
    sprite.bboxLeft = left;
    sprite.bboxTop = top;
    sprite.bboxRight = right;
    sprite.bboxBottom = bottom;
    sprite.originX = originX;
    sprite.originY = originY;
    return sprite;
}

// The collision tree's entries that overlap box.
std::vector<CInstance*> TreeHits(const BoundingBox& box)
{
    std::vector<CInstance*> hits;
    const CollisionRTree* tree = Collision_GetTree();
    if (!tree) return hits;
    tree->Search(Collision_Normalise(box),
                 [](CInstance* instance, void* context) {
                     static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
                     return true;
                 },
                 &hits);
    return hits;
}

struct BoxCase {
    const char* name;
    int32_t sprite;
    float x, y, xscale, yscale, angle;
    BoundingBox expected;
};

TEST_F(InstanceTest, BoundingBoxFromSpriteOriginScaleAndAngle)
{
    AddSprite(1, Box(0, 0, 31, 31, 16, 16));
    AddSprite(2, Box(0, 0, 9, 9, 0, 0));
    AddSprite(3, Box(0, 0, 63, 15, 0, 0));
    AddSprite(4, Box(0, 0, 9, 9, 5, 5));
    AddObject(0, CObjectDef{});
    const BoxCase cases[] = {
        {"origin", 1, 100, 100, 1, 1, 0, {84, 84, 115, 115}},
        {"mirrored", 1, 100, 100, -1, 1, 0, {84, 84, 115, 115}},
        {"flipped", 1, 100, 100, 1, -1, 0, {84, 84, 115, 115}},
        {"double width", 1, 100, 100, 2, 1, 0, {68, 84, 131, 115}},
        {"half height", 1, 100, 100, 1, 0.5f, 0, {84, 92, 115, 107}},
        // nearest() breaks ties to even.
        {"tie down", 2, 0.5f, 2.5f, 1, 1, 0, {0, 2, 9, 11}},
        {"tie up", 2, 1.5f, -0.5f, 1, 1, 0, {2, 0, 11, 9}},
        {"quarter turn", 3, 100, 100, 1, 1, 90, {100, 36, 115, 99}},
        {"eighth turn", 4, 0, 0, 1, 1, 45, {-7, -7, 6, 6}},
        {"half turn", 4, 10, 10, 1, 1, 180, {5, 5, 14, 14}},
    };
    for (const BoxCase& c : cases) {
        CInstance* i = New(c.x, c.y, 0);
        i->SetSpriteIndex(c.sprite);
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        i->ComputeBoundingBox(false);
        EXPECT_EQ(i->bbox.left, c.expected.left) << c.name;
        EXPECT_EQ(i->bbox.top, c.expected.top) << c.name;
        EXPECT_EQ(i->bbox.right, c.expected.right) << c.name;
        EXPECT_EQ(i->bbox.bottom, c.expected.bottom) << c.name;
        EXPECT_FALSE(i->instanceFlags & INSTFLAG_BBOX_DIRTY) << c.name;
    }
}

TEST_F(InstanceTest, BoundingBoxUsesTheMaskBeforeTheSprite)
{
    AddSprite(1, Box(0, 0, 31, 31, 0, 0));
    CSprite mask = Box(4, 4, 7, 7, 0, 0);
    mask.collisionKind = SPRITE_COLLISION_PRECISE;
    AddSprite(2, mask);
    AddObject(0, CObjectDef{});
    CInstance* i = New(10, 20, 0);
    i->SetSpriteIndex(1);
    i->SetMaskIndex(2);
    i->ComputeBoundingBox(false);
    EXPECT_EQ(i->bbox.left, 14);
    EXPECT_EQ(i->bbox.top, 24);
    EXPECT_EQ(i->bbox.right, 17);
    EXPECT_EQ(i->bbox.bottom, 27);
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_PRECISE);

    // A mask index that names no sprite does not fall back to the sprite.
    i->SetMaskIndex(40);
    i->ComputeBoundingBox(false);
    EXPECT_EQ(i->bbox.left, 10);
    EXPECT_EQ(i->bbox.right, 10);
    EXPECT_FALSE(i->instanceFlags & INSTFLAG_PRECISE);
}

TEST_F(InstanceTest, BoundingBoxWithoutSpriteIsTheTruncatedPosition)
{
    AddObject(0, CObjectDef{});
    const float positions[][2] = {{10.7f, -3.7f}, {0, 0}, {-0.5f, 99.99f}};
    for (const auto& p : positions) {
        CInstance* i = New(p[0], p[1], 0);
        i->instanceFlags |= INSTFLAG_PRECISE;
        i->ComputeBoundingBox(false);
        const int32_t x = int32_t(p[0]);
        const int32_t y = int32_t(p[1]);
        EXPECT_EQ(i->bbox.left, x);
        EXPECT_EQ(i->bbox.right, x);
        EXPECT_EQ(i->bbox.top, y);
        EXPECT_EQ(i->bbox.bottom, y);
        EXPECT_FALSE(i->instanceFlags & INSTFLAG_PRECISE);
    }
}

TEST_F(InstanceTest, BoundingBoxUpdateMovesTheTreeEntryFromThePreviousBox)
{
    AddSprite(1, Box(0, 0, 9, 9, 0, 0));
    CObjectDef def;
    def.flags = OBJDEF_SOLID | OBJDEF_FRESH; // the tree keeps its instances
    AddObject(0, def);
    CInstance* i = New(0, 0, 0);
    i->SetSpriteIndex(1);
    i->ComputeBoundingBox(true);
    ASSERT_EQ(TreeHits({0, 0, 9, 9}), std::vector<CInstance*>{i});
    RecordProfiler();
    i->ComputeBoundingBox(false);
    i->SetPosition(20, 30);
    EXPECT_EQ(TreeHits({0, 0, 9, 9}), std::vector<CInstance*>{i}) << "no tree update without updateTree";
    i->ComputeBoundingBox(true);
    EXPECT_TRUE(TreeHits({0, 0, 9, 9}).empty()) << "the entry left the previous box";
    EXPECT_EQ(TreeHits({20, 30, 29, 39}), std::vector<CInstance*>{i});
    EXPECT_EQ(i->bbox.left, 20);
    EXPECT_EQ(i->bbox.bottom, 39);
    EXPECT_EQ(Calls().profiler, (std::vector<int32_t>{6, 2, -1, 6, 2, -1}));
}

} // namespace
