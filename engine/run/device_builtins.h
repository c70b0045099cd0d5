// The device and GUI-layer built-ins: pointer devices 0 to 9 by number
// (buttons, room and window positions, positions in GUI coordinates), the
// screen's DPI, the GUI layer's size and maximising, the engine clock, the
// window's focus, and the tilt and keypad queries that read 0 on this
// platform. They read the input latch, the GUI view and the application
// surface and keep no state. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// The window-to-GUI transform of a window point (no rounding).
void Platform_WindowToGUI(float x, float y, float* guiX, float* guiY);
// A device's window position; 0 for a device outside 0..9.
int32_t Platform_DeviceRawX(int32_t device);
int32_t Platform_DeviceRawY(int32_t device);

#define DEVICE_BUILTINS(X)                                                                                       \
    X(device_mouse_check_button) X(device_mouse_check_button_pressed) X(device_mouse_check_button_released)      \
    X(device_mouse_x) X(device_mouse_y) X(device_mouse_raw_x) X(device_mouse_raw_y) X(device_mouse_x_to_gui)     \
    X(device_mouse_y_to_gui) X(device_get_tilt_x) X(device_get_tilt_y) X(device_get_tilt_z)                      \
    X(device_is_keypad_open) X(display_get_dpi_x) X(display_get_dpi_y) X(display_set_gui_size)                   \
    X(display_set_gui_maximise) X(display_get_gui_width) X(display_get_gui_height) X(get_timer) X(window_has_focus)

#define DEVICE_DECLARE_(name) ENGINE_BUILTIN(name);
DEVICE_BUILTINS(DEVICE_DECLARE_)
#undef DEVICE_DECLARE_
