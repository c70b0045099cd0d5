#include "engine/core/event_context.h"

#include <cstdio>

#include "engine/core/engine_services.h"

int32_t event_type = 0;
int32_t event_number = 0;
int32_t event_object = 0;
int32_t event_action = 0;

namespace {

char g_eventName[512];
char g_keyName[64];
char g_subName[64]; // mouse, other and async names with a number

struct NamedCode {
    int32_t code;
    const char* name;
};

const char* FindName(const NamedCode* table, size_t count, int32_t code)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].name;
    }
    return nullptr;
}

const char* Numbered(const char* format, int32_t number)
{
    std::snprintf(g_subName, sizeof g_subName, format, number);
    return g_subName;
}

constexpr NamedCode kKeyNames[] = {
    {0, "<no key>"}, {1, "<any key>"}, {8, "<Backspace>"}, {9, "<Tab>"}, {13, "<Enter>"},
    {16, "<Shift>"}, {17, "<Ctrl>"}, {18, "<Alt>"}, {27, "<Escape>"}, {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"}, {36, "<Home>"}, {37, "<Left>"},
    {38, "<Up>"}, {39, "<Right>"}, {40, "<Down>"}, {45, "<Insert>"}, {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"}, {109, "Keypad -"}, {110, "Keypad ."}, {111, "Keypad /"},
};

constexpr NamedCode kMouseNames[] = {
    {0, "Left Button"}, {1, "Right Button"}, {2, "Middle Button"}, {3, "No Button"},
    {4, "Left Pressed"}, {5, "Right Pressed"}, {6, "Middle Pressed"},
    {7, "Left Released"}, {8, "Right Released"}, {9, "Middle Released"},
    {10, "Mouse Enter"}, {11, "Mouse Leave"},
    {16, "Joystick 1 Left"}, {17, "Joystick 1 Right"}, {18, "Joystick 1 Up"}, {19, "Joystick 1 Down"},
    {31, "Joystick 2 Left"}, {32, "Joystick 2 Right"}, {33, "Joystick 2 Up"}, {34, "Joystick 2 Down"},
    {50, "Glob Left Button"}, {51, "Glob Right Button"}, {52, "Glob Middle Button"},
    {53, "Glob Left Pressed"}, {54, "Glob Right Pressed"}, {55, "Glob Middle Pressed"},
    {56, "Glob Left Released"}, {57, "Glob Right Released"}, {58, "Glob Middle Released"},
    {60, "Mouse Wheel Up"}, {61, "Mouse Wheel Down"},
};

constexpr NamedCode kOtherNames[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"}, {3, "Game End"},
    {4, "Room Start"}, {5, "Room End"}, {6, "No More Lives"}, {7, "Animation End"},
    {8, "End Of Path"}, {9, "No More Health"}, {30, "Close Button"}, {58, "Animation Update"},
};

constexpr NamedCode kAsyncNames[] = {
    {60, "Image Loaded"}, {61, "Sound Loaded"}, {62, "HTTP"}, {63, "Dialog"}, {66, "IAP"},
    {67, "Cloud"}, {68, "Networking"}, {69, "Steam"}, {70, "Social"}, {71, "Push"},
    {72, "Save-Load"}, {73, "Audio Recording"}, {74, "Audio Playback"}, {75, "System Event"},
};

template <size_t N>
const char* Lookup(const NamedCode (&table)[N], int32_t code)
{
    const char* name = FindName(table, N, code);
    return name ? name : "<unknown>";
}

} // namespace

const char* Event_GetKeyName(int32_t key)
{
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        std::snprintf(g_keyName, sizeof g_keyName, "%c-key", char(key));
    } else if (key >= 96 && key <= 105) {
        std::snprintf(g_keyName, sizeof g_keyName, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        std::snprintf(g_keyName, sizeof g_keyName, "F%d", key - 111);
    } else {
        return Lookup(kKeyNames, key);
    }
    return g_keyName;
}

const char* Event_GetMouseName(int32_t subtype)
{
    if (subtype >= 21 && subtype <= 28) return Numbered("Joystick 1 Button %d", subtype - 20);
    if (subtype >= 36 && subtype <= 43) return Numbered("Joystick 2 Button %d", subtype - 35);
    return Lookup(kMouseNames, subtype);
}

const char* Event_GetOtherName(int32_t subtype)
{
    if (subtype >= 10 && subtype <= 25) return Numbered("User Defined %d", subtype - 10);
    if (subtype >= 40 && subtype <= 47) return Numbered("Outside View %d", subtype - 40);
    if (subtype >= 50 && subtype <= 57) return Numbered("Boundary View %d", subtype - 50);
    return Lookup(kOtherNames, subtype);
}

const char* Event_GetAsyncName(int32_t subtype)
{
    return Lookup(kAsyncNames, subtype);
}

const char* Event_GetName(int32_t type, int32_t subtype)
{
    char* out = g_eventName;
    const size_t size = sizeof g_eventName;
    switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: std::snprintf(out, size, "Alarm Event for alarm %d", subtype); break;
    case 3: std::snprintf(out, size, " Step Event%d", subtype); break;
    case 4: std::snprintf(out, size, " Step Event%s", Object_GetName(subtype)); break;
    case 5: std::snprintf(out, size, "Keyboard Event for %s Key", Event_GetKeyName(subtype)); break;
    case 6: std::snprintf(out, size, "Mouse Event for %s", Event_GetMouseName(subtype)); break;
    case 7:
        if (subtype < 60) {
            std::snprintf(out, size, "Other Event: %s", Event_GetOtherName(subtype));
        } else {
            std::snprintf(out, size, "Async Event: %s", Event_GetAsyncName(subtype));
        }
        break;
    case 8: return "Draw Event";
    case 9: std::snprintf(out, size, "Key Press Event for %s Key", Event_GetKeyName(subtype)); break;
    case 10: std::snprintf(out, size, "Key Release Event for %s Key", Event_GetKeyName(subtype)); break;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
    return out;
}
