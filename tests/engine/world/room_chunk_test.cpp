// The ROOM reader and the room tables against files made by the project's
// writer: record fields, instance records bound to new code entries, the
// room order walks, refusal of code indices the file does not have, the
// active and deactivated lists, and the room_add / room_duplicate /
// room_instance_add cores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "tests/engine/world/room_test_support.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace room_test {
namespace {

constexpr int32_t I1 = 100001;

class RoomChunkTest : public RoomGameTest {
protected:
    static std::vector<DataFileObject> OneObject()
    {
        return {DataFileObject{.name = "oA", .depth = 0, .events = {{EV_CREATE, 0, 1}}}};
    }
};

TEST_F(RoomChunkTest, RecordFieldsAndInstanceRecordsAreRead)
{
    DataFileRoom a{.name = "rmA", .caption = "Hello", .width = 320, .height = 200, .speed = 45, .persistent = true,
                   .backgroundColour = 0x123456, .drawBackgroundColour = false, .creationCode = 3, .flags = 0x5,
                   .physics = true, .gravityX = 9.8f, .gravityY = -9.8f, .pixelsToMetres = 0.5f,
                   .instances = {{.x = 16, .y = 32, .object = 0, .creationCode = 2, .scaleX = 2.0f, .scaleY = 0.5f,
                                  .imageSpeed = 0.25f, .imageIndex = 3, .colour = 0x80FF0000, .rotation = 45.0f,
                                  .preCreateCode = 1},
                                 {.x = -4, .y = 8, .object = -1}}};
    DataFileRoom empty{.emptySlot = true};
    DataFileRoom b{.name = "rmB"};
    std::string log;
    ASSERT_TRUE(Load(Game(OneObject(), {a, empty, b}), &log)) << log;

    const CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "rmA");
    EXPECT_STREQ(room->caption, "Hello");
    EXPECT_EQ(room->width, 320);
    EXPECT_EQ(room->height, 200);
    EXPECT_EQ(room->speed, 45);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->backgroundColour, 0x123456);
    EXPECT_FALSE(room->showBackgroundColour);
    EXPECT_TRUE(room->viewsEnabled);
    EXPECT_FALSE(room->viewsSecondFlag);
    EXPECT_FALSE(room->clearDisplayBuffer);
    ASSERT_TRUE(room->creationCode);
    EXPECT_EQ(room->creationCode->codeIndex, 3);
    EXPECT_TRUE(room->physicsEnabled);
    // Whole numbers, truncated toward zero.
    EXPECT_EQ(room->physicsGravityX, 9);
    EXPECT_EQ(room->physicsGravityY, -9);
    EXPECT_EQ(room->physicsPixelsToMetres, 0.5f);
    EXPECT_EQ(room->views[0].wview, 320.0f);
    EXPECT_EQ(room->views[0].hport, 200);
    EXPECT_EQ(room->views[0].hborder, 32);
    EXPECT_EQ(room->views[0].object, -1);
    // New-format data: each view gets a camera made from it.
    const CCamera* camera = g_CameraManager.GetCamera(room->views[0].camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetWidth(), 320.0f);
    EXPECT_EQ(camera->GetTarget(), -1);
    EXPECT_EQ(room->backgrounds[7].index, -1);
    EXPECT_TRUE(room->backgrounds[7].htiled);

    ASSERT_TRUE(room->stored);
    ASSERT_EQ(room->stored->instances.size(), 2u);
    const RoomInstanceRecord& r = room->stored->instances[0];
    EXPECT_EQ(r.x, 16);
    EXPECT_EQ(r.y, 32);
    EXPECT_EQ(r.id, I1);
    EXPECT_EQ(r.scaleX, 2.0f);
    EXPECT_EQ(r.imageSpeed, 0.25f);
    EXPECT_EQ(r.colour, 0x80FF0000u);
    EXPECT_EQ(r.rotation, 45.0f);
    // The code fields now number new code entries that run the file's code.
    ASSERT_NE(Code_Get(r.creationCode), nullptr);
    EXPECT_EQ(Code_Get(r.creationCode)->codeIndex, 2);
    ASSERT_NE(Code_Get(r.preCreateCode), nullptr);
    EXPECT_EQ(Code_Get(r.preCreateCode)->codeIndex, 1);
    EXPECT_EQ(Code_Get(room->stored->instances[1].creationCode), nullptr);

    // Defaults of an empty room for what the record does not set.
    const CRoom* plain = Room_Get(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->caption, nullptr);
    EXPECT_FALSE(plain->creationCode);
    EXPECT_TRUE(plain->clearDisplayBuffer);
}

