#include "engine/input/input_state.h"

#include <string>

#include "engine/core/utf8.h"

namespace {

int32_t g_keyboardKey = 0;
int32_t g_lastKey = 0;
std::string g_keyboardString;

} // namespace

int32_t IO_GetKeyboardKey()
{
    return g_keyboardKey;
}

void IO_SetKeyboardKey(int32_t key)
{
    if (key < KEYBOARD_KEY_COUNT) g_keyboardKey = key;
}

int32_t IO_GetLastKey()
{
    return g_lastKey;
}

void IO_SetLastKey(int32_t key)
{
    g_lastKey = key;
}

const char* IO_GetKeyboardString()
{
    return g_keyboardString.c_str();
}

void IO_SetKeyboardString(const char* text)
{
    if (!text) text = "";
    const char* end = text;
    for (int32_t n = 0; *end && n < KEYBOARD_STRING_MAX; ++n) UTF8_Decode(&end);
    g_keyboardString.assign(text, end);
}
