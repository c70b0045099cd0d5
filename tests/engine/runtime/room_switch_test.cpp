// Room start, switch, restart and the room-change requests, run headless on
// games made by the project's writer: the recorded order of the events and
// code that the compiled rows log, persistent instances and rooms across a
// switch, and requests for rooms that do not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/global_scope.h"
#include "engine/data/code_binding.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/text.h"
#include "engine/input/virtual_buttons.h"
#include "engine/runtime/room_change.h"
#include "tests/engine/world/room_test_support.h"

namespace room_test {
namespace {

// Rows: 0 Pre-Create, 1 Create, 2 Game Start, 3 Room Start, 4-6 instance
// code, 7 room creation code, 8 Room End, 9 Game End, 10 Clean Up.
constexpr int32_t kPreCreate = 0, kCreate = 1, kGameStart = 2, kRoomStart = 3, kRoomCode = 7, kRoomEnd = 8,
                  kGameEnd = 9, kCleanUp = 10;
// event_type outside events (the fixture's value) and in room creation code.
constexpr int32_t kNoEvent = 0;
constexpr int32_t kRoomCodeType = EVENT_ROOM_CREATION;
constexpr int32_t kTempSelf = 0; // the temporary instance room creation code runs on

const std::vector<DataFileEvent> kEvents = {
    {EV_PRE_CREATE, 0, kPreCreate}, {EV_CREATE, 0, kCreate},   {EV_OTHER, 2, kGameStart}, {EV_OTHER, 4, kRoomStart},
    {EV_OTHER, 5, kRoomEnd},        {EV_OTHER, 3, kGameEnd},   {EV_CLEAN_UP, 0, kCleanUp},
};

constexpr int32_t I1 = 100001, I2 = 100002, I3 = 100003;

Ran Event(int32_t row, int32_t self, int32_t type) { return {row, self, type}; }

class RoomSwitchTest : public RoomGameTest {
protected:
    // oA (0) and the persistent oP (1), both with every logged event.
    static std::vector<DataFileObject> Objects()
    {
        return {DataFileObject{.name = "oA", .events = kEvents},
                DataFileObject{.name = "oP", .persistent = true, .events = kEvents}};
    }

    // rmFirst: I1 (pre-create code 4, creation code 5) and I2 (creation code
    // 6), room creation code 7; rmSecond: I3.
    void LoadTwoRooms()
    {
        DataFileRoom first{.name = "rmFirst", .creationCode = kRoomCode,
                           .instances = {{.object = 0, .id = I1, .creationCode = 5, .preCreateCode = 4},
                                         {.object = 0, .id = I2, .creationCode = 6}}};
        DataFileRoom second{.name = "rmSecond", .instances = {{.object = 0, .id = I3}}};
        std::string log;
        ASSERT_TRUE(Load(Game(Objects(), {first, second}), &log)) << log;
    }

    static const std::vector<Ran>& FirstRoomStart()
    {
        static const std::vector<Ran> ran = {
            Event(kPreCreate, I1, EVENT_PRE_CREATE), Event(4, I1, kNoEvent), Event(kCreate, I1, EVENT_CREATE),
            Event(5, I1, kNoEvent), Event(kPreCreate, I2, EVENT_PRE_CREATE), Event(kCreate, I2, EVENT_CREATE),
            Event(6, I2, kNoEvent), Event(kGameStart, I1, EVENT_OTHER), Event(kGameStart, I2, EVENT_OTHER),
            Event(kRoomCode, kTempSelf, kRoomCodeType), Event(kRoomStart, I1, EVENT_OTHER),
            Event(kRoomStart, I2, EVENT_OTHER),
        };
        return ran;
    }