TEST_F(RoomChunkTest, NamesExistenceAndOrderWalks)
{
    DataFileHeader header;
    header.roomOrder = {3, 0, 2};
    ASSERT_TRUE(Load(Game(OneObject(), {{.name = "r0"}, {.emptySlot = true}, {.name = "r2"}, {.name = "r3"}}, header)));

    struct NameCase {
        int32_t index;
        const char* name;
        bool exists;
    };
    const NameCase names[] = {
        {0, "r0", true}, {1, "<undefined>", false}, {2, "r2", true}, {3, "r3", true},
        {4, "<undefined>", false}, {-1, "<undefined>", false},
    };
    for (const NameCase& c : names) {
        EXPECT_STREQ(Room_GetName(c.index), c.name) << c.index;
        EXPECT_EQ(Room_Exists(c.index), c.exists) << c.index;
    }
    EXPECT_EQ(Room_Count(), 4);
    EXPECT_EQ(Room_CountExisting(), 3);
    EXPECT_EQ(Room_FindByName("r2"), 2);
    EXPECT_EQ(Room_FindByName("R2"), -1);
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);

    struct WalkCase {
        const char* name;
        int32_t (*walk)(int32_t);
        int32_t from;
        int32_t expected;
    };
    const WalkCase walks[] = {
        {"next of the first", Room_Next, 3, 0},
        {"next of the middle", Room_Next, 0, 2},
        {"next of the last ends on the second entry", Room_Next, 2, 0},
        {"next of a room not in the order", Room_Next, 9, 0},
        {"previous of the last", Room_Previous, 2, 0},
        {"previous of the middle", Room_Previous, 0, 3},
        {"previous of the first ends on the second-to-last entry", Room_Previous, 3, 0},
    };
    for (const WalkCase& c : walks) EXPECT_EQ(c.walk(c.from), c.expected) << c.name;

    Room_SetOrder({0});
    EXPECT_EQ(Room_Next(0), -1);
    EXPECT_EQ(Room_Previous(0), -1);
}

