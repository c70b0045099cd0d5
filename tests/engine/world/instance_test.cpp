#include "engine/world/instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "platform/system/assert.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/weak_ref.h"
#include "engine/world/instance_test_support.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/skeleton.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/collision_tree.h"
#include "engine/data/gen8.h"
#include "engine/world/event_dispatch.h"
#include "engine/physics/physics_world.h"
#include "engine/world/room.h"
#include "tests/engine/sequence/sequence_test_support.h"

namespace {

struct FieldCase {
    const char* name;
    std::function<double(const CInstance&)> get;
    double expected;
};

TEST_F(InstanceTest, ConstructionDefaults)
{
    CObjectDef def;
    def.flags = OBJDEF_VISIBLE;
    def.maskIndex = 4;
    def.depth = 7;
    AddObject(3, def);
    g_EventPhaseCounter = 42;
    g_DataFileSettings.instanceVariableCount = 9;
    const CInstance& i = *New(12.5f, -3.0f, 3);

    const FieldCase cases[] = {
        {"creationStamp", [](const CInstance& c) { return double(c.creationStamp); }, 42},
        {"objectIndex", [](const CInstance& c) { return c.objectIndex; }, 3},
        {"spriteIndex", [](const CInstance& c) { return c.spriteIndex; }, -1},
        {"sequencePosition", [](const CInstance& c) { return c.sequencePosition; }, 0},
        {"sequenceDirection", [](const CInstance& c) { return c.sequenceDirection; }, 1},
        {"imageIndex", [](const CInstance& c) { return c.imageIndex; }, 0},
        {"imageSpeed", [](const CInstance& c) { return c.imageSpeed; }, 1},
        {"imageXScale", [](const CInstance& c) { return c.imageXScale; }, 1},
        {"imageYScale", [](const CInstance& c) { return c.imageYScale; }, 1},
        {"imageAngle", [](const CInstance& c) { return c.imageAngle; }, 0},
        {"imageAlpha", [](const CInstance& c) { return c.imageAlpha; }, 1},
        {"imageBlend", [](const CInstance& c) { return c.imageBlend; }, 0xFFFFFF},
        {"x", [](const CInstance& c) { return c.x; }, 12.5},
        {"y", [](const CInstance& c) { return c.y; }, -3},
        {"xstart", [](const CInstance& c) { return c.xstart; }, 12.5},
        {"ystart", [](const CInstance& c) { return c.ystart; }, -3},
        {"xprevious", [](const CInstance& c) { return c.xprevious; }, 12.5},
        {"yprevious", [](const CInstance& c) { return c.yprevious; }, -3},
        {"direction", [](const CInstance& c) { return c.direction; }, 0},
        {"speed", [](const CInstance& c) { return c.speed; }, 0},
        {"friction", [](const CInstance& c) { return c.friction; }, 0},
        {"gravityDirection", [](const CInstance& c) { return c.gravityDirection; }, 270},
        {"gravity", [](const CInstance& c) { return c.gravity; }, 0},
        {"hspeed", [](const CInstance& c) { return c.hspeed; }, 0},
        {"vspeed", [](const CInstance& c) { return c.vspeed; }, 0},
        {"alarm0", [](const CInstance& c) { return c.alarms[0]; }, -1},
        {"alarm11", [](const CInstance& c) { return c.alarms[11]; }, -1},
        {"layerId", [](const CInstance& c) { return c.layerId; }, -1},
        {"maskIndex", [](const CInstance& c) { return c.maskIndex; }, 4},
        {"depth", [](const CInstance& c) { return c.depth; }, 7},
        {"sortedDepth", [](const CInstance& c) { return c.sortedDepth; }, 0},
        {"lastImageCount", [](const CInstance& c) { return c.lastImageCount; }, -1},
        {"collisionStamp", [](const CInstance& c) { return c.collisionStamp; }, -1},
        {"instanceFlags", [](const CInstance& c) { return c.instanceFlags; }, INSTFLAG_VISIBLE | INSTFLAG_BBOX_DIRTY},
        {"kind", [](const CInstance& c) { return c.kind; }, OBJECT_KIND_INSTANCE},
        {"slotCount", [](const CInstance& c) { return c.slotCount; }, 9},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(c.get(i), c.expected) << c.name;

    EXPECT_EQ(i.pathTimeline, nullptr);
    EXPECT_EQ(i.skeleton, nullptr);
    EXPECT_EQ(i.slots, nullptr);
    EXPECT_EQ(i.treeLink.next, &i.treeLink);
    EXPECT_EQ(i.dirtyLink.prev, &i.dirtyLink);
    EXPECT_EQ(i.collectorLink.next, &i.collectorLink);
    EXPECT_GE(i.tableSlot, 0);
    EXPECT_EQ(GC_GetObjectTable()->entries[i.tableSlot], &i);
    ASSERT_NE(i.prototype, nullptr);
    EXPECT_STREQ(i.prototype->className, "[[Instance]]");
}

TEST_F(InstanceTest, ObjectIndexMinusOneBindsNoDefinition)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, -1);
    EXPECT_EQ(i->objectIndex, 0);
    EXPECT_EQ(i->objectDef, nullptr);
    EXPECT_EQ(i->instanceFlags, 0u);
    EXPECT_EQ(i->depth, 0.0f);
}

