#include "engine/run/builtin_groups.h"

#include "engine/core/date_builtins.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/script_builtins.h"
#include "engine/data/gen8.h"
#include "engine/debug/debug_builtins.h"
#include "engine/graphics/gif_builtins.h"
#include "engine/object/gc_builtins.h"
#include "engine/run/command_line.h"
#include "engine/run/os_builtins.h"
#include "engine/run/shell_builtins.h"
#include "engine/runtime/game_builtins.h"
#include "engine/world/collision_builtins.h"
#include "engine/world/event_builtins.h"
#include "engine/world/geometry_builtins.h"
#include "engine/world/instance_builtins.h"
#include "engine/world/motion_builtins.h"
#include "engine/world/asset_builtins.h"
#include "engine/world/font_path_timeline_builtins.h"
#include "engine/world/motion_grid.h"
#include "engine/world/object_room_builtins.h"
#include "engine/world/sequence_builtins.h"
#include "engine/world/sprite_builtins.h"
#include "engine/world/variable_builtins.h"

namespace {

#define ROW(name, count) {#name, F_##name, count}

const BuiltinTableRow kGameRows[] = {
    ROW(move_random, 2), ROW(place_free, 2), ROW(place_empty, 2), ROW(place_meeting, 3), ROW(place_snapped, 2),
    ROW(move_snap, 2), ROW(move_towards_point, 3), ROW(move_contact_solid, 2), ROW(move_contact_all, 2),
    ROW(move_outside_solid, 2), ROW(move_outside_all, 2), ROW(move_bounce_solid, 1), ROW(move_bounce_all, 1),
    ROW(move_wrap, 3), ROW(motion_set, 2), ROW(motion_add, 2), ROW(distance_to_point, 2),
    ROW(distance_to_object, 1), ROW(path_start, 4), ROW(path_end, 0),
    ROW(mp_linear_step, 4), ROW(mp_linear_path, 5), ROW(mp_linear_step_object, 4), ROW(mp_linear_path_object, 5),
    ROW(mp_potential_settings, 4), ROW(mp_potential_step, 4), ROW(mp_potential_path, 6),
    ROW(mp_potential_step_object, 4), ROW(mp_potential_path_object, 6), ROW(mp_grid_create, 6),
    ROW(mp_grid_destroy, 1), ROW(mp_grid_clear_all, 1), ROW(mp_grid_clear_cell, 3), ROW(mp_grid_clear_rectangle, 5),
    ROW(mp_grid_add_cell, 3), ROW(mp_grid_get_cell, 3), ROW(mp_grid_add_rectangle, 5),
    ROW(mp_grid_add_instances, 3), ROW(mp_grid_path, 7), ROW(mp_grid_draw, 1), ROW(mp_grid_to_ds_grid, 1),
    ROW(collision_point, 5), ROW(collision_point_list, 7), ROW(collision_rectangle, 7),
    ROW(collision_rectangle_list, 9), ROW(collision_circle, 6), ROW(collision_circle_list, 8),
    ROW(collision_ellipse, 7), ROW(collision_ellipse_list, 9), ROW(collision_line, 7), ROW(collision_line_list, 9),
    ROW(instance_find, 2), ROW(instance_exists, 1), ROW(instance_number, 1), ROW(instance_position, 3),
    ROW(instance_position_list, 5), ROW(instance_nearest, 3), ROW(instance_furthest, 3), ROW(instance_place, 3),
    ROW(instance_place_list, 5), ROW(instance_create_depth, 4), ROW(instance_create_layer, 4),
    ROW(instance_copy, 1), ROW(instance_change, 2), ROW(instance_destroy, -1), ROW(position_empty, 2),
    ROW(position_meeting, 3), ROW(position_destroy, 2), ROW(position_change, 4), ROW(instance_id_get, 1),
    ROW(instance_deactivate_all, 1), ROW(instance_deactivate_object, 1), ROW(instance_deactivate_region, 6),
    ROW(instance_activate_all, 0), ROW(instance_activate_object, 1), ROW(instance_activate_region, 5),
    ROW(room_goto, 1), ROW(room_goto_previous, 0), ROW(room_goto_next, 0), ROW(room_previous, 1),
    ROW(room_next, 1), ROW(room_restart, 0), ROW(game_end, -1), ROW(game_restart, 0), ROW(game_load, 1),
    ROW(game_save, 1), ROW(game_save_buffer, 1), ROW(game_load_buffer, 1), ROW(transition_define, 2),
    ROW(transition_exists, 1), ROW(sleep, 1), ROW(scheduler_resolution_set, 1), ROW(scheduler_resolution_get, 0),
    ROW(point_in_rectangle, 6), ROW(point_in_triangle, 8), ROW(point_in_circle, 5),
    ROW(rectangle_in_rectangle, 8), ROW(rectangle_in_triangle, 10), ROW(rectangle_in_circle, 7),
};
static_assert(std::size(kGameRows) == 99);

const BuiltinTableRow kEventRows[] = {
    ROW(event_inherited, 0), ROW(event_perform, 2), ROW(event_user, 1), ROW(event_perform_object, 3),
};
const BuiltinTableRow kExternalRows[] = {
    ROW(external_define, -1), ROW(external_call, -1), ROW(external_free, 1),
};
const BuiltinTableRow kWindowAndDebugRows[] = {
    ROW(window_handle, 0), ROW(window_device, 0), ROW(show_debug_message, 1), ROW(show_debug_overlay, 1),
    ROW(debug_event, 1), {"debug_get_callstack", F_DebugGetCallstack, 0},
};
const BuiltinTableRow kGifRows[] = {
    ROW(gif_add_surface, 3), ROW(gif_save, 2), ROW(gif_save_buffer, 1), ROW(gif_open, -1),
};
const BuiltinTableRow kAlarmAndVariableRows[] = {
    ROW(alarm_set, 2), ROW(alarm_get, 1),
    ROW(variable_global_exists, 1), ROW(variable_global_get, 1), ROW(variable_global_set, 2),
    ROW(variable_instance_exists, 2), ROW(variable_struct_exists, 2), ROW(variable_instance_get, 2),
    ROW(variable_struct_get, 2), ROW(variable_instance_set, 3), ROW(variable_struct_set, 3),
    ROW(variable_struct_set_pre, 3), ROW(variable_struct_set_post, 3), ROW(variable_instance_get_names, 1),
    ROW(variable_struct_get_names, 1), ROW(variable_instance_names_count, 1), ROW(variable_struct_names_count, 1),
    ROW(variable_struct_remove, 2),
};
const BuiltinTableRow kCollectorRows[] = {
    ROW(gc_collect, 0), ROW(gc_enable, 1), ROW(gc_is_enabled, 0), ROW(gc_get_stats, 0),
    ROW(gc_target_frame_time, 1), ROW(gc_get_target_frame_time, 1),
};
#define DATE_ROW_(name, count) ROW(name, count),
const BuiltinTableRow kClipboardAndDateRows[] = {
    ROW(clipboard_has_text, 0), ROW(clipboard_set_text, 1), ROW(clipboard_get_text, 0),
    DATE_BUILTINS(DATE_ROW_)
};
#undef DATE_ROW_
const BuiltinTableRow kSpeedRows[] = {
    ROW(game_set_speed, 2), ROW(game_get_speed, 2), ROW(extension_get_string, 2),
};

#define LIST_ROW_(name, count) ROW(name, count),
const BuiltinTableRow kSpriteRows[] = {SPRITE_BUILTINS(LIST_ROW_)};
const BuiltinTableRow kSpriteSpeedRows[] = {SPRITE_BUILTINS_MAJOR2(LIST_ROW_)};
const BuiltinTableRow kNineSliceRows[] = {NINESLICE_BUILTINS(LIST_ROW_)};
const BuiltinTableRow kTextureRows[] = {TEXTURE_BUILTINS_MAJOR2(LIST_ROW_)};
const BuiltinTableRow kFontRows[] = {FONT_BUILTINS(LIST_ROW_)};
const BuiltinTableRow kScriptRows[] = {
    ROW(script_exists, 1), ROW(script_get_name, 1), ROW(script_execute, -1), ROW(script_execute_ext, -1),
};
const BuiltinTableRow kPathAndTimelineRows[] = {PATH_BUILTINS(LIST_ROW_) TIMELINE_BUILTINS(LIST_ROW_)};
const BuiltinTableRow kObjectAndRoomRows[] = {OBJECT_BUILTINS(LIST_ROW_) ROOM_BUILTINS_A(LIST_ROW_)};
const BuiltinTableRow kRoomViewportRows[] = {ROOM_BUILTINS_MAJOR2_A(LIST_ROW_)};
const BuiltinTableRow kRoomRows[] = {ROOM_BUILTINS_B(LIST_ROW_)};
const BuiltinTableRow kRoomCameraRows[] = {ROOM_BUILTINS_MAJOR2_B(LIST_ROW_)};
const BuiltinTableRow kAssetRows[] = {ROW(asset_get_index, 1), ROW(asset_get_type, 1)};
const BuiltinTableRow kSequenceRows[] = {SEQUENCE_BUILTINS(LIST_ROW_)};
// The tag built-ins check their own argument counts.
const BuiltinTableRow kTagRows[] = {
    ROW(tag_get_asset_ids, -1), ROW(tag_get_assets, -1), ROW(asset_get_tags, -1), ROW(asset_add_tags, -1),
    ROW(asset_remove_tags, -1), ROW(asset_has_tags, -1), ROW(asset_has_any_tag, -1), ROW(asset_clear_tags, -1),
};
#undef LIST_ROW_

#undef ROW

} // namespace

