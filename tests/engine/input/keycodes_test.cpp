#include "engine/input/keycodes.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

namespace {

struct ScancodeCase {
    const char* name;
    int32_t scancode;
    int32_t code;
    bool extended;
};

TEST(KeyCodes, ScancodesMapToVirtualKeys)
{
    const ScancodeCase cases[] = {
        {"first letter", SDL_SCANCODE_A, 'A', false},
        {"last letter", SDL_SCANCODE_Z, 'Z', false},
        {"digit 1", SDL_SCANCODE_1, '1', false},
        {"digit 9", SDL_SCANCODE_9, '9', false},
        {"digit 0 after 9", SDL_SCANCODE_0, '0', false},
        {"return", SDL_SCANCODE_RETURN, VK_RETURN, false},
        {"escape", SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
        {"backspace", SDL_SCANCODE_BACKSPACE, VK_BACK, false},
        {"space", SDL_SCANCODE_SPACE, VK_SPACE, false},
        {"left arrow", SDL_SCANCODE_LEFT, VK_LEFT, true},
        {"up arrow", SDL_SCANCODE_UP, VK_UP, true},
        {"right arrow", SDL_SCANCODE_RIGHT, VK_RIGHT, true},
        {"down arrow", SDL_SCANCODE_DOWN, VK_DOWN, true},
        {"F1", SDL_SCANCODE_F1, VK_F1, false},
        {"F4", SDL_SCANCODE_F4, VK_F4, false},
        {"F12", SDL_SCANCODE_F12, 0x7B, false},
        {"F13 continues the run", SDL_SCANCODE_F13, 0x7C, false},
        {"F24", SDL_SCANCODE_F24, 0x87, false},
        {"keypad 0", SDL_SCANCODE_KP_0, VK_NUMPAD0, false},
        {"keypad 1", SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, false},
        {"keypad 9", SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, false},
        {"keypad enter is an extended return", SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
        {"keypad divide", SDL_SCANCODE_KP_DIVIDE, 0x6F, true},
        {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, 0x6A, false},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, 0x6B, false},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, 0x6D, false},
        {"keypad decimal", SDL_SCANCODE_KP_PERIOD, 0x6E, false},
        {"left shift", SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
        {"right shift has no sided message", SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
        {"left control", SDL_SCANCODE_LCTRL, VK_CONTROL, false},
        {"right control", SDL_SCANCODE_RCTRL, VK_CONTROL, true},
        {"left alt", SDL_SCANCODE_LALT, VK_MENU, false},
        {"right alt", SDL_SCANCODE_RALT, VK_MENU, true},
        {"page up", SDL_SCANCODE_PAGEUP, 0x21, true},
        {"delete", SDL_SCANCODE_DELETE, 0x2E, true},
        {"semicolon", SDL_SCANCODE_SEMICOLON, 0xBA, false},
        {"unknown scancode", SDL_SCANCODE_UNKNOWN, 0, false},
        {"unmapped scancode", SDL_SCANCODE_LANG1, 0, false},
        {"negative", -1, 0, false},
        {"last slot", SDL_NUM_SCANCODES - 1, 0, false},
        {"past the table", SDL_NUM_SCANCODES, 0, false},
    };
    for (const ScancodeCase& c : cases) {
        const KeyCode key = KeyCode_FromScancode(c.scancode);
        EXPECT_EQ(key.code, c.code) << c.name;
        EXPECT_EQ(key.extended, c.extended) << c.name;
    }
}

} // namespace