TEST_F(InstanceTest, BindingTakesSolidVisiblePersistentAndTreeRules)
{
    struct Case {
        const char* name;
        uint32_t objectFlags;
        bool trackAll;
        uint32_t instanceFlags; // besides the dirty bit
        bool tracked; // queued for the collision tree, not taken out of it
    };
    const Case cases[] = {
        {"solid", OBJDEF_SOLID, false, INSTFLAG_SOLID, true},
        {"visible persistent", OBJDEF_VISIBLE | OBJDEF_PERSISTENT, false, INSTFLAG_VISIBLE | INSTFLAG_PERSISTENT,
         false},
        {"not solid, tree kept by object", 0x20, false, 0, true},
        {"not solid, other tree flag", 0x08, false, 0, true},
        {"not solid, tree keeps all", 0, true, 0, true},
    };
    int32_t index = 10;
    for (const Case& c : cases) {
        CObjectDef def;
        def.flags = c.objectFlags;
        AddObject(index, def);
        g_CollisionTrackAll = c.trackAll;
        CInstance* i = New(0, 0, index++);
        EXPECT_EQ(i->instanceFlags, c.instanceFlags | INSTFLAG_BBOX_DIRTY) << c.name;
        EXPECT_EQ(Collision_IsPending(i), c.tracked) << c.name;
    }
}

TEST_F(InstanceTest, BindingEntersOwnAndAncestorLists)
{
    CObjectDef parent;
    CObjectDef* p = AddObject(1, parent);
    CObjectDef child;
    child.parentIndex = 1;
    CObjectDef* c = AddObject(2, child);

    CInstance* listed = New(0, 0, 2);
    CInstance* unlisted = New(0, 0, 2, false);
    EXPECT_TRUE(Contains(c->instances, listed));
    EXPECT_TRUE(Contains(c->recursiveInstances, listed));
    EXPECT_TRUE(Contains(p->recursiveInstances, listed));
    EXPECT_FALSE(Contains(p->instances, listed));
    EXPECT_FALSE(Contains(c->instances, unlisted));

    delete listed;
    Forget(listed);
    EXPECT_TRUE(c->instances.empty());
    EXPECT_TRUE(p->recursiveInstances.empty());
}

struct MotionCase {
    float hspeed;
    float vspeed;
    float direction;
    float speed;
};

