#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/core/error.h"
#include "engine/world/instance.h"
#include "engine/world/instance_collision.h"
#include "engine/world/instance_test_support.h"
#include "tests/engine/core/object_cleanup.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/skeleton.h"

namespace {

CSprite Box(int32_t width, int32_t height, int32_t originX, int32_t originY, int32_t kind = SPRITE_COLLISION_BOX)
{
    CSprite sprite;
    sprite.width = width;
    sprite.height = height;
    sprite.frameCount = 1;
    sprite.bboxRight = width - 1;
    sprite.bboxBottom = height - 1;
    sprite.originX = originX;
    sprite.originY = originY;
    sprite.collisionKind = kind;
    return sprite;
}

class CollisionTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        AddObject(0, CObjectDef{});
        // 10 x 10, origin at the top left: at (10, 20) the box is
        // [10, 19] x [20, 29].
        AddSprite(1, Box(10, 10, 0, 0));
    }

    CInstance* At(float x, float y, int32_t sprite = 1)
    {
        CInstance* i = New(x, y, 0);
        i->SetSpriteIndex(sprite);
        return i;
    }
};

struct ShapeCase {
    const char* name;
    float x1, y1, x2, y2;
    bool expected;
};

TEST_F(CollisionTest, PointUsesTheInclusiveBoxEdges)
{
    CInstance* i = At(10, 20);
    const ShapeCase cases[] = {
        {"top left corner", 10, 20, 0, 0, true},
        {"right edge", 19, 25, 0, 0, true},
        {"just before right + 1", 19.99f, 29.99f, 0, 0, true},
        {"right + 1", 20, 25, 0, 0, false},
        {"bottom + 1", 15, 30, 0, 0, false},
        {"left of the box", 9.99f, 25, 0, 0, false},
        {"above the box", 15, 19.99f, 0, 0, false},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(i->CollisionPoint(c.x1, c.y1, false), c.expected) << c.name;
        EXPECT_EQ(i->CollisionPoint(c.x1, c.y1, true), c.expected) << c.name << " (precise, box sprite)";
    }
    EXPECT_EQ(i->bbox.left, 10);
    EXPECT_EQ(i->bbox.bottom, 29);
}

TEST_F(CollisionTest, NoMaskNoFramesOrMarkedNeverCollides)
{
    CSprite empty = Box(10, 10, 0, 0);
    empty.frameCount = 0;
    AddSprite(2, empty);
    CInstance* noFrames = At(10, 20, 2);
    CInstance* noSprite = At(10, 20, -1);
    CInstance* marked = At(10, 20);
    marked->instanceFlags |= INSTFLAG_DESTROYED;
    for (CInstance* i : {noFrames, noSprite, marked}) {
        EXPECT_FALSE(i->CollisionPoint(10, 20, false));
        EXPECT_FALSE(i->CollisionRectangle(0, 0, 100, 100, false));
        EXPECT_FALSE(i->CollisionEllipse(0, 0, 100, 100, false));
        EXPECT_FALSE(i->CollisionLine(0, 25, 100, 25, false));
    }
    // Without a sprite the box is the truncated position: the box test
    // passes, the missing mask fails it.
    EXPECT_EQ(noSprite->bbox.left, 10);
    EXPECT_EQ(noSprite->bbox.right, 10);
    CInstance* other = At(10, 20);
    EXPECT_FALSE(other->Collision(marked, false, true));
    EXPECT_FALSE(other->Collision(noFrames, false, true));
    EXPECT_FALSE(other->Collision(other, false, true));
    EXPECT_FALSE(other->Collision(nullptr, false, true));
}

