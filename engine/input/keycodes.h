// Key codes: the virtual-key numbers (0..255) that every keyboard built-in,
// key event subtype and key map speaks, and the one table that turns an SDL
// scancode (a physical key position) into such a number. The table is fixed
// at compile time and read-only; a scancode it does not know gives code 0,
// which the window drops. Scancodes are positions, so the letters follow the
// US layout whatever layout the system uses. Any thread may read it.
#pragma once

#include <cstdint>

// The codes named by the engine's code; the table uses more.
constexpr int32_t VK_LBUTTON = 0x01;
constexpr int32_t VK_RBUTTON = 0x02;
constexpr int32_t VK_MBUTTON = 0x04;
constexpr int32_t VK_BACK = 0x08;
constexpr int32_t VK_TAB = 0x09;
constexpr int32_t VK_RETURN = 0x0D;
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12; // Alt
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr int32_t VK_SPACE = 0x20;
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
constexpr int32_t VK_NUMPAD0 = 0x60;
constexpr int32_t VK_F1 = 0x70;
constexpr int32_t VK_F4 = 0x73;
constexpr int32_t VK_NUMLOCK = 0x90;
constexpr int32_t VK_LSHIFT = 0xA0;
constexpr int32_t VK_RSHIFT = 0xA1;
constexpr int32_t VK_LCONTROL = 0xA2;
constexpr int32_t VK_RCONTROL = 0xA3;
constexpr int32_t VK_LMENU = 0xA4;
constexpr int32_t VK_RMENU = 0xA5;

// A scancode's key: its code (0: none) and whether the keyboard reports it as
// an extended key (the right-hand Alt and Control, the arrow and editing
// block, keypad Enter and divide), which tells the sided Alt and Control
// codes apart.
struct KeyCode {
    uint8_t code = 0;
    bool extended = false;
};

// The key of an SDL scancode; {0, false} for a scancode outside the table.
KeyCode KeyCode_FromScancode(int32_t scancode);
