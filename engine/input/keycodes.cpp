#include "engine/input/keycodes.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace {

using KeyTable = std::array<KeyCode, SDL_NUM_SCANCODES>;

constexpr KeyTable BuildKeyTable()
{
    KeyTable t{};
    auto key = [&t](SDL_Scancode scancode, int32_t code, bool extended = false) {
        t[size_t(scancode)] = KeyCode{uint8_t(code), extended};
    };

    for (int32_t i = 0; i < 26; ++i) key(SDL_Scancode(SDL_SCANCODE_A + i), 'A' + i);
    for (int32_t i = 0; i < 9; ++i) key(SDL_Scancode(SDL_SCANCODE_1 + i), '1' + i);
    key(SDL_SCANCODE_0, '0');

    key(SDL_SCANCODE_RETURN, VK_RETURN);
    key(SDL_SCANCODE_ESCAPE, VK_ESCAPE);
    key(SDL_SCANCODE_BACKSPACE, VK_BACK);
    key(SDL_SCANCODE_TAB, VK_TAB);
    key(SDL_SCANCODE_SPACE, VK_SPACE);
    key(SDL_SCANCODE_MINUS, 0xBD);        // VK_OEM_MINUS
    key(SDL_SCANCODE_EQUALS, 0xBB);       // VK_OEM_PLUS
    key(SDL_SCANCODE_LEFTBRACKET, 0xDB);  // VK_OEM_4
    key(SDL_SCANCODE_RIGHTBRACKET, 0xDD); // VK_OEM_6
    key(SDL_SCANCODE_BACKSLASH, 0xDC);    // VK_OEM_5
    key(SDL_SCANCODE_NONUSHASH, 0xDC);
    key(SDL_SCANCODE_SEMICOLON, 0xBA);    // VK_OEM_1
    key(SDL_SCANCODE_APOSTROPHE, 0xDE);   // VK_OEM_7
    key(SDL_SCANCODE_GRAVE, 0xC0);        // VK_OEM_3
    key(SDL_SCANCODE_COMMA, 0xBC);        // VK_OEM_COMMA
    key(SDL_SCANCODE_PERIOD, 0xBE);       // VK_OEM_PERIOD
    key(SDL_SCANCODE_SLASH, 0xBF);        // VK_OEM_2
    key(SDL_SCANCODE_NONUSBACKSLASH, 0xE2); // VK_OEM_102
    key(SDL_SCANCODE_CAPSLOCK, 0x14);     // VK_CAPITAL

    for (int32_t i = 0; i < 12; ++i) key(SDL_Scancode(SDL_SCANCODE_F1 + i), VK_F1 + i);
    for (int32_t i = 0; i < 12; ++i) key(SDL_Scancode(SDL_SCANCODE_F13 + i), VK_F1 + 12 + i);

    key(SDL_SCANCODE_PRINTSCREEN, 0x2C, true); // VK_SNAPSHOT
    key(SDL_SCANCODE_SCROLLLOCK, 0x91);        // VK_SCROLL
    key(SDL_SCANCODE_PAUSE, 0x13);             // VK_PAUSE
    key(SDL_SCANCODE_INSERT, 0x2D, true);
    key(SDL_SCANCODE_HOME, 0x24, true);
    key(SDL_SCANCODE_PAGEUP, 0x21, true);      // VK_PRIOR
    key(SDL_SCANCODE_DELETE, 0x2E, true);
    key(SDL_SCANCODE_END, 0x23, true);
    key(SDL_SCANCODE_PAGEDOWN, 0x22, true);    // VK_NEXT
    key(SDL_SCANCODE_RIGHT, VK_RIGHT, true);
    key(SDL_SCANCODE_LEFT, VK_LEFT, true);
    key(SDL_SCANCODE_DOWN, VK_DOWN, true);
    key(SDL_SCANCODE_UP, VK_UP, true);

    // Keypad: the digit codes whatever the Num Lock state.
    key(SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true);
    key(SDL_SCANCODE_KP_DIVIDE, 0x6F, true);
    key(SDL_SCANCODE_KP_MULTIPLY, 0x6A);
    key(SDL_SCANCODE_KP_MINUS, 0x6D);          // VK_SUBTRACT
    key(SDL_SCANCODE_KP_PLUS, 0x6B);           // VK_ADD
    key(SDL_SCANCODE_KP_ENTER, VK_RETURN, true);
    for (int32_t i = 0; i < 9; ++i) key(SDL_Scancode(SDL_SCANCODE_KP_1 + i), VK_NUMPAD0 + 1 + i);
    key(SDL_SCANCODE_KP_0, VK_NUMPAD0);
    key(SDL_SCANCODE_KP_PERIOD, 0x6E);         // VK_DECIMAL
    key(SDL_SCANCODE_KP_COMMA, 0x6C);          // VK_SEPARATOR
    key(SDL_SCANCODE_CLEAR, 0x0C);             // VK_CLEAR

    key(SDL_SCANCODE_APPLICATION, 0x5D, true); // VK_APPS
    key(SDL_SCANCODE_EXECUTE, 0x2B);
    key(SDL_SCANCODE_HELP, 0x2F);
    key(SDL_SCANCODE_SELECT, 0x29);
    key(SDL_SCANCODE_MUTE, 0xAD, true);
    key(SDL_SCANCODE_VOLUMEDOWN, 0xAE, true);
    key(SDL_SCANCODE_VOLUMEUP, 0xAF, true);
    key(SDL_SCANCODE_AUDIONEXT, 0xB0, true);
    key(SDL_SCANCODE_AUDIOPREV, 0xB1, true);
    key(SDL_SCANCODE_AUDIOSTOP, 0xB2, true);
    key(SDL_SCANCODE_AUDIOPLAY, 0xB3, true);
    key(SDL_SCANCODE_SLEEP, 0x5F);

    // Modifiers: Shift has one code for both sides; the sided Alt and
    // Control codes come from the extended bit.
    key(SDL_SCANCODE_LSHIFT, VK_SHIFT);
    key(SDL_SCANCODE_RSHIFT, VK_SHIFT);
    key(SDL_SCANCODE_LCTRL, VK_CONTROL);
    key(SDL_SCANCODE_RCTRL, VK_CONTROL, true);
    key(SDL_SCANCODE_LALT, VK_MENU);
    key(SDL_SCANCODE_RALT, VK_MENU, true);
    key(SDL_SCANCODE_LGUI, 0x5B, true); // VK_LWIN
    key(SDL_SCANCODE_RGUI, 0x5C, true); // VK_RWIN
    return t;
}

constexpr KeyTable kKeyTable = BuildKeyTable();

} // namespace

KeyCode KeyCode_FromScancode(int32_t scancode)
{
    if (scancode < 0 || scancode >= int32_t(kKeyTable.size())) return {};
    return kKeyTable[size_t(scancode)];
}
