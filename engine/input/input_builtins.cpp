#include "engine/input/input_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/rvalue.h"
#include "engine/core/window_pump.h"
#include "engine/input/input_latch.h"

namespace {

bool g_doubleClick = false;

using KeyFlag = bool (*)(int32_t key);
using ButtonFlag = bool (*)(int32_t button, int32_t device);

// 0: no code has the flag; 1: some code has it; else the code's own flag.
bool KeyRule(int32_t key, KeyFlag flag)
{
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k) any = flag(k);
        return key == 0 ? !any : any;
    }
    return flag(key);
}

// -1: some button has the flag; 0: none has it; 1..3 its own; else false.
bool ButtonRule(int32_t button, int32_t device, ButtonFlag flag)
{
    if (button == -1 || button == 0) {
        bool any = false;
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) any = any || flag(b, device);
        return button == 0 ? !any : any;
    }
    return button >= 1 && button <= IO_MOUSE_BUTTONS && flag(button, device);
}

void SetTest(RValue* result, bool value)
{
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

} // namespace

bool IO_KeyCheck(int32_t key) { return KeyRule(key, IO_KeyDown); }
bool IO_KeyCheckPressed(int32_t key) { return KeyRule(key, IO_KeyPressed); }
bool IO_KeyCheckReleased(int32_t key) { return KeyRule(key, IO_KeyReleased); }
bool Direct_keyboard_check(int32_t key) { return IO_KeyCheck(key); }

bool IO_MouseButtonDown(int32_t button, int32_t device) { return ButtonRule(button, device, IO_ButtonDown); }
bool IO_MouseButtonPressed(int32_t button, int32_t device) { return ButtonRule(button, device, IO_ButtonPressed); }
bool IO_MouseButtonReleased(int32_t button, int32_t device)
{
    return ButtonRule(button, device, IO_ButtonReleased);
}

bool IO_DoubleClickEnabled() { return g_doubleClick; }

ENGINE_BUILTIN(keyboard_check) { SetTest(result, IO_KeyCheck(QXGI32(args, 0))); }
ENGINE_BUILTIN(keyboard_check_pressed) { SetTest(result, IO_KeyCheckPressed(QXGI32(args, 0))); }
ENGINE_BUILTIN(keyboard_check_released) { SetTest(result, IO_KeyCheckReleased(QXGI32(args, 0))); }

ENGINE_BUILTIN(keyboard_set_map) { IO_SetKeyMap(QXGI32(args, 0), QXGI32(args, 1)); }
ENGINE_BUILTIN(keyboard_get_map) { RValue_SetReal(result, IO_GetKeyMap(QXGI32(args, 0))); }
ENGINE_BUILTIN(keyboard_unset_map) { IO_ResetKeyMap(); }

ENGINE_BUILTIN(mouse_check_button) { SetTest(result, IO_MouseButtonDown(QXGI32(args, 0), 0)); }
ENGINE_BUILTIN(mouse_check_button_pressed) { SetTest(result, IO_MouseButtonPressed(QXGI32(args, 0), 0)); }
ENGINE_BUILTIN(mouse_check_button_released) { SetTest(result, IO_MouseButtonReleased(QXGI32(args, 0), 0)); }
ENGINE_BUILTIN(mouse_wheel_up) { SetTest(result, IO_WheelUp(0)); }
ENGINE_BUILTIN(mouse_wheel_down) { SetTest(result, IO_WheelDown(0)); }

ENGINE_BUILTIN(keyboard_clear)
{
    const int32_t key = QXGI32(args, 0);
    Win_ProcessMessages();
    IO_ClearKey(key);
}

ENGINE_BUILTIN(mouse_clear)
{
    const int32_t button = QXGI32(args, 0);
    Win_ProcessMessages();
    if (button == -1) {
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) IO_ClearButton(b, 0);
    } else {
        IO_ClearButton(button, 0);
    }
}

ENGINE_BUILTIN(io_clear)
{
    Win_ProcessMessages();
    IO_Clear();
}

ENGINE_BUILTIN(device_mouse_dbclick_enable) { g_doubleClick = QXGB(args, 0); }
ENGINE_BUILTIN(browser_input_capture) {}

ENGINE_BUILTIN(keyboard_virtual_show) {}
ENGINE_BUILTIN(keyboard_virtual_hide) {}
ENGINE_BUILTIN(keyboard_virtual_status) {}
ENGINE_BUILTIN(keyboard_virtual_height) {}