TEST_F(CollisionTest, RectangleOverlapsTheInclusiveBox)
{
    CInstance* i = At(10, 20);
    const ShapeCase cases[] = {
        {"starts at right + 1", 20, 20, 30, 30, false},
        {"starts inside the last column", 19.5f, 20, 30, 30, true},
        {"ends before left", 0, 0, 9.99f, 25, false},
        {"touches the top left pixel", 0, 0, 10, 20, true},
        {"corners in either order", 30, 30, 15, 25, true},
        {"below", 10, 30, 19, 40, false},
        {"encloses the box", 0, 0, 100, 100, true},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(i->CollisionRectangle(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
    }
}

TEST_F(CollisionTest, EllipseTestsCentreRangesAndBoxCorners)
{
    CInstance* i = At(10, 20); // box [10, 19] x [20, 29]
    const ShapeCase cases[] = {
        // Bounding rectangles overlap, but the arc passes outside the
        // corner (10, 20): (4/6)^2 + (9/11)^2 > 1.
        {"arc misses the corner", 0, 0, 12, 22, false},
        // (3/7)^2 + (7/13)^2 <= 1.
        {"corner inside the ellipse", 0, 0, 14, 26, true},
        {"centre x within the box", 12, 0, 16, 21, true},
        {"centre y within the box", 0, 22, 11, 26, true},
        {"rectangles apart", 0, 0, 9, 19, false},
        // Rounded x1 == x2 (20 and 20): tested as the rectangle, which
        // meets the box, although the centre and corners test would not.
        {"zero rounded width is a rectangle", 19.6f, 0, 19.9f, 29.5f, true},
        {"zero rounded height is a rectangle", 0, 29.6f, 10.2f, 29.9f, true},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(i->CollisionEllipse(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
    }
}

TEST_F(CollisionTest, LineIsRejectedOrClippedAgainstTheBox)
{
    CInstance* i = At(10, 20); // box [10, 19] x [20, 29]
    const ShapeCase cases[] = {
        {"both ends left, steep", 0, -1000, 9.9f, 1000, false},
        {"both ends left, level", 0, 25, 9.5f, 25, false},
        {"starts at right + 1", 20, 25, 30, 25, false},
        {"starts in the last column", 19.9f, 25, 30, 25, true},
        {"passes above", 0, 0, 30, 19.9f, false},
        {"crosses", 0, 25, 30, 25, true},
        {"crosses, ends reversed", 30, 25, 0, 25, true},
        // Clipped at x = 10 the start lies at y = 35.9, the end at 36:
        // both at or below bottom + 1.
        {"clipped below the box", 4, 29.5f, 10, 36, false},
        {"clipped into the box", 0, 45, 15, 29.5f, true},
        {"vertical through", 15, 0, 15, 100, true},
        // A NaN end meets nothing, though the other coordinates cross the box.
        {"NaN start x", std::numeric_limits<float>::quiet_NaN(), 25, 30, 25, false},
        {"NaN end x", 0, 25, std::numeric_limits<float>::quiet_NaN(), 25, false},
        {"NaN start y", 0, std::numeric_limits<float>::quiet_NaN(), 30, 25, false},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(i->CollisionLine(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
    }
}

struct PairCase {
    const char* name;
    float x, y, xscale;
    bool expected;
};

TEST_F(CollisionTest, InstancesCollideWhenTheirBoxesOverlap)
{
    CInstance* a = At(10, 20); // box [10, 19] x [20, 29]
    const PairCase cases[] = {
        {"left edge on right + 1", 20, 20, 1, false},
        {"one column shared", 19, 20, 1, true},
        {"ends left of the box", 0, 20, 1, false},
        {"ends on the left column", 1, 20, 1, true},
        {"below", 10, 30, 1, false},
        {"one row shared", 10, 29, 1, true},
        {"double width reaches in", 0, 20, 2, true},
        // Mirrored about its origin: [0, 9], then [1, 10].
        {"mirrored, ends before", 10, 20, -1, false},
        {"mirrored, one column shared", 11, 20, -1, true},
    };
    for (const PairCase& c : cases) {
        CInstance* b = At(c.x, c.y);
        b->SetImageXScale(c.xscale);
        EXPECT_EQ(a->Collision(b, false, true), c.expected) << c.name;
        EXPECT_EQ(b->Collision(a, false, true), c.expected) << c.name << " (reversed)";
        b->instanceFlags |= INSTFLAG_DESTROYED;
    }
}

TEST_F(CollisionTest, CollisionRefreshesBoxesOnlyWhenAsked)
{
    CInstance* a = At(10, 20);
    CInstance* b = At(15, 25);
    EXPECT_TRUE(a->Collision(b, false, true));
    b->SetPosition(100, 100);
    EXPECT_TRUE(b->instanceFlags & INSTFLAG_BBOX_DIRTY);
    EXPECT_TRUE(a->Collision(b, false, false)) << "stale box";
    EXPECT_FALSE(a->Collision(b, false, true));
    EXPECT_FALSE(b->instanceFlags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(CollisionTest, CollisionIsAProfilerSpan)
{
    RecordProfiler();
    CInstance* a = At(10, 20);
    CInstance* b = At(15, 25);
    a->ComputeBoundingBox(false);
    b->ComputeBoundingBox(false);
    Calls().profiler.clear();
    EXPECT_TRUE(a->Collision(b, false, false));
    EXPECT_FALSE(a->Collision(a, false, false));
    EXPECT_EQ(Calls().profiler, (std::vector<int32_t>{6, 1, -1, 6, 1, -1}));
}

// 10 x 10 squares turned 45 degrees about their centres: their boxes are
// about 15 pixels wide, the quads' edges face the diagonals.
TEST_F(CollisionTest, RotatedRectanglesCollideByTheirQuads)
{
    AddSprite(2, Box(10, 10, 5, 5, SPRITE_COLLISION_ROTATED_RECT));
    AddSprite(3, Box(10, 10, 5, 5, SPRITE_COLLISION_BOX));
    struct Case {
        const char* name;
        int32_t sprite;
        float dx;
        bool expected;
    };
    const Case cases[] = {
        // Apart by 14.1 along an edge normal; the quads are 10 across.
        {"boxes overlap, quads apart", 2, 10, false},
        {"plain boxes overlap", 3, 10, true},
        {"quads overlap", 2, 6, true},
    };
    for (const Case& c : cases) {
        CInstance* a = At(50, 50, c.sprite);
        CInstance* b = At(50 + c.dx, 50 + c.dx, c.sprite);
        a->SetImageAngle(45);
        b->SetImageAngle(45);
        a->ComputeBoundingBox(false);
        b->ComputeBoundingBox(false);
        ASSERT_GE(a->bbox.right, b->bbox.left) << c.name;
        EXPECT_EQ(a->Collision(b, false, false), c.expected) << c.name;
        a->instanceFlags |= INSTFLAG_DESTROYED;
        b->instanceFlags |= INSTFLAG_DESTROYED;
    }

    // Points: the diamond's box corner is outside the diamond.
    CInstance* d = At(50, 50, 2);
    d->SetImageAngle(45);
    EXPECT_TRUE(d->CollisionPoint(49.5f, 49.5f, false));
    d->ComputeBoundingBox(false);
    EXPECT_FALSE(d->CollisionPoint(float(d->bbox.left), float(d->bbox.top), false));
    EXPECT_FALSE(d->CollisionRectangle(float(d->bbox.left), float(d->bbox.top), float(d->bbox.left) + 1,
                                       float(d->bbox.top) + 1, false));
    EXPECT_FALSE(d->CollisionEllipse(float(d->bbox.left) - 2, float(d->bbox.top) - 2, float(d->bbox.left) + 2,
                                     float(d->bbox.top) + 2, false));
    EXPECT_TRUE(d->CollisionEllipse(40, 40, 60, 60, false));
    EXPECT_FALSE(d->CollisionLine(float(d->bbox.left), float(d->bbox.top) + 3, float(d->bbox.left) + 3,
                                  float(d->bbox.top), false));
    EXPECT_TRUE(d->CollisionLine(0, 49.5f, 100, 49.5f, false));
}

TEST_F(CollisionTest, QuadsThatOnlyTouchAreSeparated)
{
    const CollisionQuad a{{0, 10, 10, 0}, {0, 0, 10, 10}};
    const CollisionQuad touching{{10, 20, 20, 10}, {0, 0, 10, 10}};
    const CollisionQuad cornerOnly{{10, 20, 20, 10}, {10, 10, 20, 20}};
    const CollisionQuad overlapping{{9.99, 20, 20, 9.99}, {0, 0, 10, 10}};
    const CollisionQuad diamond{{5, 10, 5, 0}, {0, 5, 10, 5}};
    EXPECT_FALSE(Quad_Overlaps(a, touching));
    EXPECT_FALSE(Quad_Overlaps(a, cornerOnly));
    EXPECT_TRUE(Quad_Overlaps(a, overlapping));
    EXPECT_TRUE(Quad_Overlaps(a, diamond));

    EXPECT_TRUE(Quad_ContainsPoint(diamond, 5, 5));
    EXPECT_FALSE(Quad_ContainsPoint(diamond, 2.5, 2.5)) << "on an edge";
    EXPECT_FALSE(Quad_ContainsPoint(diamond, 1, 1));
    EXPECT_FALSE(Quad_MeetsRectangle(diamond, 0, 0, 2.5, 2.5)) << "touches an edge";
    EXPECT_TRUE(Quad_MeetsRectangle(diamond, 0, 0, 3, 3));
    EXPECT_FALSE(Quad_MeetsSegment(diamond, 0, 4.99, 4.99, 0)) << "parallel to an edge, outside";
    EXPECT_FALSE(Quad_MeetsSegment(diamond, 0, 5, 5, 0)) << "along an edge";
    EXPECT_TRUE(Quad_MeetsSegment(diamond, 0, 6, 6, 0));
    EXPECT_TRUE(Quad_MeetsSegment(diamond, 5, 5, 5, 5)) << "a point inside";
    EXPECT_FALSE(Quad_MeetsEllipse(a, 10, 0, 20, 10)) << "circle touching the right edge";
    EXPECT_TRUE(Quad_MeetsEllipse(a, 9, 0, 19, 10));
    // Squeezed into a circle, a wide ellipse reaches a far quad.
    EXPECT_TRUE(Quad_MeetsEllipse(a, 9, 4, 41, 6));
    EXPECT_FALSE(Quad_MeetsEllipse(a, 10, 4, 42, 6));

    // A quad with no area contains nothing.
    const CollisionQuad flat{{0, 0, 0, 0}, {0, 0, 10, 10}};
    EXPECT_FALSE(Quad_ContainsPoint(flat, 0, 5));
}

TEST_F(CollisionTest, GetQuadPlacesTheSpriteBoxLikeTheSprite)
{
    CSprite* sprite = AddSprite(2, Box(10, 4, 2, 1));
    CInstance* i = At(100, 50, 2);
    CollisionQuad q = Instance_GetQuad(*i, *sprite);
    // x from -2 to 8, y from -1 to 3, shifted by -0.5.
    EXPECT_DOUBLE_EQ(q.x[0], 97.5);
    EXPECT_DOUBLE_EQ(q.y[0], 48.5);
    EXPECT_DOUBLE_EQ(q.x[2], 107.5);
    EXPECT_DOUBLE_EQ(q.y[2], 52.5);
    i->SetImageXScale(2);
    i->SetImageAngle(90);
    q = Instance_GetQuad(*i, *sprite);
    // Turned counter-clockwise on screen: the sprite's +x points up.
    EXPECT_NEAR(q.x[1], 98.5, 1e-4);
    EXPECT_NEAR(q.y[1], 49.5 - 16, 1e-4);
}

// A 4 x 2 mask whose only solid pixels are column 2 of row 0 and column 0 of
// row 1, at (10, 0): box [10, 13] x [0, 1].
class PreciseTest : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        CSprite sprite = Box(4, 2, 0, 0, SPRITE_COLLISION_PRECISE);
        sprite.mask = kMask;
        AddSprite(5, sprite);
    }
    static constexpr uint8_t kMask[8] = {0, 0, 1, 0, 1, 0, 0, 0};
};

TEST_F(PreciseTest, PointRoundsTiesToEvenIntoTheMask)
{
    CInstance* i = At(10, 0, 5);
    struct Case {
        const char* name;
        float px, py;
        bool precise, expected;
    };
    const Case cases[] = {
        {"solid pixel", 12, 0, true, true},
        {"empty pixel", 13, 0, true, false},
        {"11.5 rounds to 12", 11.5f, 0, true, true},
        {"12.5 rounds to 12", 12.5f, 0, true, true},
        {"13.5 rounds to 14, outside", 13.5f, 0, true, false},
        {"10.5 rounds to 10, empty", 10.5f, 0.4f, true, false},
        {"row 1 column 0", 10.4f, 1, true, true},
        {"not precise: box only", 13, 0, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(i->CollisionPoint(c.px, c.py, c.precise), c.expected) << c.name;
    }
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_PRECISE);
}

TEST_F(PreciseTest, ShapesReachTheMaskTests)
{
    CInstance* i = At(10, 0, 5);
    EXPECT_FALSE(i->CollisionRectangle(13, 0, 20, 1, true));
    EXPECT_TRUE(i->CollisionRectangle(13, 0, 20, 1, false));
    EXPECT_TRUE(i->CollisionRectangle(12, 0, 20, 0, true));
    EXPECT_FALSE(i->CollisionLine(11, 0, 11, 0.4f, true));
    EXPECT_TRUE(i->CollisionLine(5, 0, 30, 0, true));
    EXPECT_FALSE(i->CollisionEllipse(12.6f, -1, 14.6f, 0.4f, true));
    EXPECT_TRUE(i->CollisionEllipse(11, -1, 13, 1, true));

    // Mirrored, column 0 lies left of the origin: world pixel 9 of row 1.
    CInstance* m = At(10, 0, 5);
    m->SetImageXScale(-1);
    EXPECT_TRUE(m->CollisionPoint(9.2f, 1, true));
    EXPECT_FALSE(m->CollisionPoint(9.2f, 0, true));
}

TEST_F(PreciseTest, InstancesTestMaskAgainstMask)
{
    CInstance* a = At(10, 0, 5);
    // b's solid (12, 0) lands on a's empty (13, 0): the boxes overlap, the
    // masks do not.
    CInstance* b = At(11, 0, 5);
    EXPECT_TRUE(a->Collision(b, false, true));
    EXPECT_FALSE(a->Collision(b, true, true));
    // c's solid pixels are (14, -1) and (12, 0): the second is a's too.
    CInstance* c = At(12, -1, 5);
    EXPECT_TRUE(a->Collision(c, true, true));
    EXPECT_TRUE(c->Collision(a, true, true));

    // One precise side is enough to ask the mask: the box sprite is solid
    // everywhere.
    CInstance* plain = At(13, 0, 1);
    EXPECT_FALSE(a->Collision(plain, true, true));
    EXPECT_FALSE(plain->Collision(a, true, true));
    plain->SetPosition(12, 0);
    EXPECT_TRUE(plain->Collision(a, true, true));
}

TEST_F(CollisionTest, SkeletonBoundsReplaceTheSpriteBox)
{
    CSkeletonData data;
    data.hasBounds = true;
    data.boundsLeft = -20;
    data.boundsTop = -5;
    data.boundsRight = 19;
    data.boundsBottom = 4;
    CSprite skeletonSprite = Box(2, 2, 0, 0);
    skeletonSprite.spriteKind = SPRITE_KIND_SKELETON;
    skeletonSprite.skeletonData = &data;
    AddSprite(7, skeletonSprite);
    CInstance* s = At(100, 100, 7);
    EXPECT_TRUE(s->CollisionPoint(81, 96, false));
    EXPECT_EQ(s->bbox.left, 80);
    EXPECT_EQ(s->bbox.bottom, 104);
    EXPECT_TRUE(s->instanceFlags & INSTFLAG_PRECISE);
    EXPECT_FALSE(s->instanceFlags & INSTFLAG_BBOX_DIRTY);
    EXPECT_FALSE(s->CollisionPoint(79.9f, 100, true));

    // Against a plain instance the skeleton side leads, either way round.
    CInstance* p = At(115, 95);
    EXPECT_TRUE(s->Collision(p, false, true));
    EXPECT_TRUE(p->Collision(s, false, true));
    p->SetPosition(120, 95);
    EXPECT_FALSE(p->Collision(s, true, true));
}

// ---- Physics bodies ----------------------------------------------------------

// What BuildPhysicsFixture made of an instance at 0.5 metres per pixel.
struct BuiltFixture {
    bool built = false;
    CPhysicsFixture fixture;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

using object_cleanup::RaisedMessage;

// The room has a world of the physics module's own, which is not built yet:
// it makes no body, so the fixture is checked where it is built.
class PhysicsBodyTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        m_room.physicsWorld = &m_world;
        AddSprite(1, Box(8, 8, 0, 0));
    }
    void TearDown() override
    {
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        m_room.physicsWorld = nullptr; // the fixture's own: never freed
        InstanceTest::TearDown();
    }

    CInstance* PhysicsInstance(CObjectDef def, float xscale, float yscale)
    {
        def.usesPhysics = true;
        def.spriteIndex = 1;
        AddObject(3, std::move(def));
        CInstance* i = New(0, 0, 3);
        i->SetImageXScale(xscale);
        i->SetImageYScale(yscale);
        return i;
    }

    static BuiltFixture Build(const CInstance* instance)
    {
        BuiltFixture b;
        b.built = instance->BuildPhysicsFixture(0.5f, &b.fixture, &b.offsetX, &b.offsetY);
        return b;
    }

    CPhysicsWorld m_world;
    CRoom m_room;
};

CObjectDef Polygon()
{
    CObjectDef def;
    def.name = "obj_crate";
    def.physicsShapeKind = 1;
    def.physicsShapePoints = {{0, 0}, {8, 0}, {8, 4}};
    return def;
}

CObjectDef Circle(std::vector<PhysicsPoint> points)
{
    CObjectDef def;
    def.name = "obj_ball";
    def.physicsShapeKind = 0;
    def.physicsShapePoints = std::move(points);
    return def;
}

TEST_F(PhysicsBodyTest, PolygonPointsScaleAndKeepTheirWinding)
{
    struct Case {
        const char* name;
        float xscale, yscale;
        std::vector<std::pair<float, float>> expected;
    };
    const Case cases[] = {
        {"plain", 1, 1, {{0, 0}, {4, 0}, {4, 2}}},
        {"double height", 1, 2, {{0, 0}, {4, 0}, {4, 4}}},
        {"mirrored reverses", -1, 1, {{-4, 2}, {-4, 0}, {0, 0}}},
        {"both mirrored keeps order", -1, -1, {{0, 0}, {-4, 0}, {-4, -2}}},
    };
    for (const Case& c : cases) {
        CInstance* i = PhysicsInstance(Polygon(), c.xscale, c.yscale);
        const BuiltFixture b = Build(i);
        EXPECT_TRUE(b.built) << c.name;
        const CPhysicsFixture& f = b.fixture;
        EXPECT_EQ(f.shape, CPhysicsFixture::Shape::Polygon) << c.name;
        ASSERT_EQ(f.points.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_FLOAT_EQ(f.points[k].x, c.expected[k].first) << c.name << " point " << k;
            EXPECT_FLOAT_EQ(f.points[k].y, c.expected[k].second) << c.name << " point " << k;
        }
        EXPECT_EQ(b.offsetX, 0.0f) << c.name;
    }
}

TEST_F(PhysicsBodyTest, CircleRadiusOffsetAndProperties)
{
    CObjectDef def = Circle({{4, 3}, {6, 0}});
    def.physicsGroup = -2;
    def.physicsDensity = 0.5f;
    def.physicsRestitution = 0.25f;
    def.physicsLinearDamping = 0.1f;
    def.physicsAngularDamping = 0.2f;
    def.physicsFriction = 0.3f;
    def.physicsSensor = true;
    def.physicsStartAwake = false;
    def.physicsKinematic = true;
    CInstance* i = PhysicsInstance(def, 2, 2);
    const BuiltFixture b = Build(i);
    EXPECT_TRUE(b.built);
    const CPhysicsFixture& f = b.fixture;
    EXPECT_EQ(f.shape, CPhysicsFixture::Shape::Circle);
    EXPECT_FLOAT_EQ(f.radius, 6 * 0.5f * 2);
    EXPECT_FLOAT_EQ(b.offsetX, -8);
    EXPECT_FLOAT_EQ(b.offsetY, -6);
    EXPECT_EQ(f.collisionGroup, -2);
    EXPECT_FLOAT_EQ(f.density, 0.5f);
    EXPECT_FLOAT_EQ(f.restitution, 0.25f);
    EXPECT_FLOAT_EQ(f.linearDamping, 0.1f);
    EXPECT_FLOAT_EQ(f.angularDamping, 0.2f);
    EXPECT_FLOAT_EQ(f.friction, 0.3f);
    EXPECT_EQ(f.sensor, 1);
    EXPECT_EQ(f.awake, 0);
    EXPECT_TRUE(f.kinematic);
}

TEST_F(PhysicsBodyTest, BadCircleDataRaisesAndFreesTheFixture)
{
    CInstance* corrupt = PhysicsInstance(Circle({{4, 3}}), 1, 1);
    CInstance* uneven = PhysicsInstance(Circle({{0, 0}, {6, 0}}), 1, 2);
    const std::string reached = NotBuiltRoutines([&] {
        try {
            corrupt->CreatePhysicsBody(&m_room);
            ADD_FAILURE() << "nothing raised";
        } catch (const QXDKLException& e) {
            EXPECT_EQ(RaisedMessage(e), "Corrupt shape data for obj_ball\n");
        }
        try {
            uneven->CreatePhysicsBody(&m_room);
            ADD_FAILURE() << "nothing raised";
        } catch (const QXDKLException& e) {
            EXPECT_EQ(RaisedMessage(e),
                      "Image scale for physics object using circle collision should not vary across axes: "
                      "obj_ball\n");
        }
    });
    EXPECT_EQ(reached.find("CPhysicsWorld::BindFixture"), std::string::npos) << "no fixture reached the world";

    // Silenced: corrupt data makes no fixture, uneven scales use scale 1.
    g_ErrorState.silenced = true;
    EXPECT_FALSE(Build(corrupt).built);
    const BuiltFixture b = Build(uneven);
    EXPECT_TRUE(b.built);
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_FLOAT_EQ(b.fixture.radius, 3);
}

TEST_F(PhysicsBodyTest, NoBodyWithoutWorldSpriteOrShape)
{
    CInstance* i = PhysicsInstance(Polygon(), 1, 1);
    CRoom noWorld;
    const std::string refused = NotBuiltRoutines([&] {
        EXPECT_FALSE(i->CreatePhysicsBody(nullptr));
        EXPECT_FALSE(i->CreatePhysicsBody(&noWorld));
        i->SetSpriteIndex(-1);
        EXPECT_FALSE(i->CreatePhysicsBody(&m_room));
        i->SetSpriteIndex(1);
        i->objectDef->usesPhysics = false;
        EXPECT_FALSE(i->CreatePhysicsBody(&m_room));
    });
    EXPECT_EQ(refused.find("CPhysicsWorld::"), std::string::npos) << "the world was never asked";
    i->objectDef->usesPhysics = true;

    // Unknown shape kinds still make a fixture, without a shape.
    i->objectDef->physicsShapeKind = 7;
    const BuiltFixture shapeless = Build(i);
    EXPECT_TRUE(shapeless.built);
    EXPECT_EQ(shapeless.fixture.shape, CPhysicsFixture::Shape::None);

    i->objectDef->physicsShapePoints.clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(i->CreatePhysicsBody(&m_room));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Physics data with no vertices found, ignoring\n"),
              std::string::npos);

    // The fixture goes to the room's world, which makes no body until the
    // physics world is built.
    i->objectDef->physicsShapePoints = {{0, 0}, {1, 0}, {1, 1}};
    const std::string reached = NotBuiltRoutines([&] { EXPECT_FALSE(i->CreatePhysicsBody(&m_room)); });
    EXPECT_NE(reached.find("CPhysicsWorld::BindFixture"), std::string::npos) << reached;
    EXPECT_EQ(i->physicsObject, nullptr);
}

} // namespace
