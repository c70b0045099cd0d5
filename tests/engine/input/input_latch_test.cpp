#include "engine/input/input_latch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/input/input_state.h"
#include "engine/input/keycodes.h"

namespace {

class InputLatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        IO_ClearSystemKeys();
        IO_Init();
        // The first update adopts the (cleared) frame copy as the pending one.
        IO_UpdateFrame();
    }
    void TearDown() override
    {
        IO_Init();
        IO_ClearSystemKeys();
    }
};

// One key's frame flags as "DPR", '-' for a clear flag.
std::string KeyFlags(int32_t key)
{
    std::string s = "---";
    if (IO_KeyDown(key)) s[0] = 'D';
    if (IO_KeyPressed(key)) s[1] = 'P';
    if (IO_KeyReleased(key)) s[2] = 'R';
    return s;
}

std::string ButtonFlags(int32_t button)
{
    std::string s = "---";
    if (IO_ButtonDown(button, 0)) s[0] = 'D';
    if (IO_ButtonPressed(button, 0)) s[1] = 'P';
    if (IO_ButtonReleased(button, 0)) s[2] = 'R';
    return s;
}

// A script of messages and steps: "d65" key down, "r65" auto-repeated key
// down, "u65" key up, "D1"/"U1" mouse button down/up, "|" one step, after
// which the observed flags are recorded.
std::vector<std::string> RunScript(const std::vector<std::string>& script, int32_t observed, bool mouse = false)
{
    std::vector<std::string> seen;
    for (const std::string& op : script) {
        if (op == "|") {
            IO_UpdateFrame();
            seen.push_back(mouse ? ButtonFlags(observed) : KeyFlags(observed));
            continue;
        }
        const int32_t value = std::stoi(op.substr(1));
        switch (op[0]) {
        case 'd': IO_OnKeyDown(value, 0, false); break;
        case 'r': IO_OnKeyDown(value, 0, true); break;
        case 'u': IO_OnKeyUp(value, 0); break;
        case 'D': IO_OnMouseDown(value, 0, 0); break;
        case 'U': IO_OnMouseUp(value, 0, 0); break;
        default: ADD_FAILURE() << op;
        }
    }
    return seen;
}

struct LatchCase {
    const char* name;
    std::vector<std::string> script;
    int32_t observed;
    std::vector<std::string> expected; // flags after each step
};

TEST_F(InputLatchTest, KeyEdgesLastExactlyOneStep)
{
    const LatchCase cases[] = {
        {"tap between two steps: pressed and released once, never held", {"d65", "u65", "|", "|"}, 65, {"-PR", "---"}},
        {"held over steps", {"d65", "|", "|", "u65", "|", "|"}, 65, {"DP-", "D--", "--R", "---"}},
        {"auto-repeat does not press again", {"d65", "|", "r65", "r65", "|"}, 65, {"DP-", "D--"}},
        {"a second down while held does not press again", {"d65", "|", "d65", "|"}, 65, {"DP-", "D--"}},
        {"up and down again within one step", {"d65", "|", "u65", "d65", "|"}, 65, {"DP-", "DPR"}},
        {"a repeat as the first message does not press", {"r65", "|"}, 65, {"D--"}},
        {"codes above 255 are ignored", {"d300", "|"}, 300, {"---"}},
        {"code 255 is kept", {"d255", "|"}, 255, {"DP-"}},
    };
    for (const LatchCase& c : cases) {
        SetUp();
        EXPECT_EQ(RunScript(c.script, c.observed), c.expected) << c.name;
    }
}

TEST_F(InputLatchTest, MouseTapBetweenStepsIsOnlyReleased)
{
    const LatchCase cases[] = {
        {"tap: the up clears the pending press", {"D1", "U1", "|", "|"}, 1, {"--R", "---"}},
        {"held over steps", {"D1", "|", "|", "U1", "|"}, 1, {"DP-", "D--", "--R"}},
        {"right button", {"D2", "|"}, 2, {"DP-"}},
        {"button 4 is ignored", {"D4", "|"}, 4, {"---"}},
    };
    for (const LatchCase& c : cases) {
        SetUp();
        EXPECT_EQ(RunScript(c.script, c.observed, true), c.expected) << c.name;
    }
    EXPECT_FALSE(IO_ButtonDown(0, 0));
    EXPECT_FALSE(IO_ButtonDown(4, 0));
    EXPECT_FALSE(IO_ButtonDown(1, 10));
    EXPECT_FALSE(IO_ButtonDown(1, -1));
}