TEST_F(InstanceTest, SpeedAndDirectionFollowHspeedAndVspeed)
{
    // Integral answers must be exact: they are snapped.
    const MotionCase cases[] = {
        {0, 3, 270, 3},   {-2, 0, 180, 2}, {0, -2, 90, 2},  {0, 0, 0, 0},
        {2, 0, 0, 2},     {3, 4, 306.869897645844f, 5},     {-3, -4, 126.869897645844f, 5},
        {1, -1, 45, 1.41421356f},
    };
    AddObject(0, CObjectDef{});
    for (const MotionCase& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->SetHSpeed(c.hspeed);
        i->SetVSpeed(c.vspeed);
        const std::string label = std::to_string(c.hspeed) + "," + std::to_string(c.vspeed);
        if (c.direction == std::round(c.direction)) {
            EXPECT_EQ(i->direction, c.direction) << label;
        } else {
            EXPECT_NEAR(i->direction, c.direction, 1e-4) << label;
        }
        if (c.speed == std::round(c.speed)) {
            EXPECT_EQ(i->speed, c.speed) << label;
        } else {
            EXPECT_NEAR(i->speed, c.speed, 1e-6) << label;
        }
        EXPECT_TRUE(i->instanceFlags & INSTFLAG_BBOX_DIRTY);
    }
}

TEST_F(InstanceTest, VelocityFollowsDirectionAndSpeed)
{
    const MotionCase cases[] = {
        {0, -2, 90, 2}, {3, 0, 0, 3},   {-1, 0, 180, 1},          {0, 4, 270, 4},
        {1, -1, 45, 1.41421356f},       {0, 2, -90, 2},           {0, -2, 450, 2},
        {1.7320508f, -1, 30, 2},
    };
    AddObject(0, CObjectDef{});
    for (const MotionCase& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->SetSpeed(c.speed);
        i->SetDirection(c.direction);
        const std::string label = std::to_string(c.direction) + "," + std::to_string(c.speed);
        if (c.hspeed == std::round(c.hspeed)) {
            EXPECT_EQ(i->hspeed, c.hspeed) << label;
        } else {
            EXPECT_NEAR(i->hspeed, c.hspeed, 1e-6) << label;
        }
        EXPECT_EQ(i->vspeed, c.vspeed) << label;
    }
}

TEST_F(InstanceTest, DirectionWrapsIntoAFullTurn)
{
    const float cases[][2] = {{-90, 270}, {720, 0}, {359.5f, 359.5f}, {-360, 0}, {-1e-10f, 0}, {365, 5}};
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    for (const auto& c : cases) {
        i->SetDirection(c[0]);
        EXPECT_EQ(i->direction, c[1]) << c[0];
        EXPECT_LT(i->direction, 360.0f);
    }
}

TEST_F(InstanceTest, EqualValuesChangeNothing)
{
    g_CollisionTrackAll = true; // every change that queues the box shows
    AddObject(0, CObjectDef{});
    CInstance* i = New(5, 6, 0);
    Collision_FlushPending();
    i->instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
    ASSERT_FALSE(Collision_IsPending(i));
    i->SetHSpeed(0);
    i->SetVSpeed(0);
    i->SetSpeed(0);
    i->SetPosition(5, 6);
    i->SetImageAngle(0);
    i->SetImageXScale(1);
    i->SetImageYScale(1);
    i->SetMaskIndex(i->maskIndex);
    i->SetSpriteIndex(i->spriteIndex);
    EXPECT_FALSE(Collision_IsPending(i));
    EXPECT_FALSE(i->instanceFlags & INSTFLAG_BBOX_DIRTY);

    i->SetPosition(5, 7);
    EXPECT_EQ(i->y, 7.0f);
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_BBOX_DIRTY);
    EXPECT_TRUE(Collision_IsPending(i));
}