    static const std::vector<Ran>& SwitchToSecond()
    {
        static const std::vector<Ran> ran = {
            Event(kRoomEnd, I1, EVENT_OTHER),         Event(kRoomEnd, I2, EVENT_OTHER),
            Event(kCleanUp, I1, EVENT_CLEAN_UP),      Event(kCleanUp, I2, EVENT_CLEAN_UP),
            Event(kPreCreate, I3, EVENT_PRE_CREATE),  Event(kCreate, I3, EVENT_CREATE),
            Event(kRoomStart, I3, EVENT_OTHER),
        };
        return ran;
    }
};

TEST_F(RoomSwitchTest, GameStartRunsEachPlacedInstanceThenGameStartRoomCodeAndRoomStart)
{
    LoadTwoRooms();
    Run_StartGame();
    EXPECT_EQ(Log(), FirstRoomStart());
    EXPECT_EQ(g_RoomCurrent, 0);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{I1, I2}));
    EXPECT_TRUE(Instance_FindById(I1)->instanceFlags & INSTFLAG_CREATED);

    // A later room: no Game Start, and the first room's instances end.
    Log().clear();
    SwitchRoom(1);
    EXPECT_EQ(Log(), SwitchToSecond());
    EXPECT_EQ(g_RoomCurrent, 1);
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{I3});
    EXPECT_EQ(Instance_FindById(I1), nullptr);
    EXPECT_EQ(g_InstanceLiveCount, 1);
}

TEST_F(RoomSwitchTest, RoomGotoInTheFirstCreateFinishesTheStartAndSwitchesBeforeAnyStep)
{
    LoadTwoRooms();
    OnRun() = [](CInstance* self, int32_t row) {
        if (row == kCreate && self && self->id == I1) Room_RequestChange(1);
    };
    Run_StartGame();

    std::vector<Ran> expected = FirstRoomStart();
    expected.insert(expected.end(), SwitchToSecond().begin(), SwitchToSecond().end());
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(g_RoomCurrent, 1);
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_NONE);
}