TEST_F(RoomChunkTest, CodeIndicesOutsideTheCodeEntriesRefuseTheFile)
{
    struct Case {
        const char* name;
        DataFileRoom room;
    };
    const Case cases[] = {
        {"room creation code", {.name = "r", .creationCode = kRowCount}},
        {"instance creation code", {.name = "r", .instances = {{.object = 0, .creationCode = 99}}}},
        {"instance pre-create code", {.name = "r", .instances = {{.object = 0, .preCreateCode = -2}}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(Game(OneObject(), {c.room}))) << c.name;
        ResetLoader();
        Object_Install();
        Room_Install();
    }
    EXPECT_TRUE(Load(Game(OneObject(), {{.name = "r", .creationCode = kRowCount - 1}})));
}

// A game needs a room to start: after the ROOM pass every entry of the
// header's room order must name a room record. The first room's index used
// to size the running-room table however large it was.
TEST_F(RoomChunkTest, RoomOrderMustNameRoomsOfTheChunk)
{
    struct Case {
        const char* name;
        std::vector<int32_t> order; // empty: the rooms written
        std::vector<DataFileRoom> rooms;
        const char* refusal; // null: loads
    };
    const Case cases[] = {
        {"every room", {}, {{.name = "r0"}, {.name = "r1"}}, nullptr},
        {"no rooms", {}, {}, "the room order is empty"},
        {"a slot without a record", {1, 0}, {{.name = "r0"}, {.emptySlot = true}},
         "the room order names a room that has no ROOM record: 1"},
        {"past the rooms", {0, 2}, {{.name = "r0"}, {.name = "r1"}},
         "the room order names a room that has no ROOM record: 2"},
        {"first room far past the rooms", {1952539755}, {{.name = "r0"}},
         "the room order names a room that has no ROOM record: 1952539755"},
        {"negative", {-1}, {{.name = "r0"}}, "the room order names a room that has no ROOM record: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileHeader header;
        header.roomOrder = c.order;
        std::string log;
        EXPECT_EQ(Load(Game(OneObject(), c.rooms, header), &log), c.refusal == nullptr) << log;
        if (c.refusal) {
            EXPECT_NE(log.find(std::string("Bad game file: chunk GEN8: ") + c.refusal), std::string::npos) << log;
        }
        ResetLoader();
        Object_Install();
        Room_Install();
    }
}

TEST_F(RoomChunkTest, ActiveListKeepsDepthOrderAndActivationMovesBetweenLists)
{
    ASSERT_TRUE(Load(Game(OneObject(), {{.name = "r"}})));
    CRoom room;
    g_RunRoom = &room;
    CInstance* first = room.CreateInstanceAtDepth(0, 0, 0, 0);
    CInstance* second = room.CreateInstanceAtDepth(0, 0, 0, 0);
    CInstance* front = room.CreateInstanceAtDepth(0, 0, -5, 0);
    auto activeIds = [&] {
        std::vector<CInstance*> list;
        for (CInstance* i = room.activeInstances.head; i; i = i->roomNext) list.push_back(i);
        return list;
    };
    // Equal depths keep their creation order.
    EXPECT_EQ(activeIds(), (std::vector<CInstance*>{front, first, second}));
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(Instance_FindById(second->id), second);

    first->SetDeactivated(true);
    List_AddUnique(&g_InstanceRunLists.activationChanged, first);
    Run_ApplyDeferred();
    EXPECT_EQ(activeIds(), (std::vector<CInstance*>{front, second}));
    EXPECT_EQ(room.deactivatedInstances.head, first);
    EXPECT_EQ(room.deactivatedInstances.count, 1);
    EXPECT_EQ(Object_GetDef(0)->instances.size(), 2u);

    first->SetDeactivated(false);
    List_AddUnique(&g_InstanceRunLists.activationChanged, first);
    Run_ApplyDeferred();
    EXPECT_EQ(activeIds(), (std::vector<CInstance*>{front, second, first}));
    EXPECT_EQ(room.deactivatedInstances.count, 0);
    EXPECT_EQ(Object_GetDef(0)->instances.size(), 3u);

    // A depth change in a legacy room (no layers) re-sorts the list after the phase.
    g_GameHeader.majorVersion = 1;
    second->depth = 10.0f;
    List_AddUnique(&g_InstanceRunLists.depthChanged, second);
    Run_ApplyDeferred();
    EXPECT_EQ(activeIds(), (std::vector<CInstance*>{front, first, second}));

    // The deletion pass frees marked instances, also from the deactivated list.
    const int32_t frontId = front->id;
    front->instanceFlags |= INSTFLAG_DESTROYED;
    second->SetDeactivated(true);
    List_AddUnique(&g_InstanceRunLists.activationChanged, second);
    Run_ApplyDeferred();
    second->instanceFlags |= INSTFLAG_DESTROYED;
    g_InstanceRunLists.markedForDeletion = 2;
    room.DeleteMarkedInstances();
    EXPECT_EQ(activeIds(), std::vector<CInstance*>{first});
    EXPECT_EQ(room.deactivatedInstances.count, 0);
    EXPECT_EQ(Instance_FindById(frontId), nullptr);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 0);

    room.Reset();
    g_RunRoom = nullptr;
}

TEST_F(RoomChunkTest, AddDuplicateAndInstanceAddKeepRoomsApart)
{
    ASSERT_TRUE(Load(Game(OneObject(), {{.name = "r0", .instances = {{.object = 0}}}, {.emptySlot = true}})));
    EXPECT_EQ(Room_Duplicate(1), -1);
    EXPECT_EQ(Room_Duplicate(5), -1);

    const int32_t copy = Room_Duplicate(0);
    EXPECT_EQ(copy, 2);
    EXPECT_STREQ(Room_GetName(copy), "__newroom2");
    const int32_t id = Room_Get(copy)->AddInstanceDefinition(12.7f, -3.2f, 0);
    EXPECT_EQ(id, I1 + 1);
    EXPECT_EQ(Room_Get(0)->stored->instances.size(), 1u);
    ASSERT_EQ(Room_Get(copy)->stored->instances.size(), 2u);
    const RoomInstanceRecord& added = Room_Get(copy)->stored->instances[1];
    EXPECT_EQ(added.x, 12);
    EXPECT_EQ(added.y, -3);
    EXPECT_EQ(added.colour, 0xFFFFFFFFu);
    EXPECT_EQ(added.creationCode, -1);

    const int32_t fresh = Room_Add();
    EXPECT_EQ(fresh, 3);
    EXPECT_STREQ(Room_GetName(fresh), "__newroom3");
    EXPECT_EQ(Room_Get(fresh)->speed, 30);
    EXPECT_TRUE(Room_Get(fresh)->stored->instances.empty());
    EXPECT_EQ(Room_GetOrder(), std::vector<int32_t>{0});

    // A running copy keeps the records it was built from.
    Run_StartGame();
    const size_t running = g_RunRoom->stored->instances.size();
    Room_Get(0)->AddInstanceDefinition(0, 0, 0);
    EXPECT_EQ(g_RunRoom->stored->instances.size(), running);
    EXPECT_EQ(Room_Get(0)->stored->instances.size(), running + 1);
}

} // namespace
} // namespace room_test