TEST_F(InstanceTest, PlainTransformBitFollowsTheImageFields)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    i->SetImageXScale(2);
    EXPECT_FALSE(i->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
    i->SetImageXScale(1);
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
    i->imageAlpha = 0.5f;
    i->SetImageAngle(10);
    i->SetImageAngle(0);
    EXPECT_FALSE(i->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
}

TEST_F(InstanceTest, FrictionAndGravity)
{
    struct Case {
        float speed;
        float friction;
        float gravity;
        float gravityDirection;
        float hspeed, vspeed, expectedSpeed;
    };
    const Case cases[] = {
        {3, 1, 0, 0, 2, 0, 2},      // slowed
        {0.5f, 1, 0, 0, 0, 0, 0},   // stops rather than reversing
        {-0.5f, 1, 0, 0, 0, 0, 0},  // negative speed stops too
        {-3, 1, 0, 0, -2, 0, -2},   // slowed towards 0 from below
        {0, 1, 0, 0, 0, 0, 0},      // at rest stays at rest
        {0, 0, 0.5f, 270, 0, 0.5f, 0.5f},
        {2, 0, 1, 0, 3, 0, 3},      // gravity along the motion
    };
    AddObject(0, CObjectDef{});
    for (const Case& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->SetSpeed(c.speed);
        i->friction = c.friction;
        i->gravity = c.gravity;
        i->gravityDirection = c.gravityDirection;
        Motion_ApplyFrictionGravity(i);
        // Gravity adds unsnapped components; speed and direction are snapped.
        const std::string label = std::to_string(c.speed) + " " + std::to_string(c.friction) + " " +
                                  std::to_string(c.gravity);
        EXPECT_NEAR(i->hspeed, c.hspeed, 1e-6) << label;
        EXPECT_NEAR(i->vspeed, c.vspeed, 1e-6) << label;
        EXPECT_EQ(i->speed, c.expectedSpeed) << label;
    }
}

TEST_F(InstanceTest, MotionAddVector)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    Motion_AddVector(i, 90, 2);
    EXPECT_NEAR(i->hspeed, 0.0f, 1e-6);
    EXPECT_EQ(i->vspeed, -2.0f);
    EXPECT_EQ(i->direction, 90.0f);
    EXPECT_EQ(i->speed, 2.0f);
    Motion_AddVector(i, 0, 2);
    EXPECT_EQ(i->direction, 45.0f);
}

TEST_F(InstanceTest, AlarmsOutsideTheRangeAreIgnored)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    i->SetAlarm(12, 5);
    i->SetAlarm(-1, 5);
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) EXPECT_EQ(i->alarms[a], -1);
    i->SetAlarm(11, 5);
    EXPECT_EQ(i->GetAlarm(11), 5);
    EXPECT_EQ(i->GetAlarm(-1), -1);
    EXPECT_EQ(i->GetAlarm(12), -1);
}

TEST_F(InstanceTest, SpriteChangeResetsAnImageIndexPastTheLastFrame)
{
    CSprite three;
    three.frameCount = 3;
    AddSprite(1, three);
    CSprite ten;
    ten.frameCount = 10;
    AddSprite(2, ten);
    AddObject(0, CObjectDef{});
    struct Case {
        int32_t sprite;
        float imageIndex;
        float expected;
    };
    const Case cases[] = {{1, 2.9f, 2.9f}, {1, 3, 0}, {2, 9.5f, 9.5f}, {99, 0.5f, 0}, {99, -1.5f, -1.5f}};
    for (const Case& c : cases) {
        CInstance* i = New(0, 0, 0);
        i->imageIndex = c.imageIndex;
        i->lastImageCount = 4;
        i->SetSpriteIndex(c.sprite);
        EXPECT_EQ(i->imageIndex, c.expected) << c.sprite << " " << c.imageIndex;
        EXPECT_EQ(i->lastImageCount, -1.0f);
        EXPECT_EQ(i->GetImageNumber(), c.sprite == 99 ? 0.0f : float(c.sprite == 1 ? 3 : 10));
    }
}

