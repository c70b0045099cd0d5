// The step's keyboard and mouse event phases over the per-event object
// lists: which raises each step makes (a listener records them), and which
// instances the at-cursor and enter/leave forms reach. The input latch is
// driven through its window-message receivers; the mouse's room position is
// its window position (a room without views, the window its size).
#include "engine/runtime/input_events.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/graphics/display.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/present.h"
#include "engine/graphics/view_mapping.h"
#include "engine/input/input_latch.h"
#include "engine/input/keycodes.h"
#include "tests/engine/world/collision_test_support.h"

namespace {

using collision_test::CollisionTest;
using world_test::Log;

using Raise = std::pair<int32_t, int32_t>; // kind, subtype

std::vector<Raise>& Raises()
{
    static std::vector<Raise> raises;
    return raises;
}

void Record(int32_t kind, int32_t subtype) { Raises().emplace_back(kind, subtype); }

// The subtypes raised of one kind, in order.
std::vector<int32_t> Subtypes(int32_t kind)
{
    std::vector<int32_t> subtypes;
    for (const Raise& r : Raises()) {
        if (r.first == kind) subtypes.push_back(r.second);
    }
    return subtypes;
}

enum Object : int32_t { kWatcher, kOther };
enum Row : int32_t { kEnterRow, kLeaveRow, kLeftPressRow, kGlobalLeftPressRow, kAnyKeyRow, kShiftReleaseRow };

class InputEventsTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_visible = g_Pacing.windowVisible;
        m_version2 = Game_Version2Flag;
        m_display = g_Display;
        g_Pacing.windowVisible = true;
        // A window the room's size, no views: room pixels are window pixels.
        m_room.width = m_room.height = kRoomSize;
        g_Display.displayWidth = g_Display.frameBufferWidth = kRoomSize;
        g_Display.displayHeight = g_Display.frameBufferHeight = kRoomSize;
        g_Display.keepAspect = false;
        ViewMapping_TestReset();
        Game_Version2Flag = false;
        IO_ClearSystemKeys();
        IO_Init();
        IO_UpdateFrame();
        InputEvents_TestReset();
        InputEvents_SetRaiseListener(Record);
        Raises().clear();
    }

    void TearDown() override
    {
        InputEvents_TestReset();
        IO_Init();
        IO_ClearSystemKeys();
        g_Pacing.windowVisible = m_visible;
        Game_Version2Flag = m_version2;
        g_Display = m_display;
        CollisionTest::TearDown();
    }

    // One step's input: the update, then both event phases.
    static void Step()
    {
        Raises().clear();
        Log().clear();
        IO_UpdateFrame();
        IO_QueueKeyboardEvents();
        IO_QueueMouseEvents();
    }

    static std::vector<int32_t> RowsOf(int32_t row)
    {
        std::vector<int32_t> selves;
        for (const world_test::EventRecord& r : Log()) {
            if (r.row == row) selves.push_back(r.self);
        }
        return selves;
    }

private:
    static constexpr int32_t kRoomSize = 256;
    bool m_visible = false;
    bool m_version2 = false;
    DisplayState m_display;
};

TEST_F(InputEventsTest, LeftShiftIsHeldEveryStepAndReleasedInOne)
{
    CObjectDef* def = Def(kWatcher);
    AddEvent(def, EVENT_KEYBOARD, 1, kAnyKeyRow);
    AddEvent(def, EVENT_KEYRELEASE, VK_SHIFT, kShiftReleaseRow);
    Link();
    Object_BuildEventLists();
    CInstance* watcher = New(kWatcher);

    IO_SetSystemKey(VK_LSHIFT, true);
    IO_OnKeyDown(VK_SHIFT, 1, false);
    for (int step = 0; step < 3; ++step) {
        Step();
        EXPECT_EQ(Subtypes(EVENT_KEYBOARD), (std::vector<int32_t>{VK_SHIFT, VK_LSHIFT, 1})) << "step " << step;
        EXPECT_EQ(Subtypes(EVENT_KEYRELEASE), std::vector<int32_t>{0}) << "step " << step;
        EXPECT_EQ(RowsOf(kAnyKeyRow), std::vector<int32_t>{watcher->id});
    }
    EXPECT_EQ(Subtypes(EVENT_KEYPRESS), std::vector<int32_t>{0}) << "pressed only in the first step";

    IO_SetSystemKey(VK_LSHIFT, false);
    IO_OnKeyUp(VK_SHIFT, 0);
    Step();
    EXPECT_EQ(Subtypes(EVENT_KEYRELEASE), (std::vector<int32_t>{VK_SHIFT, VK_LSHIFT, 1}));
    EXPECT_EQ(Subtypes(EVENT_KEYBOARD), std::vector<int32_t>{0});
    EXPECT_EQ(RowsOf(kShiftReleaseRow), std::vector<int32_t>{watcher->id});
    Step();
    EXPECT_EQ(Subtypes(EVENT_KEYRELEASE), std::vector<int32_t>{0});
}

