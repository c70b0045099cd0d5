#include "engine/core/builtin_constants.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/object/gc.h"
#include "platform/system/message_box.h"

namespace {

struct ConstantTable {
    std::vector<char*> names; // memory-manager copies
    std::vector<RValue> values;
    std::string caption;
};

ConstantTable& Table()
{
    static ConstantTable* const table = new ConstantTable();
    return *table;
}

#ifdef ENGINE_TESTING_HOOKS
ConstantMessageRoutine g_TestMessage = nullptr;
#endif

void ShowMessage(const char* text)
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_TestMessage) {
        g_TestMessage(text, Table().caption.c_str());
        return;
    }
#endif
    Platform_ShowMessage(text, Table().caption.c_str());
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    return *a == *b;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Bytes that read as signed at most 32: codes 1 to 32 and 128 to 255.
bool IsTrimmed(char c)
{
    return static_cast<signed char>(c) <= 32;
}

std::string Trim(const char* text)
{
    const char* first = text;
    while (*first && IsTrimmed(*first)) ++first;
    const char* last = first + std::strlen(first);
    while (last > first && IsTrimmed(last[-1])) --last;
    return std::string(first, last);
}

void RegisterEngineConstants(const ConstantTableOptions& options);

} // namespace

void Code_Constant_Init(const ConstantTableOptions& options)
{
    Code_Constant_Free();
    Table().caption = options.caption;
    RegisterEngineConstants(options);
}

void Code_Constant_Add(const char* name, const RValue& value)
{
    ConstantTable& table = Table();
    table.names.push_back(String_Duplicate(name ? name : ""));
    // The copy's write barrier records against no container.
    GCContext_Push(nullptr);
    table.values.emplace_back(value);
    GCContext_Pop(1);
}

void Code_Constant_AddReal(const char* name, double value)
{
    RValue real;
    RValue_SetReal(&real, value);
    Code_Constant_Add(name, real);
}

bool Code_Constant_IsValidName(const char* text)
{
    if (!text || !IsLetter(text[0])) return false;
    for (const char* p = text + 1; *p; ++p) {
        if (!IsLetter(*p) && !(*p >= '0' && *p <= '9')) return false;
    }
    return true;
}

bool Code_Constant_AddExtension(const char* text)
{
    const std::string name = Trim(text ? text : "");
    if (!Code_Constant_IsValidName(name.c_str())) {
        char message[1024];
        std::snprintf(message, sizeof message, "Constant name %s  is not valid.", name.c_str());
        ShowMessage(message);
        return false;
    }
    Code_Constant_AddReal(name.c_str(), 0.0);
    return true;
}

bool Code_Constant_Prepare(const std::vector<std::string>& optionNames)
{
    for (const std::string& name : optionNames) {
        if (!Code_Constant_AddExtension(name.c_str())) return false;
    }
    return true;
}

const RValue* Code_Constant_Find(const char* name)
{
    if (!name) return nullptr;
    const ConstantTable& table = Table();
    for (size_t i = table.names.size(); i-- > 0;) {
        if (EqualIgnoringAsciiCase(table.names[i], name)) return &table.values[i];
    }
    return nullptr;
}

int32_t Code_Constant_Count()
{
    return int32_t(Table().names.size());
}

const char* Code_Constant_GetName(int32_t i)
{
    const ConstantTable& table = Table();
    return i >= 0 && size_t(i) < table.names.size() ? table.names[size_t(i)] : nullptr;
}

const RValue* Code_Constant_GetValue(int32_t i)
{
    const ConstantTable& table = Table();
    return i >= 0 && size_t(i) < table.values.size() ? &table.values[size_t(i)] : nullptr;
}

void Code_Constant_Free()
{
    ConstantTable& table = Table();
    for (char* name : table.names) MemoryManager::Free(name);
    table.names.clear();
    table.names.shrink_to_fit();
    table.values.clear();
    table.values.shrink_to_fit();
}

#ifdef ENGINE_TESTING_HOOKS
void Code_Constant_TestSetMessage(ConstantMessageRoutine routine)
{
    g_TestMessage = routine;
}
#endif

// ---- The engine's constants ----------------------------------------------------

namespace {

// Registration in the fixed order; gated rows are skipped, not reordered.
class Registrar {
public:
    explicit Registrar(const ConstantTableOptions& options) : m_options(options) {}