TEST_F(InstanceTest, SetFramePlacesTheSequenceInTheWrappedKey)
{
    CSprite sprite;
    sprite.frameCount = 3;
    sprite.sequence = sequence_test::MakeSpriteSequence({{0, 2}, {2, 3}, {5, 1}}, 30, 0, 0, 6);
    AddSprite(0, sprite);
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    i->SetSpriteIndex(0);
    const float cases[][2] = {{1.5f, 3.5f}, {-0.5f, 5.5f}, {3, 0}, {0.25f, 0.5f}};
    for (const auto& c : cases) {
        i->SetFrame(c[0]);
        EXPECT_EQ(i->sequencePosition, c[1]) << c[0];
        EXPECT_EQ(i->imageIndex, c[0]);
    }
}

TEST_F(InstanceTest, SkeletonSpritesGiveTheAnimationLengthAndRescaleTheIndex)
{
    CSkeletonData data;
    data.durationFrames = 10;
    CSprite sprite;
    sprite.spriteKind = SPRITE_KIND_SKELETON;
    sprite.frameCount = 1;
    sprite.skeletonData = &data;
    AddSprite(5, sprite);
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    i->SetSpriteIndex(5);
    ASSERT_NE(i->skeleton, nullptr);
    EXPECT_EQ(i->GetImageNumber(), 10.0f);

    i->imageIndex = 4;
    i->skeleton->frame = 4;
    EXPECT_EQ(i->GetImageIndex(), 4.0f);
    EXPECT_EQ(i->lastImageCount, 10.0f);
    data.durationFrames = 20;
    EXPECT_EQ(i->GetImageIndex(), 8.0f);
    EXPECT_EQ(i->skeleton->frame, 8.0f);
    EXPECT_EQ(i->lastImageCount, 20.0f);
}

