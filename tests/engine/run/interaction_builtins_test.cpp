// The interaction group: every row under its name and argument count in the
// group's order (the virtual-keyboard and gesture rows only for header major
// version 2), the legacy shows that clear input, show_info, load_info and
// show_error's message taken as it is.
#include "engine/run/interaction_builtins.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/data/gen8.h"
#include "engine/input/input_latch.h"
#include "tests/engine/core/object_cleanup.h"

namespace {

using object_cleanup::Str;

std::string InteractionRows(bool major2)
{
    std::string rows =
        "splash_set_caption 1 splash_set_fullscreen 1 splash_set_border 1 splash_set_adapt 1 splash_set_top 1 "
        "splash_set_main 1 splash_set_cursor 1 splash_set_interrupt 1 splash_set_stop_key 1 "
        "splash_set_stop_mouse 1 splash_set_color 1 splash_set_scale 1 splash_set_size 2 splash_show_image 2 "
        "splash_show_text 2 splash_show_video 2 show_image 3 show_video 3 show_text 4 show_message 1 "
        "show_question 1 show_message_async 1 show_question_async 1 show_error 2 show_info 0 load_info 1 "
        "highscore_add 2 highscore_clear 0 highscore_name 1 highscore_value 1 draw_highscore 4 get_integer 2 "
        "get_string 2 get_integer_async 2 get_string_async 2 get_login_async 2 get_open_filename 2 "
        "get_open_filename_ext 4 get_save_filename 2 get_save_filename_ext 4 keyboard_check 1 "
        "keyboard_check_pressed 1 keyboard_check_released 1 keyboard_check_direct 1 keyboard_key_press 1 "
        "keyboard_key_release 1 keyboard_get_numlock 0 keyboard_set_numlock 1 keyboard_set_map 2 "
        "keyboard_get_map 1 keyboard_unset_map 0 mouse_check_button 1 mouse_check_button_pressed 1 "
        "mouse_check_button_released 1 mouse_wheel_up 0 mouse_wheel_down 0 keyboard_clear 1 mouse_clear 1 "
        "io_clear 0 device_mouse_dbclick_enable 1 browser_input_capture 1";
    if (major2) {
        rows += " keyboard_virtual_show 4 keyboard_virtual_hide 0 keyboard_virtual_status 0 "
                "keyboard_virtual_height 0 gesture_drag_time 1 gesture_drag_distance 1 gesture_flick_speed 1 "
                "gesture_double_tap_time 1 gesture_double_tap_distance 1 gesture_pinch_distance 1 "
                "gesture_pinch_angle_towards 1 gesture_pinch_angle_away 1 gesture_rotate_time 1 "
                "gesture_rotate_angle 1 gesture_tap_count 1 gesture_get_drag_time 0 gesture_get_drag_distance 0 "
                "gesture_get_flick_speed 0 gesture_get_double_tap_time 0 gesture_get_double_tap_distance 0 "
                "gesture_get_pinch_distance 0 gesture_get_pinch_angle_towards 0 gesture_get_pinch_angle_away 0 "
                "gesture_get_rotate_time 0 gesture_get_rotate_angle 0 gesture_get_tap_count 0";
    }
    return rows;
}

std::vector<std::pair<std::string, int32_t>> Rows(const std::string& list)
{
    std::vector<std::pair<std::string, int32_t>> rows;
    std::istringstream in(list);
    std::string name;
    int32_t count;
    while (in >> name >> count) rows.emplace_back(name, count);
    return rows;
}

class InteractionBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_FunctionTable;
        g_FunctionTable = BuiltinFunctionTable{};
        m_header = g_GameHeader;
    }
    void TearDown() override
    {
        MemoryManager::Free(g_FunctionTable.entries);
        g_FunctionTable = m_saved;
        g_GameHeader = m_header;
    }

    // The result's text or number, the message raised, and the console.
    static std::string Run(BuiltinRoutine routine, const char* name, std::vector<RValue> args,
                           std::string* console = nullptr)
    {
        RValue result;
        testing::internal::CaptureStdout();
        const std::string raised = object_cleanup::RaisedBy([&] {
            BuiltinNameScope scope(name);
            routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        });
        const std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        if (raised != "<nothing raised>") return raised;
        return result.Kind() == VALUE_REAL ? std::to_string(int(result.val)) : "<undefined>";
    }

    BuiltinFunctionTable m_saved;
    GameHeader m_header;
};

TEST_F(InteractionBuiltinsTest, GroupRegistersItsRowsInOrder)
{
    for (const int32_t major : {1, 2}) {
        g_FunctionTable.count = 0;
        g_GameHeader.majorVersion = major;
        Function_Interaction_Init();
        std::vector<std::pair<std::string, int32_t>> registered;
        for (int32_t i = 0; i < g_FunctionTable.count; ++i)
            registered.emplace_back(g_FunctionTable.entries[i].name, g_FunctionTable.entries[i].argumentCount);
        EXPECT_EQ(registered, Rows(InteractionRows(major >= 2))) << "major " << major;
    }
}

TEST_F(InteractionBuiltinsTest, InfoBuiltinsSayTheyAreNotSupported)
{
    std::string console;
    EXPECT_EQ(Run(F_show_info, "show_info", {}, &console), "<undefined>");
    EXPECT_EQ(console, "show_info(str) not supported\n");
    EXPECT_EQ(Run(F_load_info, "load_info", {Str("x")}, &console), "0");
    EXPECT_EQ(console, "load_info(str) not supported\n");
}

TEST_F(InteractionBuiltinsTest, ShowErrorTakesItsTextAsTheMessage)
{
    for (const bool abort : {false, true}) {
        EXPECT_EQ(Run(F_show_error, "show_error", {Str("%s%d"), RValue(abort ? 1 : 0)}), "%s%d") << abort;
    }
}

TEST_F(InteractionBuiltinsTest, LegacyShowsClearTheInput)
{
    IO_Init();
    IO_UpdateFrame();
    IO_OnKeyDown('A', 0, false);
    IO_UpdateFrame();
    ASSERT_TRUE(IO_KeyDown('A'));
    EXPECT_EQ(Run(F_show_text, "show_text", {Str("a.txt"), RValue(1), RValue(0xFF), RValue(0)}), "<undefined>");
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_TRUE(Splash_GetSettings().fullscreen);
    EXPECT_FALSE(Splash_GetSettings().main);
    EXPECT_EQ(Splash_GetSettings().colour, 0xFF);
    IO_Init();
}

} // namespace