    void Add(const char* name, double value) { Code_Constant_AddReal(name, value); }
    void Major2(const char* name, double value)
    {
        if (m_options.major2) Add(name, value);
    }
    // names[i] = first + i.
    void Run(std::initializer_list<const char*> names, double first, bool major2Only = false)
    {
        double value = first;
        for (const char* name : names) {
            if (!major2Only || m_options.major2) Add(name, value);
            value += 1.0;
        }
    }
    // names[i] = first - i.
    void RunDown(std::initializer_list<const char*> names, double first)
    {
        double value = first;
        for (const char* name : names) Add(name, value--);
    }
    // prefix + n for n in from..to, valued value0 + (n - from).
    void Numbered(const char* prefix, int32_t from, int32_t to, double value0)
    {
        char name[64];
        for (int32_t n = from; n <= to; ++n) {
            std::snprintf(name, sizeof name, "%s%d", prefix, n);
            Add(name, value0 + (n - from));
        }
    }
    // prefix + n + suffix for n in from..to.
    void Numbered(const char* prefix, int32_t from, int32_t to, const char* suffix, double value0)
    {
        char name[64];
        for (int32_t n = from; n <= to; ++n) {
            std::snprintf(name, sizeof name, "%s%d%s", prefix, n, suffix);
            Add(name, value0 + (n - from));
        }
    }
    const ConstantTableOptions& Options() const { return m_options; }

private:
    const ConstantTableOptions& m_options;
};

void RegisterAudio(Registrar& r)
{
    r.Run({"audio_falloff_none", "audio_falloff_inverse_distance", "audio_falloff_inverse_distance_clamped",
           "audio_falloff_linear_distance", "audio_falloff_linear_distance_clamped",
           "audio_falloff_exponent_distance", "audio_falloff_exponent_distance_clamped"},
          0);
    r.Add("audio_old_system", 0);
    r.Add("audio_new_system", 1);
    r.Add("audio_mono", 0);
    r.Add("audio_stereo", 1);
    r.Add("audio_3d", 2);
}

void RegisterEvents(Registrar& r)
{
    r.Add("ev_create", 0);
    r.Add("ev_destroy", 1);
    r.Add("ev_clean_up", 12);
    r.Add("ev_step", 3);
    r.Add("ev_alarm", 2);
    r.Add("ev_keyboard", 5);
    r.Add("ev_mouse", 6);
    r.Add("ev_collision", 4);
    r.Add("ev_other", 7);
    r.Add("ev_draw", 8);
    r.Add("ev_keypress", 9);
    r.Add("ev_keyrelease", 10);
    r.Add("ev_trigger", 11);
    r.Major2("ev_cleanup", 12);
    r.Major2("ev_gesture", 13);
    r.Major2("ev_pre_create", 14);

    r.Run({"ev_left_button", "ev_right_button", "ev_middle_button", "ev_no_button", "ev_left_press",
           "ev_right_press", "ev_middle_press", "ev_left_release", "ev_right_release", "ev_middle_release",
           "ev_mouse_enter", "ev_mouse_leave", "ev_global_press", "ev_global_release"},
          0);
    r.Run({"ev_joystick1_left", "ev_joystick1_right", "ev_joystick1_up", "ev_joystick1_down"}, 16);
    r.Numbered("ev_joystick1_button", 1, 8, 21);
    r.Run({"ev_joystick2_left", "ev_joystick2_right", "ev_joystick2_up", "ev_joystick2_down"}, 31);
    r.Numbered("ev_joystick2_button", 1, 8, 36);
    r.Run({"ev_global_left_button", "ev_global_right_button", "ev_global_middle_button", "ev_global_left_press",
           "ev_global_right_press", "ev_global_middle_press", "ev_global_left_release", "ev_global_right_release",
           "ev_global_middle_release"},
          50);
    r.Run({"ev_mouse_wheel_up", "ev_mouse_wheel_down"}, 60);

    r.Run({"ev_outside", "ev_boundary", "ev_game_start", "ev_game_end", "ev_room_start", "ev_room_end",
           "ev_no_more_lives", "ev_animation_end", "ev_end_of_path", "ev_no_more_health"},
          0);
    r.Numbered("ev_user", 0, 15, 10);
    r.Add("ev_close_button", 30);
    r.Numbered("ev_outside_view", 0, 7, 40);
    r.Numbered("ev_boundary_view", 0, 7, 50);
    r.Run({"ev_animation_update", "ev_animation_event", "ev_web_image_load", "ev_web_sound_load", "ev_web_async",
           "ev_dialog_async"},
          58);
    r.Run({"ev_web_iap", "ev_web_cloud", "ev_web_networking", "ev_web_steam", "ev_social", "ev_push_notification",
           "ev_async_save_load", "ev_audio_recording", "ev_audio_playback", "ev_system_event",
           "ev_broadcast_message"},
          66);

    r.Run({"ev_step_normal", "ev_step_begin", "ev_step_end"}, 0);

    const std::initializer_list<const char*> gestures = {
        "ev_gesture_tap",          "ev_gesture_double_tap",    "ev_gesture_drag_start", "ev_gesture_dragging",
        "ev_gesture_drag_end",     "ev_gesture_flick",         "ev_gesture_pinch_start", "ev_gesture_pinch_in",
        "ev_gesture_pinch_out",    "ev_gesture_pinch_end",     "ev_gesture_rotate_start", "ev_gesture_rotating",
        "ev_gesture_rotate_end"};
    r.Run(gestures, 0, true);
    r.Run({"ev_global_gesture_tap", "ev_global_gesture_double_tap", "ev_global_gesture_drag_start",
           "ev_global_gesture_dragging", "ev_global_gesture_drag_end", "ev_global_gesture_flick",
           "ev_global_gesture_pinch_start", "ev_global_gesture_pinch_in", "ev_global_gesture_pinch_out",
           "ev_global_gesture_pinch_end", "ev_global_gesture_rotate_start", "ev_global_gesture_rotating",
           "ev_global_gesture_rotate_end"},
          64, true);

    r.Run({"ev_async", "ev_dialog", "ev_gui"}, 62);
    r.Run({"ev_iap", "ev_cloud", "ev_networking", "ev_steam", "ev_social", "ev_push_notification", "ev_save_load",
           "ev_audio_recording", "ev_audio_playback", "ev_system_event"},
          66);
}

void RegisterKeys(Registrar& r)
{
    r.Add("vk_nokey", 0);
    r.Add("vk_anykey", 1);
    r.Add("vk_enter", 13);
    r.Add("vk_return", 13);
    r.Add("vk_shift", 16);
    r.Add("vk_control", 17);
    r.Add("vk_alt", 18);
    r.Add("vk_escape", 27);
    r.Add("vk_space", 32);
    r.Add("vk_backspace", 8);
    r.Add("vk_tab", 9);
    r.Add("vk_pause", 19);
    r.Add("vk_printscreen", 44);
    r.Add("vk_left", 37);
    r.Add("vk_right", 39);
    r.Add("vk_up", 38);
    r.Add("vk_down", 40);
    r.Add("vk_home", 36);
    r.Add("vk_end", 35);
    r.Add("vk_delete", 46);
    r.Add("vk_insert", 45);
    r.Add("vk_pageup", 33);
    r.Add("vk_pagedown", 34);
    r.Numbered("vk_f", 1, 12, 112);
    r.Numbered("vk_numpad", 0, 9, 96);
    r.Add("vk_divide", 111);
    r.Add("vk_multiply", 106);
    r.Add("vk_subtract", 109);
    r.Add("vk_add", 107);
    r.Add("vk_decimal", 110);
    r.Add("vk_lshift", 160);
    r.Add("vk_lcontrol", 162);
    r.Add("vk_lalt", 164);
    r.Add("vk_rshift", 161);
    r.Add("vk_rcontrol", 163);
    r.Add("vk_ralt", 165);

    r.Run({"gp_face1", "gp_face2", "gp_face3", "gp_face4", "gp_shoulderl", "gp_shoulderr", "gp_shoulderlb",
           "gp_shoulderrb", "gp_select", "gp_start", "gp_stickl", "gp_stickr", "gp_padu", "gp_padd", "gp_padl",
           "gp_padr", "gp_axislh", "gp_axislv", "gp_axisrh", "gp_axisrv"},
          32769);
}

void RegisterPlatforms(Registrar& r)
{
    r.Add("os_unknown", -1);
    r.Add("os_win32", 0);
    r.Add("os_windows", 0);
    r.Add("os_macosx", 1);
    // The reverse of the major-2 gate: only games without layers know it.
    if (!r.Options().major2) r.Add("os_psp", 2);
    r.Run({"os_ios", "os_android", "os_symbian", "os_linux", "os_winphone", "os_tizen", "os_win8native", "os_wiiu",
           "os_3ds", "os_psvita", "os_bb10", "os_ps4", "os_xboxone", "os_ps3", "os_xbox360", "os_uwp"},
          3);
    r.Add("os_tvos", 20);
}

void RegisterPhysicsAndStore(Registrar& r)
{
    r.Run({"phy_joint_anchor_1_x", "phy_joint_anchor_1_y", "phy_joint_anchor_2_x", "phy_joint_anchor_2_y",
           "phy_joint_reaction_force_x", "phy_joint_reaction_force_y", "phy_joint_reaction_torque"},
          0);
    r.Add("phy_joint_angle", 8);
    r.Add("phy_joint_motor_speed", 7);
    r.Run({"phy_joint_motor_torque", "phy_joint_max_motor_torque", "phy_joint_translation", "phy_joint_speed",
           "phy_joint_motor_force", "phy_joint_max_motor_force", "phy_joint_length_1", "phy_joint_length_2",
           "phy_joint_damping_ratio", "phy_joint_frequency"},
          9);
    r.Add("phy_debug_render_shapes", 1);
    r.Add("phy_debug_render_joints", 2);
    r.Add("phy_debug_render_coms", 4);
    r.Add("phy_debug_render_aabb", 8);
    r.Add("phy_debug_render_obb", 16);
    r.Add("phy_debug_render_core_shapes", 32);
    r.Add("phy_debug_render_collision_pairs", 64);

    RegisterAudio(r);
    r.Run({"matrix_view", "matrix_projection", "matrix_world"}, 0);
    r.Run({"ov_friends", "ov_community", "ov_players", "ov_settings", "ov_gamegroup", "ov_achievements"}, 0);
    r.Run({"lb_sort_none", "lb_sort_ascending", "lb_sort_descending"}, 0);
    r.Run({"lb_disp_none", "lb_disp_numeric", "lb_disp_time_sec", "lb_disp_time_ms"}, 0);

    r.Add("ugc_result_success", 1);
    r.Run({"ugc_filetype_community", "ugc_filetype_microtrans"}, 0);
    r.Run({"ugc_visibility_public", "ugc_visibility_friends_only", "ugc_visibility_private"}, 0);
    r.Run({"ugc_query_RankedByVote", "ugc_query_RankedByPublicationDate",
           "ugc_query_AcceptedForGameRankedByAcceptanceDate", "ugc_query_RankedByTrend",
           "ugc_query_FavoritedByFriendsRankedByPublicationDate", "ugc_query_CreatedByFriendsRankedByPublicationDate",
           "ugc_query_RankedByNumTimesReported", "ugc_query_CreatedByFollowedUsersRankedByPublicationDate",
           "ugc_query_NotYetRated", "ugc_query_RankedByTotalVotesAsc", "ugc_query_RankedByVotesUp",
           "ugc_query_RankedByTextSearch"},
          0);
    r.Run({"ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc", "ugc_sortorder_TitleAsc",
           "ugc_sortorder_LastUpdatedDesc", "ugc_sortorder_SubscriptionDateDesc", "ugc_sortorder_VoteScoreDesc",
           "ugc_sortorder_ForModeration"},
          0);
    r.Run({"ugc_list_Published", "ugc_list_VotedOn", "ugc_list_VotedUp", "ugc_list_VotedDown",
           "ugc_list_WillVoteLater", "ugc_list_Favorited", "ugc_list_Subscribed", "ugc_list_UsedOrPlayed",
           "ugc_list_Followed"},
          0);
    r.Run({"ugc_match_Items", "ugc_match_Items_Mtx", "ugc_match_Items_ReadyToUse", "ugc_match_Collections",
           "ugc_match_Artwork", "ugc_match_Videos", "ugc_match_Screenshots", "ugc_match_AllGuides",
           "ugc_match_WebGuides", "ugc_match_IntegratedGuides", "ugc_match_UsableInGame",
           "ugc_match_ControllerBindings"},
          0);
    r.Run({"timezone_local", "timezone_utc"}, 0);
    r.Run({"buffer_fixed", "buffer_grow", "buffer_wrap", "buffer_fast", "buffer_vbuffer"}, 0);
    r.Run({"buffer_u8", "buffer_s8", "buffer_u16", "buffer_s16", "buffer_u32", "buffer_s32", "buffer_f16",
           "buffer_f32", "buffer_f64", "buffer_bool", "buffer_string", "buffer_u64", "buffer_text"},
          1);
    r.Run({"buffer_seek_start", "buffer_seek_relative", "buffer_seek_end"}, 0);
}

void RegisterEngineConstants(const ConstantTableOptions& options)
{
    Registrar r(options);
    r.Add("self", -1);
    r.Add("other", -2);
    r.Add("all", -3);
    r.Add("noone", -4);
    r.Add("global", -5);
    r.Add("local", -7);
    r.Add("true", 1);
    r.Add("false", 0);
    // The single-precision pi, held as a real.
    r.Add("pi", double(3.1415927f));
    r.Run({"pr_pointlist", "pr_linelist", "pr_linestrip", "pr_trianglelist", "pr_trianglestrip", "pr_trianglefan"},
          1);

    r.Add("c_aqua", 16776960);
    r.Add("c_black", 0);
    r.Add("c_blue", 16711680);
    r.Add("c_dkgray", 4210752);
    r.Add("c_fuchsia", 16711935);
    r.Add("c_gray", 8421504);
    r.Add("c_green", 32768);
    r.Add("c_lime", 65280);
    r.Add("c_ltgray", 12632256);
    r.Add("c_maroon", 128);
    r.Add("c_navy", 8388608);
    r.Add("c_olive", 32896);
    r.Add("c_purple", 8388736);
    r.Add("c_red", 255);
    r.Add("c_silver", 12632256);
    r.Add("c_teal", 8421376);
    r.Add("c_white", 16777215);
    r.Add("c_yellow", 65535);
    r.Add("c_orange", 4235519);

    r.Add("bm_normal", 0);
    r.Add("bm_add", 1);
    r.Add("bm_max", 2);
    r.Add("bm_subtract", 3);
    r.Add("bm_zero", 1);
    r.Add("bm_one", 2);
    r.Add("bm_src_color", 3);
    r.Add("bm_src_colour", 3);
    r.Add("bm_inv_src_color", 4);
    r.Add("bm_inv_src_colour", 4);
    r.Add("bm_src_alpha", 5);
    r.Add("bm_inv_src_alpha", 6);
    r.Add("bm_dest_alpha", 7);
    r.Add("bm_inv_dest_alpha", 8);
    r.Add("bm_dest_color", 9);
    r.Add("bm_dest_colour", 9);
    r.Add("bm_inv_dest_colour", 10);
    r.Add("bm_src_alpha_sat", 11);

    r.Run({"tf_point", "tf_linear", "tf_anisotropic"}, 0, true);
    r.Run({"mip_off", "mip_on", "mip_markedonly"}, 0, true);
    RegisterAudio(r);
    r.Run({"fa_left", "fa_center", "fa_right"}, 0);
    r.Run({"fa_top", "fa_middle", "fa_bottom"}, 0);
    r.Run({"mb_any", "mb_none", "mb_left", "mb_right", "mb_middle"}, -1);
    RegisterKeys(r);
    RegisterEvents(r);

    r.Add("ty_real", 0);
    r.Add("ty_string", 1);
    if (options.externalCalls) {
        r.Add("dll_cdecl", 0);
        r.Add("dll_stdcall", 1);
    }
    r.Add("fa_readonly", 1);
    r.Add("fa_hidden", 2);
    r.Add("fa_sysfile", 4);
    r.Add("fa_volumeid", 8);
    r.Add("fa_directory", 16);
    r.Add("fa_archive", 32);

    r.RunDown({"cr_default", "cr_none", "cr_arrow", "cr_cross", "cr_beam"}, 0);
    // There is no cursor -5.
    r.RunDown({"cr_size_nesw", "cr_size_ns", "cr_size_nwse", "cr_size_we", "cr_uparrow", "cr_hourglass", "cr_drag",
           "cr_nodrop", "cr_hsplit", "cr_vsplit", "cr_multidrag", "cr_sqlwait", "cr_no", "cr_appstart", "cr_help",
           "cr_handpoint", "cr_size_all"},
          -6);

    r.Run({"pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line", "pt_shape_star",
           "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
           "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"},
          0);
    r.Run({"ps_distr_linear", "ps_distr_gaussian", "ps_distr_invgaussian"}, 0);
    r.Run({"ps_shape_rectangle", "ps_shape_ellipse", "ps_shape_diamond", "ps_shape_line"}, 0);
    r.Run({"ps_force_constant", "ps_force_linear", "ps_force_quadratic"}, 0);
    r.Run({"ps_deflect_vertical", "ps_deflect_horizontal"}, 0);
    r.Run({"ps_change_all", "ps_change_shape", "ps_change_motion"}, 0);
    r.Run({"ef_explosion", "ef_ring", "ef_ellipse", "ef_firework", "ef_smoke", "ef_smokeup", "ef_star", "ef_spark",
           "ef_flare", "ef_cloud", "ef_rain", "ef_snow"},
          0);
    r.Run({"display_landscape", "display_portrait", "display_landscape_flipped", "display_portrait_flipped"}, 0);
    RegisterPlatforms(r);
    RegisterPhysicsAndStore(r);
}

} // namespace
