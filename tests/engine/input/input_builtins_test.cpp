// The keyboard and mouse built-ins over the latched frame state: the
// collective key and button codes, codes out of range, the clearing
// built-ins, and that every answer is a real.
#include "engine/input/input_builtins.h"

#include <gtest/gtest.h>

#include "engine/core/rvalue.h"
#include "engine/input/input_latch.h"
#include "engine/input/input_state.h"

namespace {

class InputBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        IO_ClearSystemKeys();
        IO_Init();
        IO_UpdateFrame();
    }
    void TearDown() override { IO_Init(); }
};

using Routine = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);

// The routine's answer for one integer argument; -1 when it is no real.
double Call(Routine routine, int32_t argument)
{
    RValue arg(argument);
    RValue result;
    routine(&result, nullptr, nullptr, 1, &arg);
    return result.Kind() == VALUE_REAL ? result.val : -1.0;
}

TEST_F(InputBuiltinsTest, KeyTestsWithTheCollectiveCodes)
{
    struct Case {
        Routine routine;
        int32_t key;
        double idle, held; // nothing held; 'A' held since the last step
    };
    const Case cases[] = {
        {F_keyboard_check, 0, 1, 0},          {F_keyboard_check, 1, 0, 1},
        {F_keyboard_check, 'A', 0, 1},        {F_keyboard_check, 300, 0, 0},
        {F_keyboard_check, -5, 0, 0},         {F_keyboard_check_pressed, 0, 1, 1},
        {F_keyboard_check_pressed, 1, 0, 0},  {F_keyboard_check_released, 0, 1, 1},
        {F_keyboard_check_released, 300, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.routine, c.key), c.idle) << "idle, key " << c.key;
    IO_OnKeyDown('A', 0, false);
    IO_UpdateFrame();
    IO_UpdateFrame(); // held, but not pressed in this step
    for (const Case& c : cases) EXPECT_EQ(Call(c.routine, c.key), c.held) << "held, key " << c.key;
}

TEST_F(InputBuiltinsTest, MouseTestsWithTheCollectiveCodes)
{
    IO_OnMouseDown(3, 0, 0);
    IO_UpdateFrame();
    const struct {
        Routine routine;
        int32_t button;
        double expected;
    } cases[] = {
        {F_mouse_check_button, -1, 1}, {F_mouse_check_button, 0, 0},          {F_mouse_check_button, 3, 1},
        {F_mouse_check_button, 1, 0},  {F_mouse_check_button, 4, 0},          {F_mouse_check_button_pressed, -1, 1},
        {F_mouse_check_button_pressed, 4, 0}, {F_mouse_check_button_released, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.routine, c.button), c.expected) << "button " << c.button;
    EXPECT_TRUE(IO_MouseButtonReleased(0, 42)) << "a device outside 0..9 has no flag set";
}

TEST_F(InputBuiltinsTest, MouseClearTakesAnyOrOneButton)
{
    for (int32_t b = 1; b <= 3; ++b) IO_OnMouseDown(b, 0, 0);
    IO_UpdateFrame();
    Call(F_mouse_clear, 7);
    for (int32_t b = 1; b <= 3; ++b) EXPECT_TRUE(IO_ButtonDown(b, 0)) << b;
    Call(F_mouse_clear, -1);
    for (int32_t b = 1; b <= 3; ++b) {
        EXPECT_FALSE(IO_ButtonDown(b, 0)) << b;
        EXPECT_FALSE(IO_ButtonPressed(b, 0)) << b;
    }
    IO_UpdateFrame();
    EXPECT_FALSE(IO_ButtonDown(1, 0)) << "the pending copy was cleared too";
}

TEST_F(InputBuiltinsTest, KeyMapAndKeyboardClear)
{
    RValue args[2] = {RValue(65), RValue(66)};
    RValue result;
    F_keyboard_set_map(&result, nullptr, nullptr, 2, args);
    EXPECT_EQ(Call(F_keyboard_get_map, 65), 66);
    EXPECT_EQ(Call(F_keyboard_get_map, 300), 300);
    IO_OnKeyDown(65, 0, false);
    IO_UpdateFrame();
    EXPECT_EQ(Call(F_keyboard_check, 66), 1);
    Call(F_keyboard_clear, 66);
    EXPECT_EQ(Call(F_keyboard_check, 66), 0);
    F_keyboard_unset_map(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Call(F_keyboard_get_map, 65), 65);
}

TEST_F(InputBuiltinsTest, LastCharacterIsASignedByte)
{
    IO_SetLastChar(200);
    EXPECT_EQ(IO_GetLastChar(), -56);
}

} // namespace