TEST_F(InputLatchTest, MouseButtonValuesFollowDeviceZero)
{
    IO_OnMouseDown(2, 0, 0);
    IO_UpdateFrame();
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    EXPECT_EQ(IO_GetMouseLastButton(0), 2);
    IO_OnMouseUp(2, 0, 0);
    IO_UpdateFrame();
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseLastButton(0), 2);
}

TEST_F(InputLatchTest, CurrentKeyFallsBackToThePreviousHeldKey)
{
    struct Step {
        const char* op;
        int32_t key;
        int32_t expected; // keyboard_key after the step
    };
    const Step steps[] = {{"d", 65, 65}, {"d", 66, 66}, {"u", 66, 65}, {"u", 65, 0},
                          // Releasing A while B is current leaves B.
                          {"d", 65, 65}, {"d", 66, 66}, {"u", 65, 66}, {"u", 66, 0}};
    for (const Step& s : steps) {
        if (s.op[0] == 'd') {
            IO_OnKeyDown(s.key, 0, false);
        } else {
            IO_OnKeyUp(s.key, 0);
        }
        IO_UpdateFrame();
        EXPECT_EQ(IO_GetKeyboardKey(), s.expected) << s.op << s.key;
    }
    EXPECT_EQ(IO_GetLastKey(), 66);
}

TEST_F(InputLatchTest, SettingLastKeyClearsTheCurrentKeyUntilTheNextKeyDown)
{
    IO_OnKeyDown(65, 0, false);
    IO_UpdateFrame();
    IO_SetLastKey(13); // a script's write during the step
    IO_UpdateFrame();
    EXPECT_EQ(IO_GetLastKey(), 13);
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    EXPECT_TRUE(IO_KeyDown(65));
    IO_OnKeyDown(65, 0, true);
    IO_UpdateFrame();
    EXPECT_EQ(IO_GetKeyboardKey(), 65);
    EXPECT_EQ(IO_GetLastKey(), 65);
}

TEST_F(InputLatchTest, SettingKeyboardKeyLastsUntilTheNextPoll)
{
    IO_SetKeyboardKey(300);
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    IO_SetKeyboardKey(65);
    EXPECT_EQ(IO_GetKeyboardKey(), 65);
    IO_UpdateFrame();
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
}

TEST_F(InputLatchTest, KeyMapTranslatesArrivingCodes)
{
    IO_SetKeyMap(65, 66);
    IO_SetKeyMap(300, 1); // ignored
    EXPECT_EQ(IO_GetKeyMap(65), 66);
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_OnKeyDown(65, 0, false);
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyPressed(66));
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_EQ(IO_GetLastKey(), 66);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(65), 65);
}

TEST_F(InputLatchTest, CharactersBuildTheKeyboardString)
{
    struct CharCase {
        const char* name;
        std::vector<int32_t> chars;
        const char* text;
        int32_t lastChar;
    };
    const CharCase cases[] = {
        {"plain text", {'a', 'b', 'c'}, "abc", 'c'},
        {"backspace removes one", {'a', 'b', 8}, "a", 8},
        {"backspace on empty changes only the last character", {8}, "", 8},
        {"tab is not added", {9}, "", 9},
        {"line feed is not added", {'x', 10}, "x", 10},
        {"non-ASCII is stored as UTF-8; the last character is a signed byte", {'a', 0xE9}, "a\xC3\xA9", -23},
    };
    for (const CharCase& c : cases) {
        SetUp();
        for (int32_t ch : c.chars) IO_OnChar(ch);
        IO_UpdateFrame();
        EXPECT_STREQ(IO_GetKeyboardString(), c.text) << c.name;
        EXPECT_EQ(IO_GetLastChar(), c.lastChar) << c.name;
    }
}

