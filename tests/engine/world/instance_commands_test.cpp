// Instance commands: creation (depth and layer forms) with its events,
// destroy once, change with and without events, and instances created
// during a phase waiting for the next phase of that kind.
#include "engine/world/instance_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/world_test_support.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace world_test {
namespace {

// Rows by event, so the log reads as the events that ran.
constexpr int32_t kRowCreate = 0;
constexpr int32_t kRowDestroy = 1;
constexpr int32_t kRowCleanUp = 2;
constexpr int32_t kRowPreCreate = 3;
constexpr int32_t kRowStep = 4;
constexpr int32_t kRowOtherCreate = 5;
constexpr int32_t kRowOtherPreCreate = 6;

class InstanceCommandsTest : public WorldTest {
public:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedId = Room_GetLastInstanceID();
        CObjectDef* a = Def(0);
        AddEvent(a, EVENT_CREATE, 0, kRowCreate);
        AddEvent(a, EVENT_DESTROY, 0, kRowDestroy);
        AddEvent(a, EVENT_CLEAN_UP, 0, kRowCleanUp);
        AddEvent(a, EVENT_PRE_CREATE, 0, kRowPreCreate);
        AddEvent(a, EVENT_STEP, 0, kRowStep);
        CObjectDef* b = Def(1);
        AddEvent(b, EVENT_CREATE, 0, kRowOtherCreate);
        AddEvent(b, EVENT_PRE_CREATE, 0, kRowOtherPreCreate);
        Link();
        Object_BuildEventLists();
    }
    void TearDown() override
    {
        Room_SetLastInstanceID(m_savedId);
        Object_FreeEventLists();
        WorldTest::TearDown();
    }

    static std::string RaisedBy(void (*command)())
    {
        try {
            command();
        } catch (const QXDKLException& exception) {
            return RaisedMessage(exception);
        }
        return "<nothing raised>";
    }

private:
    int32_t m_savedId = 0;
};

TEST_F(InstanceCommandsTest, CreateEntersTheRoomAndRunsPreCreateThenCreate)
{
    Room_SetLastInstanceID(100041);
    CInstance* instance = Command_InstanceCreateDepth(0, 12.0f, 34.0f, -6, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->id, 100042);
    EXPECT_EQ(Room_GetLastInstanceID(), 100042);
    EXPECT_EQ(instance->x, 12.0f);
    EXPECT_EQ(instance->depth, -6.0f);
    EXPECT_TRUE(instance->instanceFlags & INSTFLAG_CREATED);
    EXPECT_EQ(instance->sequenceInstance, nullptr);
    EXPECT_EQ(Instance_FindById(100042), instance);
    EXPECT_EQ(m_room.activeInstances.head, instance);
    EXPECT_EQ(Object_GetDef(0)->instances, (std::vector<CInstance*>{instance}));
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowPreCreate, kRowCreate}));
    EXPECT_EQ(Log()[1].type, EVENT_CREATE);
    EXPECT_EQ(Log()[1].self, instance->id);

    // A sequence-owned instance remembers its owner.
    QXObjectBase owner(0, VALUE_UNSET);
    CInstance* owned = Command_InstanceCreateDepth(0, 0.0f, 0.0f, 0, &owner);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->instanceFlags & INSTFLAG_SEQUENCE, INSTFLAG_SEQUENCE);
    EXPECT_EQ(owned->sequenceInstance, &owner);
    owned->sequenceInstance = nullptr;
}

TEST_F(InstanceCommandsTest, CreatingANonExistingObjectRaises)
{
    const struct {
        const char* name;
        void (*command)();
        const char* message;
    } cases[] = {
        {"depth form", [] { Command_InstanceCreateDepth(9999, 0, 0, 0, nullptr); },
         "Creating instance for non-existing object: 9999"},
        {"negative index", [] { Command_InstanceCreateDepth(-1, 0, 0, 0, nullptr); },
         "Creating instance for non-existing object: -1"},
        {"layer form", [] { Command_InstanceCreateLayer(2, 0, 0, 1, nullptr); },
         "Creating instance for non-existing object: 2"},
        {"layer name form", [] { Command_InstanceCreateLayerByName(3, 0, 0, "Instances", nullptr); },
         "Creating instance for non-existing object: 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy(c.command), c.message);
    }
    EXPECT_TRUE(Log().empty());

    g_ErrorState.silenced = true;
    EXPECT_EQ(Command_InstanceCreateDepth(9999, 0, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(g_ErrorState.raised);
    g_ErrorState.silenced = false;

    // Without a room the depth form makes nothing and raises nothing.
    g_RunRoom = nullptr;
    EXPECT_EQ(Command_InstanceCreateDepth(9999, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Command_InstanceCreateDepth(0, 0, 0, 0, nullptr), nullptr);
    g_RunRoom = &m_room;
    EXPECT_EQ(m_room.activeInstances.count, 0);
}

TEST_F(InstanceCommandsTest, InstanceCreatedDuringStepWaitsForTheNextStepPhase)
{
    CInstance* first = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    static CInstance* s_spawned;
    s_spawned = nullptr;
    Actions().onRun = [](CInstance*, int32_t row) {
        if (row == kRowStep && !s_spawned) s_spawned = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    };
    Log().clear();

    Perform_Event(EVENT_STEP, 0);
    ASSERT_NE(s_spawned, nullptr);
    // The new instance ran its Pre-Create and Create at once, but no Step.
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowStep, kRowPreCreate, kRowCreate}));
    EXPECT_EQ(Log()[0].self, first->id);
    EXPECT_EQ(Log()[2].self, s_spawned->id);

    Log().clear();
    Perform_Event(EVENT_STEP, 0);
    EXPECT_EQ(LoggedSelves(), (std::vector<int32_t>{first->id, s_spawned->id}));
}

TEST_F(InstanceCommandsTest, DestroyingTwiceRunsDestroyOnce)
{
    CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    Log().clear();
    Command_InstanceDestroy(instance);
    Command_InstanceDestroy(instance);
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowDestroy, kRowCleanUp}));
    EXPECT_EQ(instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROYING),
              INSTFLAG_DESTROYED | INSTFLAG_DESTROYING);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 1);
    EXPECT_TRUE(g_InstanceRunLists.activeListsChanged);
    EXPECT_FALSE(g_InstanceRunLists.instanceListsChanged);
    // Marked, not unlinked: the deletion pass frees it.
    EXPECT_EQ(Instance_FindById(instance->id), instance);
    EXPECT_EQ(m_room.activeInstances.count, 1);

    // A deactivated instance reports the deactivated list.
    CInstance* asleep = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    asleep->instanceFlags |= INSTFLAG_DEACTIVATED;
    g_InstanceRunLists.instanceListsChanged = false;
    Command_InstanceDestroy(asleep);
    EXPECT_TRUE(g_InstanceRunLists.instanceListsChanged);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 2);
}

