#include "engine/run/os_builtins.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/console.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/rvalue.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/files/machine_id.h"
#include "engine/graphics/display.h"
#include "engine/run/game_window.h"
#include "engine/store/os_layer.h"

namespace {

using engine_variables::Real;

bool GV_OsType(QXObjectBase*, int32_t, RValue* r) { return Real(r, OS_GetPlatform()); }
bool GV_OsDevice(QXObjectBase*, int32_t, RValue* r) { return Real(r, OS_GetDevice()); }
bool GV_OsVersion(QXObjectBase*, int32_t, RValue* r) { return Real(r, OS_GetVersion()); }
bool GV_OsBrowser(QXObjectBase*, int32_t, RValue* r) { return Real(r, -1.0); }
bool GV_BrowserWidth(QXObjectBase*, int32_t, RValue* r) { return Real(r, OS_GetBrowserWidth()); }
bool GV_BrowserHeight(QXObjectBase*, int32_t, RValue* r) { return Real(r, OS_GetBrowserHeight()); }

struct Constant {
    const char* name;
    double value;
};

// In registration order; os_psp only without the header flag, the virtual
// keyboard's names only with it.
constexpr Constant kPlatforms[] = {
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
};
constexpr Constant kPlatformsAfterPsp[] = {
    {"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
    {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14},
    {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_amazon", 19},
    {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538}, {"os_llvm_ios", 65539},
    {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542}, {"os_llvm_winphone", 65543},
    {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1}, {"device_ios_ipad", 2},
    {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2},
    {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
    {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
    {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9}, {"browser_ie_mobile", 10},
    {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2}, {"leaderboard_type_number", 0},
    {"leaderboard_type_time_mins_secs", 1},
    {"achievement_our_info", 1002}, {"achievement_friends_info", 1003}, {"achievement_leaderboard_info", 1004},
    {"achievement_achievement_info", 1005}, {"achievement_pic_loaded", 1006},
    {"achievement_challenge_completed", 1007}, {"achievement_challenge_completed_by_remote", 1008},
    {"achievement_challenge_received", 1009}, {"achievement_challenge_list_received", 1010},
    {"achievement_challenge_launched", 1011}, {"achievement_stat_event", 1015},
    {"achievement_filter_all_players", 0}, {"achievement_filter_friends_only", 1},
    {"achievement_filter_favorites_only", 2}, {"achievement_filter_friends_alt", 3},
    {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
    {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2}, {"asset_room", 3},
    {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6}, {"asset_font", 7}, {"asset_timeline", 8},
    {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
    {"ds_type_priority", 6},
};
constexpr Constant kVirtualKeyboard[] = {
    {"kbv_type_default", 0}, {"kbv_type_ascii", 1}, {"kbv_type_url", 2}, {"kbv_type_email", 3},
    {"kbv_type_numbers", 4}, {"kbv_type_phone", 5}, {"kbv_type_phone_name", 6},
    {"kbv_returnkey_default", 0}, {"kbv_returnkey_go", 1}, {"kbv_returnkey_google", 2},
    {"kbv_returnkey_join", 3}, {"kbv_returnkey_next", 4}, {"kbv_returnkey_route", 5},
    {"kbv_returnkey_search", 6}, {"kbv_returnkey_send", 7}, {"kbv_returnkey_yahoo", 8},
    {"kbv_returnkey_done", 9}, {"kbv_returnkey_continue", 10}, {"kbv_returnkey_emergency", 11},
    {"kbv_autocapitalize_none", 0}, {"kbv_autocapitalize_words", 1}, {"kbv_autocapitalize_sentences", 2},
    {"kbv_autocapitalize_characters", 3},
};

template <size_t N>
void AddConstants(const Constant (&constants)[N])
{
    for (const Constant& c : constants) Code_Constant_AddReal(c.name, c.value);
}

void SetPointer(RValue* v, void* pointer)
{
    RValue_Release(v);
    v->ptr = pointer;
    v->kind = VALUE_PTR;
}

void AddToMap(CDS_Map* map, const char* key, const RValue& value)
{
    RValue k{};
    RValue_SetString(&k, key);
    map->Add(k, value);
    RValue_Release(&k);
}

void AddReal(CDS_Map* map, const char* key, double number)
{
    RValue v{};
    RValue_SetReal(&v, number);
    AddToMap(map, key, v);
}

void AddText(CDS_Map* map, const char* key, const char* text)
{
    RValue v{};
    RValue_SetString(&v, text);
    AddToMap(map, key, v);
    RValue_Release(&v);
}

void AddPointer(CDS_Map* map, const char* key, void* pointer)
{
    RValue v{};
    SetPointer(&v, pointer);
    AddToMap(map, key, v);
}

} // namespace

void Platform_RegisterVariables()
{
    Variable_BuiltIn_Add("os_type", GV_OsType, nullptr, false);
    Variable_BuiltIn_Add("os_device", GV_OsDevice, nullptr, false);
    Variable_BuiltIn_Add("os_version", GV_OsVersion, nullptr, false);
    Variable_BuiltIn_Add("os_browser", GV_OsBrowser, nullptr, false);
    Variable_BuiltIn_Add("browser_width", GV_BrowserWidth, nullptr, false);
    Variable_BuiltIn_Add("browser_height", GV_BrowserHeight, nullptr, false);
}

void Platform_RegisterConstants()
{
    OS_RegisterConstants();
    const bool major2 = g_GameHeader.majorVersion >= 2;
    AddConstants(kPlatforms);
    if (!major2) Code_Constant_AddReal("os_psp", 2);
    AddConstants(kPlatformsAfterPsp);
    if (major2) AddConstants(kVirtualKeyboard);
}

double OS_GetBrowserWidth() { return g_Display.swapChainWidth; }
double OS_GetBrowserHeight() { return g_Display.swapChainHeight; }

int32_t OS_GetInfo()
{
    int32_t id = -1;
    {
        DS_LockGuard lock;
        id = DS_CreateMapFromPairs(0);
        CDS_Map* map = DS_GetMap(id);
        AddText(map, "video_adapter_description", g_Display.adapter.Description.c_str());
        for (const char* key : {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid",
                                "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                                "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"}) {
            AddReal(map, key, 0.0); // GL does not report them
        }
        AddPointer(map, "video_d3d11_device", GR_D3D_Device());
        AddPointer(map, "video_d3d11_context", GR_D3D_Context());
        AddPointer(map, "video_d3d11_swapchain", GR_D3D_SwapChain());
    }
    CDS_Map* map = DS_GetMap(id);
    std::string udid = OS_GetMachineGuid();
    if (udid.size() > 2047) udid.resize(2047);
    AddText(map, "udid", udid.c_str());
    AddReal(map, "is64bit", sizeof(void*) == 8 ? 1.0 : 0.0);
    return id;
}

ENGINE_BUILTIN(os_get_info) { RValue_SetReal(result, OS_GetInfo()); }
ENGINE_BUILTIN(os_get_language) { RValue_SetString(result, OS_GetLanguage().c_str()); }
ENGINE_BUILTIN(os_get_region) { RValue_SetString(result, OS_GetRegion().c_str()); }
ENGINE_BUILTIN(os_get_config) { RValue_SetString(result, g_GameHeader.configName ? g_GameHeader.configName : "Default"); }

ENGINE_BUILTIN(os_is_network_connected)
{
    if (argc > 0) QXGB(args, 0); // read for its type check; not used
    RValue_SetReal(result, OS_IsNetworkConnected() ? 1.0 : 0.0);
}

// No platform pause event exists here.
ENGINE_BUILTIN(os_is_paused) { RValue_SetReal(result, 0.0); }

ENGINE_BUILTIN(os_lock_orientation)
{
    const int32_t flag = QXGI32(args, 0);
    RValue_SetReal(result, 0.0);
    if (flag >= 1) {
        const int32_t o = OS_GetOrientation();
        OS_SetAllowedOrientations(o == 0, o == 1, o == 2, o == 3);
    } else {
        // The options file's choices are not kept on this platform: every
        // orientation stays allowed.
        OS_SetAllowedOrientations(true, true, true, true);
    }
}

ENGINE_BUILTIN(os_powersave_enable) { OS_PowerSaveEnable(QXGB(args, 0)); }
ENGINE_BUILTIN(os_request_permission) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(os_check_permission) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(Tessu_GetPlatform) { RValue_SetReal(result, OS_GetPlatform()); }
ENGINE_BUILTIN(Tessu_GetDevice) { RValue_SetReal(result, OS_GetDevice()); }
ENGINE_BUILTIN(Tessu_GetCPUDetails) { RValue_SetReal(result, OS_GetCPUDetails()); }
ENGINE_BUILTIN(Tessu_GetSessionKey) { RValue_SetReal(result, 0.0); }

ENGINE_BUILTIN(window_handle) { SetPointer(result, g_GameWindow.window); }
ENGINE_BUILTIN(window_device) { SetPointer(result, GR_D3D_Device()); }

ENGINE_BUILTIN(clipboard_has_text) { RValue_SetReal(result, SDL_HasClipboardText() ? 1.0 : 0.0); }

ENGINE_BUILTIN(clipboard_set_text)
{
    const char* text = QXGS(args, 0);
    if (!text) {
        RValue_SetReal(result, 0.0);
        return;
    }
    // An empty text clears the clipboard.
    if (SDL_SetClipboardText(text) != 0) g_ErrorConsole.Output("clipboard_set_text: %s\n", SDL_GetError());
}

ENGINE_BUILTIN(clipboard_get_text)
{
    char* text = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
    RValue_SetString(result, text ? text : "");
    SDL_free(text);
}
