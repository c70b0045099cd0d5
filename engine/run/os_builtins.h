// The operating-system built-ins: the os_ queries (os_get_info, language,
// region, configuration, network, pause, orientation, power saving,
// permissions) with their second names, the system clipboard as UTF-8 text
// (SDL), the game window's handle (the SDL_Window) and device, and the
// registration of the platform's read-only variables (os_type, os_device,
// os_version, os_browser, browser_width, browser_height) and constants.
// Main thread only.
#pragma once

#include "engine/core/function_table.h"

// The six variables, after the engine's own built-in variables.
void Platform_RegisterVariables();
// The platform constants, after the engine's constant table.
void Platform_RegisterConstants();

// The display back buffer's size (browser_width, browser_height).
double OS_GetBrowserWidth();
double OS_GetBrowserHeight();
// A new ds_map: the GL renderer as "video_adapter_description", the adapter
// ids and memory sizes (0 here), the device, context and swap chain as
// pointer values, "udid" (the machine identifier) and "is64bit" 1.
int32_t OS_GetInfo();

ENGINE_BUILTIN(os_get_info);
ENGINE_BUILTIN(os_get_language);
ENGINE_BUILTIN(os_get_region);
ENGINE_BUILTIN(os_get_config); // also Tessu_GetConfig
ENGINE_BUILTIN(os_is_network_connected);
ENGINE_BUILTIN(os_is_paused);
ENGINE_BUILTIN(os_lock_orientation);
ENGINE_BUILTIN(os_powersave_enable);
ENGINE_BUILTIN(os_request_permission);
ENGINE_BUILTIN(os_check_permission);
ENGINE_BUILTIN(Tessu_GetPlatform);
ENGINE_BUILTIN(Tessu_GetDevice);
ENGINE_BUILTIN(Tessu_GetCPUDetails);
ENGINE_BUILTIN(Tessu_GetSessionKey);

ENGINE_BUILTIN(window_handle);
ENGINE_BUILTIN(window_device);
ENGINE_BUILTIN(clipboard_has_text);
ENGINE_BUILTIN(clipboard_set_text);
ENGINE_BUILTIN(clipboard_get_text);