TEST_F(InputLatchTest, TypingPastTheLimitRestartsTheString)
{
    for (int32_t i = 0; i < 1022; ++i) IO_OnChar('a');
    IO_OnChar('b'); // the 1023rd
    IO_UpdateFrame();
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1023u);
    IO_OnChar('c');
    IO_UpdateFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "bc");
}

TEST_F(InputLatchTest, ScriptWrittenStringReachesThePendingCopy)
{
    // 2000 characters keep the first 1024; the next typed one restarts the
    // string with the 1024th.
    std::string text(2000, 'x');
    text[1023] = 'y';
    IO_SetKeyboardString(text.c_str());
    IO_OnChar('z');
    IO_UpdateFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "yz");

    // Cleared during a step, then typed into before the next one.
    IO_SetKeyboardString("");
    IO_OnChar('q');
    IO_UpdateFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "q");

    // Cleared with nothing typed: stays empty.
    IO_SetKeyboardString("");
    IO_UpdateFrame();
    IO_UpdateFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputLatchTest, SidedShiftComesFromTheSystemKeyState)
{
    IO_OnKeyDown(VK_SHIFT, 1, false);
    IO_SetSystemKey(VK_LSHIFT, true);
    IO_UpdateFrame();
    EXPECT_EQ(KeyFlags(VK_SHIFT), "DP-");
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "DP-");
    EXPECT_EQ(KeyFlags(VK_RSHIFT), "---");
    IO_UpdateFrame();
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "D--");
    IO_OnKeyUp(VK_SHIFT, 0);
    IO_ClearSystemKeys();
    IO_UpdateFrame();
    EXPECT_EQ(KeyFlags(VK_SHIFT), "--R");
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "--R");
}

TEST_F(InputLatchTest, WheelFlagsLastOneStep)
{
    bool handled = false;
    IO_OnWheelUp(0, 0, 0, &handled);
    EXPECT_TRUE(handled);
    IO_UpdateFrame();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(10));
    IO_UpdateFrame();
    EXPECT_FALSE(IO_WheelUp(0));
}

TEST_F(InputLatchTest, ClearingReachesBothCopies)
{
    IO_OnKeyDown(65, 0, false);
    IO_OnKeyDown(66, 0, false);
    IO_OnChar('a');
    IO_OnMouseDown(1, 0, 0);
    IO_UpdateFrame();
    IO_ClearKey(65);
    IO_UpdateFrame();
    EXPECT_EQ(KeyFlags(65), "---"); // the pending copy was cleared too
    EXPECT_EQ(KeyFlags(66), "D--");

    IO_Clear();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(ButtonFlags(1), "---");
    IO_UpdateFrame();
    EXPECT_EQ(KeyFlags(66), "---");
    EXPECT_EQ(ButtonFlags(1), "---");
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
}

TEST_F(InputLatchTest, MousePositionAndTouchPointZero)
{
    IO_OnMouseMove(10, 20);
    IO_OnMouseDown(1, 5, 7);
    const TouchPoint& window = IO_GetWindowTouchPoints()[0];
    EXPECT_EQ(uint32_t(window.state), TOUCH_STATE_MOUSE_DOWN);
    EXPECT_EQ(window.x, 5);
    EXPECT_EQ(window.y, 7);
    EXPECT_EQ(IO_GetTouchPoints()[0].state, 0); // not copied yet
    IO_CopyTouchPoints();
    EXPECT_EQ(uint32_t(IO_GetTouchPoints()[0].state), TOUCH_STATE_MOUSE_DOWN);

    IO_UpdateFrame();
    const IOFrameState& frame = IO_GetFrameState();
    EXPECT_EQ(frame.windowMouseX, 10);
    EXPECT_EQ(frame.windowMouseY, 20);
    EXPECT_EQ(frame.deviceX[0], 10);
    EXPECT_EQ(frame.deviceY[0], 20);
    EXPECT_EQ(window.x, 10); // the poll moves point 0 to the mouse
    IO_OnMouseUp(1, 3, 4);
    EXPECT_EQ(window.state, 0);
}

} // namespace