TEST_F(InstanceTest, DeactivationRaisesTheChangedFlagsOnlyOnAChange)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    i->SetDeactivated(false);
    EXPECT_FALSE(g_InstanceRunLists.instanceListsChanged || g_InstanceRunLists.activeListsChanged);
    i->SetDeactivated(true);
    EXPECT_TRUE(i->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(g_InstanceRunLists.instanceListsChanged && g_InstanceRunLists.activeListsChanged);

    g_CollisionTrackAll = true; // the activated instance's box is queued again
    Collision_FlushPending();
    ASSERT_FALSE(Collision_IsPending(i));
    i->SetDeactivated(false);
    EXPECT_FALSE(i->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(Collision_IsPending(i));
}

TEST_F(InstanceTest, ObjectChangeKeepsOrTakesDepthByFormat)
{
    CSprite sprite;
    sprite.frameCount = 1;
    AddSprite(7, sprite);
    CObjectDef from;
    from.depth = 5;
    CObjectDef* a = AddObject(1, from);
    CObjectDef to;
    to.depth = -20;
    to.maskIndex = 3;
    to.spriteIndex = 7;
    to.flags = OBJDEF_SOLID | OBJDEF_VISIBLE;
    CObjectDef* b = AddObject(2, to);

    for (int32_t format : {1, 2}) {
        g_DataFileSettings.format = format;
        g_InstanceRunLists = InstanceRunLists{};
        CInstance* i = New(0, 0, 1);
        i->depth = 9; // a script changed it
        i->SetObjectIndex(2);
        i->SetObjectIndex(2);

        EXPECT_EQ(i->depth, format < 2 ? -20.0f : 9.0f) << format;
        EXPECT_EQ(Contains(g_InstanceRunLists.depthChanged, i), format < 2) << format;
        EXPECT_EQ(g_InstanceRunLists.objectChanged.size(), 1u) << format;
        EXPECT_TRUE(i->instanceFlags & INSTFLAG_OBJECT_CHANGED);
        EXPECT_EQ(i->objectIndex, 2);
        EXPECT_EQ(i->objectDef, b);
        EXPECT_EQ(i->previousObjectDef, a);
        EXPECT_EQ(i->maskIndex, 3);
        EXPECT_EQ(i->spriteIndex, 7);
        EXPECT_TRUE(i->instanceFlags & INSTFLAG_SOLID);
        EXPECT_TRUE(i->instanceFlags & INSTFLAG_VISIBLE);
        // The lists follow only once the step applies the change.
        EXPECT_TRUE(Contains(a->instances, i));
        EXPECT_FALSE(Contains(b->instances, i));
        i->UpdateObjectLists();
        EXPECT_FALSE(Contains(a->instances, i));
        EXPECT_TRUE(Contains(b->instances, i));
        EXPECT_EQ(i->previousObjectDef, nullptr);
    }
}

TEST_F(InstanceTest, ObjectChangeRebuildsThePhysicsBody)
{
    CObjectDef plain;
    AddObject(1, plain);
    CObjectDef physical;
    physical.usesPhysics = true;
    physical.spriteIndex = 4;
    physical.physicsShapeKind = 1;
    physical.physicsShapePoints = {{0, 0}, {8, 0}, {8, 4}};
    AddObject(2, physical);
    CSprite sprite;
    sprite.width = sprite.height = 8;
    AddSprite(4, sprite);
    // The room's world is the physics world's own (not built: it makes no body).
    CPhysicsWorld world;
    CRoom room;
    room.physicsWorld = &world;
    g_RunRoom = &room;
    CInstance* i = New(0, 0, 1);
    i->physicsObject = reinterpret_cast<CPhysicsObject*>(i); // any non-null body
    const std::string reached = NotBuiltRoutines([&] { i->SetObjectIndex(2); });
    EXPECT_NE(reached.find("CPhysicsWorld::DestroyBody"), std::string::npos) << reached;
    EXPECT_NE(reached.find("CPhysicsWorld::BindFixture"), std::string::npos) << reached;
    EXPECT_EQ(i->physicsObject, nullptr);
    room.physicsWorld = nullptr;
}

TEST_F(InstanceTest, ObjectChangeToAMissingObjectLeavesNoDefinition)
{
    CObjectDef def;
    def.maskIndex = 2;
    AddObject(1, def);
    CInstance* i = New(0, 0, 1);
    i->SetObjectIndex(50);
    EXPECT_EQ(i->objectIndex, 50);
    EXPECT_EQ(i->objectDef, nullptr);
    EXPECT_EQ(i->maskIndex, 2);
    i->UpdateObjectLists();
    EXPECT_TRUE(Object_GetDef(1)->instances.empty());
}

TEST_F(InstanceTest, DestroyingAChangedInstanceLeavesBothObjectsLists)
{
    CObjectDef* a = AddObject(1, CObjectDef{});
    CObjectDef* b = AddObject(2, CObjectDef{});
    CInstance* i = New(0, 0, 1);
    i->SetObjectIndex(2);
    delete i;
    Forget(i);
    EXPECT_TRUE(a->instances.empty());
    EXPECT_TRUE(b->instances.empty());
    EXPECT_TRUE(g_InstanceRunLists.objectChanged.empty());
}

TEST_F(InstanceTest, RemoveFromRoomListsLeavesEveryList)
{
    g_CollisionTrackAll = true; // queued for the tree, so the removal shows
    CObjectDef* def = AddObject(1, CObjectDef{});
    CInstance* i = New(0, 0, 1);
    List_AddUnique(&g_InstanceRunLists.depthChanged, i);
    List_AddUnique(&g_InstanceRunLists.activationChanged, i);
    ASSERT_TRUE(Collision_IsPending(i));
    i->RemoveFromRoomLists();
    EXPECT_EQ(i->objectDef, nullptr);
    EXPECT_TRUE(def->instances.empty());
    EXPECT_TRUE(g_InstanceRunLists.depthChanged.empty());
    EXPECT_TRUE(g_InstanceRunLists.activationChanged.empty());
    EXPECT_FALSE(Collision_IsPending(i));
}

TEST_F(InstanceTest, CopyTakesTheSourceStateButNotThePathAnchor)
{
    CObjectDef* a = AddObject(1, CObjectDef{});
    CObjectDef* b = AddObject(2, CObjectDef{});
    CSkeletonData data;
    CInstance* source = New(3, 4, 2, false);
    source->imageBlend = 0x123456;
    source->imageXScale = -2;
    source->SetSpeed(3);
    source->depth = 11;
    source->bbox = BoundingBox{1, 2, 3, 4};
    source->alarms[7] = 70;
    source->layerId = 8;
    source->instanceFlags |= INSTFLAG_TIMELINE_LOOP;
    PathTimelineState* path = source->GetPathTimeline();
    path->pathIndex = 6;
    path->pathPosition = 1.5f;
    path->pathAnchorX = 33;
    path->timelineSpeed = 4;
    source->skeleton = new CSkeletonInstance(&data);
    source->skeleton->frame = 2.5f;
    const int32_t nameId = Variable_FindOrAddInstanceName("copyName");
    RValue_SetString(source->FindOrAddSlot(nameId), "hello");

    CInstance* copy = New(0, 0, 1);
    copy->Copy(source, true);

    EXPECT_EQ(copy->id, source->id);
    EXPECT_EQ(copy->imageBlend, 0x123456u);
    EXPECT_EQ(copy->imageXScale, -2.0f);
    EXPECT_EQ(copy->hspeed, 3.0f);
    EXPECT_EQ(copy->x, 3.0f);
    EXPECT_EQ(copy->depth, 11.0f);
    EXPECT_EQ(copy->bbox.right, 3);
    EXPECT_EQ(copy->alarms[7], 70);
    EXPECT_EQ(copy->layerId, 8);
    EXPECT_EQ(copy->instanceFlags, source->instanceFlags);
    EXPECT_EQ(copy->lastImageCount, -1.0f);
    EXPECT_EQ(copy->objectDef, b);
    EXPECT_TRUE(Contains(b->instances, copy));
    EXPECT_FALSE(Contains(a->instances, copy));
    ASSERT_NE(copy->pathTimeline, nullptr);
    EXPECT_EQ(copy->pathTimeline->pathIndex, 6);
    EXPECT_EQ(copy->pathTimeline->pathPosition, 1.0f);
    EXPECT_EQ(copy->pathTimeline->pathAnchorX, 0.0f);
    EXPECT_EQ(copy->pathTimeline->timelineSpeed, 4.0f);
    ASSERT_NE(copy->skeleton, nullptr);
    EXPECT_NE(copy->skeleton, source->skeleton);
    EXPECT_EQ(copy->skeleton->frame, 2.5f);

    // The properties are copies: changing the source leaves the copy alone.
    RValue_SetString(source->FindOrAddSlot(nameId), "changed");
    const RValue* copied = copy->FindSlot(nameId);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->Kind(), VALUE_STRING);
    EXPECT_STREQ(copied->pRefString->text, "hello");
}

