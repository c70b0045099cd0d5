#include "engine/run/builtin_groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/not_built.h"
#include "engine/core/rvalue.h"
#include "engine/data/gen8.h"
#include "engine/run/command_line.h"
#include "engine/run/interaction_builtins.h"
#include "engine/world/motion_grid.h"

namespace {

// "name count" pairs, whitespace separated.
std::vector<std::pair<std::string, int32_t>> Rows(const std::string& list)
{
    std::vector<std::pair<std::string, int32_t>> rows;
    std::istringstream in(list);
    std::string name;
    int32_t count;
    while (in >> name >> count) rows.emplace_back(name, count);
    return rows;
}

const char* const kGameRows =
    "move_random 2 place_free 2 place_empty 2 place_meeting 3 place_snapped 2 move_snap 2 move_towards_point 3 "
    "move_contact_solid 2 move_contact_all 2 move_outside_solid 2 move_outside_all 2 move_bounce_solid 1 "
    "move_bounce_all 1 move_wrap 3 motion_set 2 motion_add 2 distance_to_point 2 distance_to_object 1 path_start 4 "
    "path_end 0 mp_linear_step 4 mp_linear_path 5 mp_linear_step_object 4 mp_linear_path_object 5 "
    "mp_potential_settings 4 mp_potential_step 4 mp_potential_path 6 mp_potential_step_object 4 "
    "mp_potential_path_object 6 mp_grid_create 6 mp_grid_destroy 1 mp_grid_clear_all 1 mp_grid_clear_cell 3 "
    "mp_grid_clear_rectangle 5 mp_grid_add_cell 3 mp_grid_get_cell 3 mp_grid_add_rectangle 5 "
    "mp_grid_add_instances 3 mp_grid_path 7 mp_grid_draw 1 mp_grid_to_ds_grid 1 collision_point 5 "
    "collision_point_list 7 collision_rectangle 7 collision_rectangle_list 9 collision_circle 6 "
    "collision_circle_list 8 collision_ellipse 7 collision_ellipse_list 9 collision_line 7 collision_line_list 9 "
    "instance_find 2 instance_exists 1 instance_number 1 instance_position 3 instance_position_list 5 "
    "instance_nearest 3 instance_furthest 3 instance_place 3 instance_place_list 5 instance_create_depth 4 "
    "instance_create_layer 4 instance_copy 1 instance_change 2 instance_destroy -1 position_empty 2 "
    "position_meeting 3 position_destroy 2 position_change 4 instance_id_get 1 instance_deactivate_all 1 "
    "instance_deactivate_object 1 instance_deactivate_region 6 instance_activate_all 0 instance_activate_object 1 "
    "instance_activate_region 5 room_goto 1 room_goto_previous 0 room_goto_next 0 room_previous 1 room_next 1 "
    "room_restart 0 game_end -1 game_restart 0 game_load 1 game_save 1 game_save_buffer 1 game_load_buffer 1 "
    "transition_define 2 transition_exists 1 sleep 1 scheduler_resolution_set 1 scheduler_resolution_get 0 "
    "point_in_rectangle 6 point_in_triangle 8 point_in_circle 5 rectangle_in_rectangle 8 "
    "rectangle_in_triangle 10 rectangle_in_circle 7";

const char* const kDateRows =
    "date_current_datetime 0 date_create_datetime 6 date_valid_datetime 6 date_inc_year 2 date_inc_month 2 "
    "date_inc_week 2 date_inc_day 2 date_inc_hour 2 date_inc_minute 2 date_inc_second 2 date_get_year 1 "
    "date_get_month 1 date_get_day 1 date_get_hour 1 date_get_minute 1 date_get_second 1 date_get_weekday 1 "
    "date_get_day_of_year 1 date_get_week 1 date_get_hour_of_year 1 date_get_minute_of_year 1 "
    "date_get_second_of_year 1 date_year_span 2 date_month_span 2 date_week_span 2 date_day_span 2 "
    "date_hour_span 2 date_minute_span 2 date_second_span 2 date_compare_datetime 2 date_compare_date 2 "
    "date_compare_time 2 date_date_of 1 date_time_of 1 date_datetime_string 1 date_date_string 1 "
    "date_time_string 1 date_days_in_month 1 date_days_in_year 1 date_leap_year 1 date_is_today 1 "
    "date_set_timezone 1 date_get_timezone 0 ";

std::string MiscRows(bool external, bool layers)
{
    std::string rows = "event_inherited 0 event_perform 2 event_user 1 event_perform_object 3 ";
    if (external) rows += "external_define -1 external_call -1 external_free 1 ";
    rows += "window_handle 0 window_device 0 show_debug_message 1 show_debug_overlay 1 debug_event 1 "
            "debug_get_callstack 0 ";
    if (layers) rows += "gif_add_surface 3 gif_save 2 gif_save_buffer 1 gif_open -1 ";
    rows += "alarm_set 2 alarm_get 1 variable_global_exists 1 variable_global_get 1 variable_global_set 2 "
            "variable_instance_exists 2 variable_struct_exists 2 variable_instance_get 2 variable_struct_get 2 "
            "variable_instance_set 3 variable_struct_set 3 variable_struct_set_pre 3 variable_struct_set_post 3 "
            "variable_instance_get_names 1 variable_struct_get_names 1 variable_instance_names_count 1 "
            "variable_struct_names_count 1 variable_struct_remove 2 ";
    if (layers) {
        rows += "gc_collect 0 gc_enable 1 gc_is_enabled 0 gc_get_stats 0 gc_target_frame_time 1 "
                "gc_get_target_frame_time 1 ";
    }
    rows += "clipboard_has_text 0 clipboard_set_text 1 clipboard_get_text 0 ";
    rows += kDateRows;
    rows += "game_set_speed 2 game_get_speed 2 extension_get_string 2";
    return rows;
}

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

class BuiltinGroupsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_FunctionTable;
        g_FunctionTable = BuiltinFunctionTable{};
        m_header = g_GameHeader;
        m_steam = g_CommandLine.steam;
    }
    void TearDown() override
    {
        MemoryManager::Free(g_FunctionTable.entries);
        g_FunctionTable = m_saved;
        g_GameHeader = m_header;
        g_CommandLine.steam = m_steam;
    }

    // The table's rows from position from on.
    static std::vector<std::pair<std::string, int32_t>> Registered(int32_t from = 0)
    {
        std::vector<std::pair<std::string, int32_t>> rows;
        for (int32_t i = from; i < g_FunctionTable.count; ++i) {
            rows.emplace_back(g_FunctionTable.entries[i].name, g_FunctionTable.entries[i].argumentCount);
        }
        return rows;
    }

    BuiltinFunctionTable m_saved;
    GameHeader m_header;
    bool m_steam = false;
};

