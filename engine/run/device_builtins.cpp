#include "engine/run/device_builtins.h"

#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/rvalue.h"
#include "engine/core/timing.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/gui_view.h"
#include "engine/input/input_latch.h"
#include "engine/graphics/view_mapping.h"
#include "engine/store/os_layer.h"

namespace {

bool IsDevice(int32_t device) { return uint32_t(device) < uint32_t(IO_MOUSE_DEVICES); }

void SetTest(RValue* result, bool value) { RValue_SetReal(result, value ? 1.0 : 0.0); }

// A GUI change made while the GUI events draw takes effect at once.
void GuiChanged()
{
    if (g_GuiView.active) GuiView_Setup();
}

// floor of the device's window position through the transform, computed
// in single precision.
bool DeviceToGui(const RValue* args, float* guiX, float* guiY)
{
    const int32_t device = QXGI32(args, 0);
    if (!IsDevice(device)) return false;
    Platform_WindowToGUI(float(Platform_DeviceRawX(device)), float(Platform_DeviceRawY(device)), guiX, guiY);
    return true;
}

} // namespace

void Platform_WindowToGUI(float x, float y, float* guiX, float* guiY)
{
    const float* m = g_GuiView.inverse;
    *guiX = x * m[0] + y * m[4] + m[12];
    *guiY = x * m[1] + y * m[5] + m[13];
}

int32_t Platform_DeviceRawX(int32_t device) { return IsDevice(device) ? IO_GetFrameState().deviceX[device] : 0; }
int32_t Platform_DeviceRawY(int32_t device) { return IsDevice(device) ? IO_GetFrameState().deviceY[device] : 0; }

ENGINE_BUILTIN(device_mouse_check_button) { SetTest(result, IO_ButtonDown(QXGI32(args, 1), QXGI32(args, 0))); }
ENGINE_BUILTIN(device_mouse_check_button_pressed)
{
    SetTest(result, IO_ButtonPressed(QXGI32(args, 1), QXGI32(args, 0)));
}
ENGINE_BUILTIN(device_mouse_check_button_released)
{
    SetTest(result, IO_ButtonReleased(QXGI32(args, 1), QXGI32(args, 0)));
}
ENGINE_BUILTIN(device_mouse_x) { RValue_SetReal(result, Window_MouseRoomX(QXGI32(args, 0))); }
ENGINE_BUILTIN(device_mouse_y) { RValue_SetReal(result, Window_MouseRoomY(QXGI32(args, 0))); }
ENGINE_BUILTIN(device_mouse_raw_x) { RValue_SetReal(result, Platform_DeviceRawX(QXGI32(args, 0))); }
ENGINE_BUILTIN(device_mouse_raw_y) { RValue_SetReal(result, Platform_DeviceRawY(QXGI32(args, 0))); }

ENGINE_BUILTIN(device_mouse_x_to_gui)
{
    float x = 0.0f, y = 0.0f;
    if (DeviceToGui(args, &x, &y)) RValue_SetReal(result, std::floor(x));
}

ENGINE_BUILTIN(device_mouse_y_to_gui)
{
    float x = 0.0f, y = 0.0f;
    if (DeviceToGui(args, &x, &y)) RValue_SetReal(result, std::floor(y));
}

// No motion sensors or on-screen keypad on this platform.
ENGINE_BUILTIN(device_get_tilt_x) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(device_get_tilt_y) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(device_get_tilt_z) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(device_is_keypad_open) { RValue_SetReal(result, 0.0); }

ENGINE_BUILTIN(display_get_dpi_x) { RValue_SetReal(result, OS_GetDPIX()); }
ENGINE_BUILTIN(display_get_dpi_y) { RValue_SetReal(result, OS_GetDPIY()); }

ENGINE_BUILTIN(display_set_gui_size)
{
    GuiSettings settings;
    settings.width = QXGI32(args, 0);
    settings.height = QXGI32(args, 1);
    g_GuiSettings = settings;
    RValue_SetReal(result, 0.0);
    GuiChanged();
}

ENGINE_BUILTIN(display_set_gui_maximise)
{
    GuiSettings settings;
    settings.maximise = true;
    if (argc > 0) settings.scaleX = QXGF(args, 0);
    if (argc > 1) settings.scaleY = QXGF(args, 1);
    if (argc > 2) settings.offsetX = QXGF(args, 2);
    if (argc > 3) settings.offsetY = QXGF(args, 3);
    g_GuiSettings = settings;
    GuiChanged();
}

ENGINE_BUILTIN(display_get_gui_width)
{
    RValue_SetReal(result, g_GuiSettings.width >= 0 ? g_GuiSettings.width : AppSurface_GetWidth());
}

ENGINE_BUILTIN(display_get_gui_height)
{
    RValue_SetReal(result, g_GuiSettings.height >= 0 ? g_GuiSettings.height : AppSurface_GetHeight());
}

ENGINE_BUILTIN(get_timer) { RValue_SetReal(result, double(Timing_Time())); }
ENGINE_BUILTIN(window_has_focus) { SetTest(result, IO_WindowHasFocus()); }