TEST_F(InputEventsTest, KeyCodesBelowEightNeverRaiseEvents)
{
    IO_SetKeyMap('A', 1);
    IO_OnKeyDown('A', 0, false);
    Step();
    ASSERT_TRUE(IO_KeyDown(1));
    EXPECT_EQ(Subtypes(EVENT_KEYBOARD), std::vector<int32_t>{0});
    EXPECT_EQ(Subtypes(EVENT_KEYPRESS), std::vector<int32_t>{0});
}

TEST_F(InputEventsTest, KeyTappedBetweenStepsIsHeldPressedAndReleased)
{
    IO_OnKeyDown('A', 0, false);
    IO_OnKeyUp('A', 0);
    Step();
    EXPECT_EQ(Subtypes(EVENT_KEYBOARD), (std::vector<int32_t>{'A', 1}));
    EXPECT_EQ(Subtypes(EVENT_KEYPRESS), (std::vector<int32_t>{'A', 1}));
    EXPECT_EQ(Subtypes(EVENT_KEYRELEASE), (std::vector<int32_t>{'A', 1}));
}

TEST_F(InputEventsTest, ClickBetweenStepsRaisesOnlyTheReleaseEvents)
{
    IO_OnMouseDown(1, 5, 5);
    IO_OnMouseUp(1, 5, 5);
    Step();
    // No button held or pressed: the no-button event, then the release.
    EXPECT_EQ(Subtypes(EVENT_MOUSE), (std::vector<int32_t>{3, 7, 13, 56, 10, 11}));
}

TEST_F(InputEventsTest, ButtonEventsFollowTheDataFormat)
{
    IO_OnMouseDown(2, 5, 5);
    Step();
    EXPECT_EQ(Subtypes(EVENT_MOUSE), (std::vector<int32_t>{1, 51, 5, 12, 54, 10, 11})) << "held before pressed";

    IO_OnMouseUp(2, 5, 5);
    IO_OnMouseDown(3, 5, 5);
    Game_Version2Flag = true;
    Step();
    EXPECT_EQ(Subtypes(EVENT_MOUSE), (std::vector<int32_t>{6, 12, 55, 2, 52, 8, 13, 57, 10, 11}))
        << "current format: pressed, then held";
}

TEST_F(InputEventsTest, WheelRaisesItsGlobalEvents)
{
    bool handled = false;
    IO_OnWheelUp(0, 0, 0, &handled);
    IO_OnWheelDown(0, 0, 0, &handled);
    Step();
    EXPECT_EQ(Subtypes(EVENT_MOUSE), (std::vector<int32_t>{3, 10, 11, 60, 61}));
}

TEST_F(InputEventsTest, AtCursorEventsReachOnlyTheInstanceUnderTheMouse)
{
    for (int32_t object : {kWatcher, kOther}) {
        CObjectDef* def = BoxDef(object);
        AddEvent(def, EVENT_MOUSE, 4, kLeftPressRow);
        AddEvent(def, EVENT_MOUSE, 53, kGlobalLeftPressRow);
    }
    Link();
    Object_BuildEventLists();
    CInstance* under = Place(kWatcher, 100, 100);
    CInstance* away = Place(kOther, 10, 10);

    IO_OnMouseMove(108, 104);
    IO_OnMouseDown(1, 108, 104);
    Step();
    EXPECT_EQ(RowsOf(kLeftPressRow), std::vector<int32_t>{under->id});
    EXPECT_EQ(RowsOf(kGlobalLeftPressRow), (std::vector<int32_t>{under->id, away->id}));
    int32_t x = 0, y = 0, px = 0, py = 0;
    IO_GetMouseRoomPosition(&x, &y, &px, &py);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(108, 104));
}

TEST_F(InputEventsTest, NewInstancesGetOneLeaveOrEnterInTheirFirstStep)
{
    CObjectDef* def = BoxDef(kWatcher);
    AddEvent(def, EVENT_MOUSE, 10, kEnterRow);
    AddEvent(def, EVENT_MOUSE, 11, kLeaveRow);
    Link();
    Object_BuildEventLists();
    CInstance* away = Place(kWatcher, 100, 100);
    CInstance* under = Place(kWatcher, 0, 0);
    IO_OnMouseMove(4, 4);

    Step();
    EXPECT_EQ(RowsOf(kLeaveRow), std::vector<int32_t>{away->id});
    EXPECT_EQ(RowsOf(kEnterRow), std::vector<int32_t>{under->id});
    Step();
    EXPECT_TRUE(RowsOf(kLeaveRow).empty());
    EXPECT_TRUE(RowsOf(kEnterRow).empty());

    IO_OnMouseMove(104, 104);
    Step();
    EXPECT_EQ(RowsOf(kEnterRow), std::vector<int32_t>{away->id});
    EXPECT_EQ(RowsOf(kLeaveRow), std::vector<int32_t>{under->id});
}

TEST_F(InputEventsTest, NothingWhileTheWindowIsHidden)
{
    g_Pacing.windowVisible = false;
    IO_OnMouseDown(1, 5, 5);
    Step();
    EXPECT_TRUE(Subtypes(EVENT_MOUSE).empty());
}

} // namespace