TEST_F(BuiltinGroupsTest, GameGroupRegistersItsRowsInOrder)
{
    Function_Game_Init();
    EXPECT_EQ(g_FunctionTable.count, 99);
    EXPECT_EQ(Registered(), Rows(kGameRows));
}

TEST_F(BuiltinGroupsTest, MiscGroupFollowsTheHeaderAndTheStoreSwitch)
{
    struct Case {
        const char* name;
        int32_t major;
        uint32_t infoFlags;
        bool steam;
        bool external, layers;
    };
    const Case cases[] = {
        {"major 1", 1, 0, false, true, false},
        {"major 2", 2, 0, false, true, true},
        {"-steam", 2, 0, true, false, true},
        {"header store bit", 1, HEADER_INFO_STORE_PLATFORM, false, false, false},
    };
    for (const Case& c : cases) {
        g_FunctionTable.count = 0;
        g_GameHeader.majorVersion = c.major;
        g_GameHeader.infoFlags = c.infoFlags;
        g_CommandLine.steam = c.steam;
        Function_Misc_Init();
        EXPECT_EQ(Registered(), Rows(MiscRows(c.external, c.layers))) << c.name;
    }
}

std::string ResourceRows(bool major2)
{
    std::string rows =
        "sprite_name 1 sprite_exists 1 sprite_get_name 1 sprite_get_number 1 sprite_get_width 1 sprite_get_height 1 "
        "sprite_get_xoffset 1 sprite_get_yoffset 1 sprite_get_bbox_mode 1 sprite_get_bbox_left 1 "
        "sprite_get_bbox_right 1 sprite_get_bbox_top 1 sprite_get_bbox_bottom 1 sprite_collision_mask 9 "
        "sprite_set_cache_size 2 sprite_set_cache_size_ext 3 font_set_cache_size 2 sprite_get_tpe 2 "
        "sprite_set_offset 3 sprite_set_bbox_mode 2 sprite_set_bbox 5 sprite_set_alpha_from_sprite 2 sprite_add 6 "
        "sprite_create_from_surface 9 sprite_add_from_surface 8 sprite_replace 7 sprite_save_strip 2 "
        "sprite_delete 1 sprite_duplicate 1 sprite_assign 2 sprite_merge 2 sprite_save 3 sprite_prefetch 1 "
        "sprite_prefetch_multi 1 sprite_flush 1 sprite_flush_multi 1 ";
    if (major2) rows += "sprite_set_speed 3 sprite_get_speed_type 1 sprite_get_speed 1 ";
    rows += "sprite_get_nineslice 1 sprite_set_nineslice 2 sprite_nineslice_create 0 ";
    if (major2) {
        rows += "texture_is_ready 1 texture_prefetch 1 texture_flush 1 texturegroup_get_textures 1 "
                "texturegroup_get_sprites 1 texturegroup_get_fonts 1 texturegroup_get_tilesets 1 "
                "texture_debug_messages 1 ";
    }
    rows += "font_name 1 font_get_name 1 font_exists 1 font_get_fontname 1 font_get_size 1 font_get_bold 1 "
            "font_get_italic 1 font_get_first 1 font_get_last 1 font_add_enable_aa 1 font_add_get_enable_aa 0 "
            "font_add 6 font_add_sprite 4 font_add_sprite_ext 4 font_replace_sprite 5 font_replace_sprite_ext 5 "
            "font_delete 1 "
            "script_exists 1 script_get_name 1 script_execute -1 script_execute_ext -1 "
            "path_name 1 path_get_name 1 path_exists 1 path_get_length 1 path_get_kind 1 path_get_closed 1 "
            "path_get_precision 1 path_get_number 1 path_get_point_x 2 path_get_point_y 2 path_get_point_speed 2 "
            "path_get_x 2 path_get_y 2 path_get_speed 2 path_set_kind 2 path_set_closed 2 path_set_precision 2 "
            "path_add 0 path_duplicate 1 path_assign 2 path_append 2 path_delete 1 path_add_point 4 "
            "path_insert_point 5 path_change_point 5 path_delete_point 2 path_clear_points 1 path_reverse 1 "
            "path_mirror 1 path_flip 1 path_rotate 2 path_rescale 3 path_shift 3 "
            "timeline_name 1 timeline_get_name 1 timeline_exists 1 timeline_add 0 timeline_delete 1 "
            "timeline_moment_clear 2 timeline_clear 1 timeline_moment_add 3 timeline_moment_add_script 3 "
            "timeline_size 1 timeline_max_moment 1 "
            "object_name 1 object_get_name 1 object_exists 1 object_get_sprite 1 object_get_solid 1 "
            "object_get_visible 1 object_get_persistent 1 object_get_mask 1 object_get_parent 1 "
            "object_get_physics 1 object_is_ancestor 2 object_set_sprite 2 object_set_solid 2 object_set_visible 2 "
            "object_set_persistent 2 object_set_mask 2 object_set_parent 2 object_add 0 object_delete 1 "
            "object_event_clear 3 object_event_add 4 "
            "room_exists 1 room_get_name 1 room_set_width 2 room_set_height 2 room_set_caption 2 "
            "room_set_persistent 2 room_set_background_color 3 room_set_background_colour 3 ";
    if (major2) rows += "room_set_viewport 7 room_get_viewport 2 ";
    rows += "room_set_view_enabled 2 room_add 0 room_duplicate 1 room_assign 2 room_instance_add 4 "
            "room_instance_clear 1 ";
    if (major2) rows += "room_get_camera 2 room_set_camera 3 ";
    rows += "asset_get_index 1 asset_get_type 1 ";
    if (major2) {
        rows += "sequence_create 0 sequence_destroy 1 sequence_exists 1 sequence_get 1 sequence_get_name 1 "
                "sequence_get_length 1 sequence_get_fps 1 sequence_get_loopmode 1 sequence_name 2 "
                "sequence_length 2 sequence_fps 2 sequence_loopmode 2 sequence_get_tracks 1 "
                "sequence_get_objects 1 sequence_instance_override_object 3 sequence_track_new 1 "
                "sequence_keyframe_new 1 sequence_keyframedata_new 1 sequence_track_get_name 1 "
                "sequence_track_get_type 1 sequence_track_get_numkeyframes 1 sequence_track_get_tracks 1 "
                "sequence_track_get_animcurves 1 sequence_track_get_keyframe 2 animcurve_create 0 "
                "animcurve_destroy 1 animcurve_exists 1 animcurve_get 1 animcurve_get_channel 2 "
                "animcurve_get_channel_index 2 animcurve_channel_evaluate 2 animcurve_channel_new 0 "
                "animcurve_point_new 0 ";
    }
    rows += "tag_get_asset_ids -1 tag_get_assets -1 asset_get_tags -1 asset_add_tags -1 asset_remove_tags -1 "
            "asset_has_tags -1 asset_has_any_tag -1 asset_clear_tags -1";
    return rows;
}

