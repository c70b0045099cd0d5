// The keyboard and mouse built-ins that read and clear the frame copy of the
// input latch: the key tests with their collective codes (0 no key, 1 any
// key, codes outside 0..255 false), the key map, the mouse button tests on
// device 0 (0 no button, -1 any, 1..3 the button, other codes false), the
// wheel, the clearing built-ins (each pumps the window messages first) and
// the accepted no-ops. Every test answers a real 1 or 0. The built-ins that
// need the game window (direct key state, key injection, Num Lock) are the
// window's. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// The key tests of keyboard_check and its siblings.
bool IO_KeyCheck(int32_t key);
bool IO_KeyCheckPressed(int32_t key);
bool IO_KeyCheckReleased(int32_t key);
// Compiled code's keyboard_check: the same rule.
bool Direct_keyboard_check(int32_t key);

// The mouse tests (button, device), shared with the device_mouse_ built-ins;
// a device outside 0..9 has every flag clear.
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);

// device_mouse_dbclick_enable's flag; nothing else reads it here.
bool IO_DoubleClickEnabled();

ENGINE_BUILTIN(keyboard_check);
ENGINE_BUILTIN(keyboard_check_pressed);
ENGINE_BUILTIN(keyboard_check_released);
ENGINE_BUILTIN(keyboard_set_map);
ENGINE_BUILTIN(keyboard_get_map);
ENGINE_BUILTIN(keyboard_unset_map);
ENGINE_BUILTIN(mouse_check_button);
ENGINE_BUILTIN(mouse_check_button_pressed);
ENGINE_BUILTIN(mouse_check_button_released);
ENGINE_BUILTIN(mouse_wheel_up);
ENGINE_BUILTIN(mouse_wheel_down);
ENGINE_BUILTIN(keyboard_clear);
ENGINE_BUILTIN(mouse_clear);
ENGINE_BUILTIN(io_clear);
ENGINE_BUILTIN(device_mouse_dbclick_enable);
ENGINE_BUILTIN(browser_input_capture);
// Empty routines that set no result.
ENGINE_BUILTIN(keyboard_virtual_show);
ENGINE_BUILTIN(keyboard_virtual_hide);
ENGINE_BUILTIN(keyboard_virtual_status);
ENGINE_BUILTIN(keyboard_virtual_height);