TEST_F(InstanceCommandsTest, CreateEventThatDestroysItsInstanceReturnsItMarked)
{
    Actions().onRun = [](CInstance* self, int32_t row) {
        if (row == kRowCreate) Command_InstanceDestroy(self);
    };
    CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_TRUE(instance->instanceFlags & INSTFLAG_CREATED);
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowPreCreate, kRowCreate, kRowDestroy, kRowCleanUp}));
}

TEST_F(InstanceCommandsTest, DestroyWithoutEventRunsOnlyCleanUp)
{
    CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
    Log().clear();
    Command_InstanceDestroyNoEvent(instance);
    Command_InstanceDestroyNoEvent(instance);
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowCleanUp}));
    EXPECT_TRUE(instance->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_FALSE(instance->instanceFlags & INSTFLAG_DESTROYING);
    EXPECT_EQ(g_InstanceRunLists.markedForDeletion, 1);
    EXPECT_FALSE(g_InstanceRunLists.activeListsChanged);
}

TEST_F(InstanceCommandsTest, ChangeRunsTheOldObjectsEndAndTheNewObjectsStart)
{
    const struct {
        const char* name;
        int32_t into;
        bool events;
        bool destroyBegun;
        std::vector<int32_t> rows;
        int32_t objectAfter;
    } cases[] = {
        {"with events", 1, true, false, {kRowDestroy, kRowCleanUp, kRowOtherPreCreate, kRowOtherCreate}, 1},
        {"without events", 1, false, false, {}, 1},
        {"into the same object", 0, true, false, {}, 0},
        {"destroy begun: only the new start", 1, true, true, {kRowOtherPreCreate, kRowOtherCreate}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr);
        if (c.destroyBegun) instance->instanceFlags |= INSTFLAG_DESTROYING;
        Log().clear();
        g_InstanceRunLists.objectChanged.clear();
        Command_InstanceChange(instance, c.into, c.events);
        EXPECT_EQ(LoggedRows(), c.rows);
        EXPECT_EQ(instance->objectIndex, c.objectAfter);
        // The move between object lists waits for the end of the phase.
        EXPECT_EQ(g_InstanceRunLists.objectChanged.size(), c.into == 0 ? 0u : 1u);
    }
}

TEST_F(InstanceCommandsTest, ChangeRefusesMissingObjectsAndNonInstances)
{
    EXPECT_EQ(RaisedBy([] {
                  CInstance* instance = Instance_FindById(Room_GetLastInstanceID());
                  Command_InstanceChange(instance, 77, true);
              }),
              "Asking to change into non-existing object: 77");
    EXPECT_EQ(RaisedBy([] {
                  QXObjectBase plain(0, VALUE_UNSET);
                  Command_InstanceChange(&plain, 1, true);
              }),
              "not an instance");
    EXPECT_EQ(RaisedBy([] { Command_InstanceDestroy(nullptr); }), "not an instance");
    EXPECT_TRUE(Log().empty());
}

TEST_F(InstanceCommandsTest, LayerFormsFindTheLayerFirst)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Command_InstanceCreateLayer(0, 0, 0, 7, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Specified layer does not exist"), std::string::npos);
    EXPECT_EQ(RaisedBy([] { Command_InstanceCreateLayerByName(0, 0, 0, "Instances", nullptr); }),
              "instance_create_layer :: specified layer \"Instances\" does not exist");
    EXPECT_TRUE(Log().empty());

    const CLayer* layer = Layer_New(&m_room, 300, "Instances");
    CInstance* byId = Command_InstanceCreateLayer(0, 1, 2, layer->id, nullptr);
    CInstance* byName = Command_InstanceCreateLayerByName(0, 1, 2, "Instances", nullptr);
    ASSERT_NE(byId, nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byId->depth, 300.0f);
    EXPECT_EQ(LoggedRows(), (std::vector<int32_t>{kRowPreCreate, kRowCreate, kRowPreCreate, kRowCreate}));
}

} // namespace
} // namespace world_test