TEST_F(InstanceTest, IdMapFindsAndFreesInstances)
{
    AddObject(0, CObjectDef{});
    CHash<CInstance>& map = Instance_GetIdMap();
    const int32_t live = g_InstanceLiveCount;
    for (int32_t id : {100000, 100512, 100001}) {
        auto* i = new CInstance(0, 0, id, 0, true);
        map.Insert(id, i);
        ++g_InstanceLiveCount;
    }
    EXPECT_EQ(Instance_FindById(100512)->id, 100512);
    EXPECT_EQ(Instance_FindById(100001)->id, 100001);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(-4), nullptr);

    Instance_FreeAll();
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(g_InstanceLiveCount, live);
    EXPECT_TRUE(Object_GetDef(0)->instances.empty());
    EXPECT_EQ(Instance_FindById(100000), nullptr);
}

// The collector state is global: start from the idle state and leave it so.
class InstanceCollectorTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        m_gc = GC_GetState();
        ResetCollector();
    }
    void TearDown() override
    {
        ResetCollector();
        const uint32_t number = GC_GetState().collectionNumber;
        GC_GetState() = m_gc;
        GC_GetState().collectionNumber = number + 1;
        InstanceTest::TearDown();
    }
    static void ResetCollector()
    {
        GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) gray.entries[i].object->flags &= ~OBJFLAG_GRAY;
        gray.count = 0;
        gray.next = 0;
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) Generation_Reset(GC_GetGeneration(g));
        GCState& gc = GC_GetState();
        gc.enabled = true;
        gc.inProgress = false;
        gc.sweepStart = gc.sweepEnd = 0;
        gc.currentDepth = GC_DEPTH_IDLE;
        gc.young = true;
    }
    static bool Queued(QXObjectBase* object)
    {
        const GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) {
            if (gray.entries[i].object == object) return true;
        }
        return false;
    }

    GCState m_gc;
};