TEST_F(RoomSwitchTest, RestartRunsRoomEndCleanUpGameEndAndStartsAgainKeepingGlobals)
{
    DataFileRoom room{.name = "rm", .instances = {{.object = 1, .id = I1}, {.object = 0, .id = I2}}};
    ASSERT_TRUE(Load(Game(Objects(), {room})));
    Global_CreateObject(1);
    // Game Start counts starts in a global variable.
    OnRun() = [](CInstance* self, int32_t row) {
        if (row != kGameStart || self->id != I1) return;
        RValue count;
        Variable_Global_Get(VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &count, false, false);
        RValue next(count.Kind() == VALUE_REAL ? int(count.val) + 1 : 1);
        Variable_Global_Set(VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &next);
    };
    Run_StartGame();
    const int32_t liveBefore = g_InstanceLiveCount;

    Command_GameRestart();
    ASSERT_EQ(g_RoomPending, ROOM_PENDING_RESTART);
    // What the frame loop does with -200.
    Log().clear();
    Text_SetHAlign(HALIGN_RIGHT);
    DrawState_SetAlpha(0.5f);
    Run_EndGame();
    EXPECT_EQ(Text_GetHAlign(), HALIGN_LEFT) << "the game's end resets the text state";
    EXPECT_EQ(g_DrawState.alpha, 255u);
    Run_StartGame();

    const std::vector<Ran> expected = {
        // The end: Room End, Clean Up of the persistent instance, Game End,
        // then the room's teardown cleans up the rest.
        Event(kRoomEnd, I1, EVENT_OTHER), Event(kRoomEnd, I2, EVENT_OTHER), Event(kCleanUp, I1, EVENT_CLEAN_UP),
        Event(kGameEnd, I1, EVENT_OTHER), Event(kGameEnd, I2, EVENT_OTHER), Event(kCleanUp, I2, EVENT_CLEAN_UP),
        // The new game: both instances built again, Game Start again.
        Event(kPreCreate, I1, EVENT_PRE_CREATE), Event(kCreate, I1, EVENT_CREATE),
        Event(kPreCreate, I2, EVENT_PRE_CREATE), Event(kCreate, I2, EVENT_CREATE),
        Event(kGameStart, I1, EVENT_OTHER), Event(kGameStart, I2, EVENT_OTHER),
        Event(kRoomStart, I1, EVENT_OTHER), Event(kRoomStart, I2, EVENT_OTHER),
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(g_InstanceLiveCount, liveBefore);
    EXPECT_EQ(Object_GetDef(1)->instances.size(), 1u);
    RValue count;
    ASSERT_TRUE(Variable_Global_Get(VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &count, false, false));
    EXPECT_EQ(count.val, 2.0);
    Global_Free();
}

TEST_F(RoomSwitchTest, PersistentInstanceSurvivesSwitchesWithoutRunningCreateAgain)
{
    DataFileRoom first{.name = "rmFirst", .instances = {{.object = 1, .id = I1}, {.object = 0, .id = I2}}};
    DataFileRoom second{.name = "rmSecond", .instances = {{.object = 0, .id = I3}}};
    ASSERT_TRUE(Load(Game(Objects(), {first, second})));
    Run_StartGame();
    CInstance* p = Instance_FindById(I1);
    ASSERT_NE(p, nullptr);
    p->x = 77.0f;

    Log().clear();
    SwitchRoom(1);
    EXPECT_EQ(Instance_FindById(I1), p);
    EXPECT_EQ(p->x, 77.0f);
    EXPECT_EQ(Instance_FindById(I2), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{I3, I1}));
    EXPECT_EQ(Object_GetDef(1)->instances, std::vector<CInstance*>{p});
    const std::vector<Ran> toSecond = {
        Event(kRoomEnd, I1, EVENT_OTHER),        Event(kRoomEnd, I2, EVENT_OTHER),
        Event(kCleanUp, I2, EVENT_CLEAN_UP),     Event(kPreCreate, I3, EVENT_PRE_CREATE),
        Event(kCreate, I3, EVENT_CREATE),        Event(kRoomStart, I3, EVENT_OTHER),
        Event(kRoomStart, I1, EVENT_OTHER),
    };
    EXPECT_EQ(Log(), toSecond);

    // Back in the rebuilt first room the placed record of I1 is skipped: one
    // instance per id, and only I2 is created again.
    Log().clear();
    SwitchRoom(0);
    EXPECT_EQ(Instance_FindById(I1), p);
    const std::vector<int32_t> ids = ActiveIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), I1), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), I2), 1);
    for (const Ran& r : Log()) EXPECT_FALSE(r.row == kCreate && r.self == I1) << r;
    EXPECT_NE(std::find(Log().begin(), Log().end(), Event(kCreate, I2, EVENT_CREATE)), Log().end());
}

TEST_F(RoomSwitchTest, RoomEndFreesEveryVirtualButton)
{
    LoadTwoRooms();
    Run_StartGame();
    IO_CreateVirtualButtons();
    VirtualButton* button = IO_FindFreeVirtualButton();
    ASSERT_NE(button, nullptr);
    button->flags = VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE;
    IO_GetVirtualButton(90)->flags = VIRTUAL_BUTTON_IN_USE;
    SwitchRoom(1);
    EXPECT_EQ(button->flags, 0);
    EXPECT_EQ(IO_GetVirtualButton(90)->flags, 0);
    IO_FreeVirtualButtons();
}

TEST_F(RoomSwitchTest, PersistentRoomResumesWithoutCreateOrRoomCode)
{
    DataFileRoom first{.name = "rmKept", .persistent = true, .creationCode = kRoomCode,
                       .instances = {{.object = 0, .id = I1}}};
    DataFileRoom second{.name = "rmOther", .instances = {{.object = 0, .id = I2}}};
    ASSERT_TRUE(Load(Game(Objects(), {first, second})));
    Run_StartGame();
    CInstance* kept = Instance_FindById(I1);
    kept->y = 12.0f;

    SwitchRoom(1);
    // Asleep: out of the id map and its object's lists.
    EXPECT_EQ(Instance_FindById(I1), nullptr);
    EXPECT_TRUE(Object_GetDef(0)->instances == std::vector<CInstance*>{Instance_FindById(I2)});

    Log().clear();
    SwitchRoom(0);
    EXPECT_EQ(Instance_FindById(I1), kept);
    EXPECT_EQ(kept->y, 12.0f);
    const std::vector<Ran> back = {
        Event(kRoomEnd, I2, EVENT_OTHER),
        Event(kCleanUp, I2, EVENT_CLEAN_UP),
        Event(kRoomStart, I1, EVENT_OTHER),
    };
    EXPECT_EQ(Log(), back);
}