void Function_Game_Init()
{
    Function_AddTable(kGameRows);
}

void Function_Misc_Init()
{
    const bool storePlatform = g_CommandLine.steam || (g_GameHeader.infoFlags & HEADER_INFO_STORE_PLATFORM) != 0;
    const bool layers = g_GameHeader.majorVersion >= 2;
    Function_AddTable(kEventRows);
    if (!storePlatform) Function_AddTable(kExternalRows);
    Function_AddTable(kWindowAndDebugRows);
    if (layers) Function_AddTable(kGifRows);
    Function_AddTable(kAlarmAndVariableRows);
    if (layers) Function_AddTable(kCollectorRows);
    Function_AddTable(kClipboardAndDateRows);
    Function_AddTable(kSpeedRows);
}

void InitResourceFunctions()
{
    const bool major2 = g_GameHeader.majorVersion >= 2;
    Function_AddTable(kSpriteRows);
    if (major2) Function_AddTable(kSpriteSpeedRows);
    Function_AddTable(kNineSliceRows);
    if (major2) Function_AddTable(kTextureRows);
    Function_AddTable(kFontRows);
    Function_AddTable(kScriptRows);
    Function_AddTable(kPathAndTimelineRows);
    Function_AddTable(kObjectAndRoomRows);
    if (major2) Function_AddTable(kRoomViewportRows);
    Function_AddTable(kRoomRows);
    if (major2) Function_AddTable(kRoomCameraRows);
    Function_AddTable(kAssetRows);
    if (major2) Function_AddTable(kSequenceRows);
    Function_AddTable(kTagRows);
}