TEST_F(InstanceCollectorTest, MarkReachesPropertiesPrototypeAndSequence)
{
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    QXObjectBase* held = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* sequence = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    i->AddObject("markHeld", held, 0);
    i->sequenceInstance = sequence;

    GCState& gc = GC_GetState();
    gc.collectionNumber += 1;
    gc.currentDepth = 4;
    std::vector<uint32_t> bitmap(size_t(GC_GetObjectTable()->capacity + 31) / 32, 0);
    EXPECT_TRUE(i->Mark(bitmap.data(), GC_GetObjectTable()->capacity));
    EXPECT_TRUE(Queued(held));
    EXPECT_TRUE(Queued(sequence));
    EXPECT_TRUE(Queued(i->prototype));
    EXPECT_FALSE(i->Mark(bitmap.data(), GC_GetObjectTable()->capacity));

    ResetCollector();
    GC_DisposeObject(held, false);
    GC_DisposeObject(sequence, false);
}

TEST_F(InstanceCollectorTest, DisposingFreesTheInstanceOnTheMainThread)
{
    g_CollisionTrackAll = true; // queued for the tree, so the removal shows
    CObjectDef* def = AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    Forget(i);
    auto* weak = new CWeakRef();
    weak->target = i;
    i->AddWeakRef(weak);
    RValue_SetString(i->GetSlotByName("disposeText"), "text");
    List_AddUnique(&g_InstanceRunLists.depthChanged, i);
    const int32_t slot = i->tableSlot;
    ASSERT_TRUE(Collision_IsPending(i));

    GC_CallPreFree(i);
    EXPECT_EQ(weak->target, nullptr);
    EXPECT_TRUE(def->instances.empty());
    EXPECT_TRUE(g_InstanceRunLists.depthChanged.empty());
    EXPECT_FALSE(Collision_IsPending(i));

    GC_DisposeObject(i, false); // deletes it; ASan reports any use after
    EXPECT_EQ(GC_GetObjectTable()->entries[slot], nullptr);
    GC_DisposeObject(weak, false);
}

TEST_F(InstanceCollectorTest, FreeDeferredOffTheMainThreadIsAProgrammerError)
{
    struct AssertFailure {};
    AddObject(0, CObjectDef{});
    CInstance* i = New(0, 0, 0);
    const AssertHandler previous = Assert_SetHandler([](const char*, const char*, int) { throw AssertFailure{}; });
    bool asserted = false;
    std::thread collector([&] {
        try {
            GC_DeferredList list;
            i->FreeDeferred(true, &list);
        } catch (const AssertFailure&) {
            asserted = true;
        }
    });
    collector.join();
    Assert_SetHandler(previous);
    EXPECT_TRUE(asserted);
    EXPECT_EQ(i->kind, OBJECT_KIND_INSTANCE); // untouched; TearDown deletes it
}

} // namespace
