#include "engine/input/input_state.h"

#include <string>

#include "engine/core/utf8.h"

namespace {

struct InputState {
    int32_t keyboardKey = 0;
    int32_t lastKey = 0;
    int32_t lastChar = 0;
    std::string keyboardString;
    int32_t mouseButton[MOUSE_DEVICE_COUNT] = {};
    int32_t mouseLastButton[MOUSE_DEVICE_COUNT] = {};
};

InputState g_input;

bool ValidDevice(int32_t device)
{
    return device >= 0 && device < MOUSE_DEVICE_COUNT;
}

} // namespace

int32_t IO_GetKeyboardKey()
{
    return g_input.keyboardKey;
}

void IO_SetKeyboardKey(int32_t key)
{
    if (key < KEYBOARD_KEY_COUNT) g_input.keyboardKey = key;
}

int32_t IO_GetLastKey()
{
    return g_input.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    g_input.lastKey = key;
}

const char* IO_GetKeyboardString()
{
    return g_input.keyboardString.c_str();
}

void IO_SetKeyboardString(const char* text)
{
    if (!text) text = "";
    const char* end = text;
    for (int32_t n = 0; *end && n < KEYBOARD_STRING_MAX; ++n) UTF8_Decode(&end);
    g_input.keyboardString.assign(text, end);
}

int32_t IO_GetLastChar()
{
    return g_input.lastChar;
}

void IO_SetLastChar(int32_t character)
{
    g_input.lastChar = int8_t(uint8_t(character));
}

int32_t IO_GetMouseButton(int32_t device)
{
    return ValidDevice(device) ? g_input.mouseButton[device] : 0;
}

void IO_SetMouseButton(int32_t device, int32_t button)
{
    if (ValidDevice(device)) g_input.mouseButton[device] = button;
}

int32_t IO_GetMouseLastButton(int32_t device)
{
    return ValidDevice(device) ? g_input.mouseLastButton[device] : 0;
}

void IO_SetMouseLastButton(int32_t device, int32_t button)
{
    if (ValidDevice(device)) g_input.mouseLastButton[device] = button;
}

#if defined(ENGINE_TESTING_HOOKS)
void IO_TestResetState()
{
    g_input = InputState{};
}
#endif
