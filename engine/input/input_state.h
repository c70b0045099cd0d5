// The keyboard state that built-in variables expose: the key held now, the
// last key pressed and the typed-text buffer. This is the least working form
// of the input subsystem's getters and setters, plain globals the input code
// will write as events arrive; it keeps only what the variables read back.
// The text buffer is owned here and holds at most 1024 characters. Main
// thread only.
#pragma once

#include <cstdint>

constexpr int32_t KEYBOARD_KEY_COUNT = 256;
constexpr int32_t KEYBOARD_STRING_MAX = 1024; // characters (code points)

int32_t IO_GetKeyboardKey();
// Ignored unless key is below 256.
void IO_SetKeyboardKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// UTF-8; "" until set. Valid until the next IO_SetKeyboardString.
const char* IO_GetKeyboardString();
// Keeps a copy of the first 1024 characters; null stores "".
void IO_SetKeyboardString(const char* text);