TEST_F(BuiltinGroupsTest, ResourceGroupRegistersItsRowsWithTheMajor2RunsOnlyForMajor2)
{
    struct Case {
        int32_t major;
        size_t count;
    };
    for (const Case c : {Case{1, 149}, Case{2, 197}}) {
        g_FunctionTable.count = 0;
        g_GameHeader.majorVersion = c.major;
        InitResourceFunctions();
        const auto expected = Rows(ResourceRows(c.major >= 2));
        EXPECT_EQ(expected.size(), c.count) << "major " << c.major;
        EXPECT_EQ(Registered(), expected) << "major " << c.major;
    }
}

TEST_F(BuiltinGroupsTest, ARowOfAModuleNotBuiltYetReportsOnce)
{
    NotBuilt_TestReset();
    RValue result;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) F_mp_grid_create(&result, nullptr, nullptr, 0, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "mp_grid_create: motion planning is not built yet\n");
    EXPECT_EQ(NotBuilt_ReportedCount(), 1);
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    NotBuilt_TestReset();
}

TEST_F(BuiltinGroupsTest, InteractionGroupRegistersItsRowsInOrder)
{
    for (const int32_t major : {1, 2}) {
        g_FunctionTable.count = 0;
        g_GameHeader.majorVersion = major;
        Function_Interaction_Init();
        EXPECT_EQ(Registered(), Rows(InteractionRows(major >= 2))) << "major " << major;
    }
}

} // namespace