TEST_F(RoomSwitchTest, RequestsForMissingRoomsAreRefusedBeforeTheyArePending)
{
    DataFileRoom a{.name = "rmA"}, b{.name = "rmB"}, empty{.emptySlot = true};
    ASSERT_TRUE(Load(Game(Objects(), {a, b, empty})));
    struct Case {
        const char* name;
        int32_t current;
        std::function<void()> request;
        const char* message;
    };
    const Case cases[] = {
        {"index past the table", 0, [] { Room_RequestChange(7); }, "Unexisting room number: 7"},
        {"negative index", 0, [] { Room_RequestChange(-3); }, "Unexisting room number: -3"},
        {"empty slot", 0, [] { Room_RequestChange(2); }, "Unexisting room number: 2"},
        {"room variable's room_goto", 0, [] { Room_RequestChange(9); }, "Unexisting room number: 9"},
        {"next after the last", 1, [] { Command_RoomGotoNext(); }, "Moving to next room after the last room."},
        {"previous before the first", 0, [] { Command_RoomGotoPrevious(); },
         "Moving to previous room before the first room."},
    };
    for (const Case& c : cases) {
        g_RoomCurrent = c.current;
        g_RoomPending = ROOM_PENDING_NONE;
        g_ErrorState.silenced = false;
        try {
            c.request();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const QXDKLException& e) {
            EXPECT_EQ(RaisedMessage(e), c.message) << c.name;
        }
        EXPECT_LT(g_RoomPending, 0) << c.name << ": a missing room became pending";

        // Silenced, the request turns into quit.
        g_RoomPending = ROOM_PENDING_NONE;
        g_ErrorState.silenced = true;
        c.request();
        EXPECT_EQ(g_RoomPending, ROOM_PENDING_QUIT) << c.name;
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
    }

    // Rooms that exist become pending.
    g_RoomCurrent = 0;
    g_RoomPending = ROOM_PENDING_NONE;
    Command_RoomGotoNext();
    EXPECT_EQ(g_RoomPending, 1);
    g_RoomCurrent = 1;
    Command_RoomGotoPrevious();
    EXPECT_EQ(g_RoomPending, 0);
    Command_RoomRestart();
    EXPECT_EQ(g_RoomPending, 1);
}

TEST_F(RoomSwitchTest, GameEndRunsTheGameEndCodeOnceThenRequestsTheEnd)
{
    Chunk_RegisterHandler("DKEN", ChunkPass::Process, DKEN_Load);
    ASSERT_TRUE(Load(DataFileWriter().Gen8({}).Room({{.name = "rmEnd"}}).Code(RowNames()).Strg().Dken({4, 6}).Finish()));
    Command_TestResetGameEnd();
    static bool endingSeen;
    endingSeen = false;
    OnRun() = [](CInstance*, int32_t) { endingSeen = Command_IsGameEnding(); };

    Command_GameEnd();
    Command_GameEnd();
    EXPECT_EQ(Log(), (std::vector<Ran>{Event(4, -1, kNoEvent), Event(6, -1, kNoEvent)}));
    EXPECT_TRUE(endingSeen);
    EXPECT_FALSE(Command_IsGameEnding());
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_END);
    Command_TestResetGameEnd();
    CodeBinding_Free();
}

} // namespace
} // namespace room_test
