// The input event phases of the step: keyboard, key-press and key-release
// events per key code (8..255) with the any-key and no-key forms, then the
// mouse events: buttons on the instances under the mouse and globally,
// enter and leave, the wheel. Each raise walks the per-event object list
// under a fresh creation-stamp mark. The mouse phase does nothing while the
// window is not shown; it keeps the mouse's room position and each
// instance's mouse-over bits. The joystick phase is not built yet: it
// reports once. Main thread only.
#pragma once

#include <cstdint>

// Keyboard events of this step: (5, key) for a held or pressed key, (9, key)
// for a pressed one, (10, key) for a released one, ascending; then (5, 1)
// or (5, 0), (9, 1) or (9, 0), (10, 1) or (10, 0).
void IO_QueueKeyboardEvents();
// Legacy joystick events.
void InputEvents_Joystick();
// Mouse events of this step (and the gesture run, for current-format data).
void IO_QueueMouseEvents();

// The raise family: every instance of every object listed for the event.
void IO_RaiseKeyboardEvent(int32_t subtype);
void IO_RaiseKeyPressEvent(int32_t subtype);
void IO_RaiseKeyReleaseEvent(int32_t subtype);
void IO_RaiseMouseEvent(int32_t subtype);
// Only instances whose shape holds the mouse's room position (precise test).
void IO_RaiseMouseEventAtCursor(int32_t subtype);

// The mouse's room position as the last mouse phase read it, and the one
// before.
void IO_GetMouseRoomPosition(int32_t* x, int32_t* y, int32_t* previousX, int32_t* previousY);

#if defined(ENGINE_TESTING_HOOKS)
// Told of every raise (event kind, subtype), before it runs; null: none.
using InputRaiseListener = void (*)(int32_t kind, int32_t subtype);
void InputEvents_SetRaiseListener(InputRaiseListener listener);
void InputEvents_TestReset();
#endif