namespace room_test {
namespace {

// The deletion pass takes every marked instance out of its object's list and
// out of its ancestors' lists at once; the others keep their order there,
// and freeing a deleted instance does not look for it again.
TEST_F(RoomChunkTest, DeletionLeavesObjectAndAncestorListsInOrder)
{
    const std::vector<DataFileObject> objects = {DataFileObject{.name = "oParent"},
                                                 DataFileObject{.name = "oChild", .parent = 0}};
    ASSERT_TRUE(Load(Game(objects, {{.name = "r"}})));
    CRoom room;
    g_RunRoom = &room;
    std::vector<CInstance*> children;
    for (int i = 0; i < 5; ++i) children.push_back(room.CreateInstanceAtDepth(0, 0, 0, 1));
    CInstance* parent = room.CreateInstanceAtDepth(0, 0, 0, 0);
    for (CInstance* dead : {children[1], children[3], parent}) {
        dead->instanceFlags |= INSTFLAG_DESTROYED;
        ++g_InstanceRunLists.markedForDeletion;
    }
    room.DeleteMarkedInstances();
    const std::vector<CInstance*> left = {children[0], children[2], children[4]};
    EXPECT_EQ(Object_GetDef(1)->instances, left);
    EXPECT_EQ(Object_GetDef(1)->recursiveInstances, left);
    EXPECT_TRUE(Object_GetDef(0)->instances.empty());
    EXPECT_EQ(Object_GetDef(0)->recursiveInstances, left);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 0);
    room.Reset();
    g_RunRoom = nullptr;
}

} // namespace
} // namespace room_test
