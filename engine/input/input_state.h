// The keyboard and mouse values that built-in variables expose and the input
// latch writes as events arrive: the key held now, the last key pressed, the
// last typed character, the typed-text buffer and each mouse device's
// current and last button. Plain globals owned here; the text buffer holds
// at most 1024 characters. The mouse position in room coordinates is the
// view mappings' (engine/graphics/view_mapping.h). Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t KEYBOARD_KEY_COUNT = 256;
constexpr int32_t KEYBOARD_STRING_MAX = 1024; // characters (code points)
constexpr int32_t MOUSE_DEVICE_COUNT = 10;

int32_t IO_GetKeyboardKey();
// Ignored unless key is below 256.
void IO_SetKeyboardKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// UTF-8; "" until set. Valid until the next IO_SetKeyboardString.
const char* IO_GetKeyboardString();
// Keeps a copy of the first 1024 characters; null stores "".
void IO_SetKeyboardString(const char* text);
// The last typed character, kept as a signed byte (200 reads back as -56).
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);

// Current and last mouse button of a device (0..9); other devices read 0
// and ignore writes.
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t device, int32_t button);

#if defined(ENGINE_TESTING_HOOKS)
// Every value back to its start: keys 0, strings empty, buttons 0.
void IO_TestResetState();
#endif
