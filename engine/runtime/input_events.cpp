#include "engine/runtime/input_events.h"

#include <algorithm>
#include <span>

#include "engine/core/not_built.h"
#include "engine/core/profiler.h"
#include "engine/core/timing.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/present.h"
#include "engine/graphics/view_mapping.h"
#include "engine/input/gesture.h"
#include "engine/input/input_latch.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"

namespace {

// Key codes 0..7 never raise events.
constexpr int32_t kFirstEventKey = 8;

// Mouse subtypes.
constexpr int32_t kNoButton = 3;
constexpr int32_t kPressBase = 3;    // 4..6
constexpr int32_t kReleaseBase = 6;  // 7..9
constexpr int32_t kEnter = 10;
constexpr int32_t kLeave = 11;
constexpr int32_t kGlobalPress = 12;
constexpr int32_t kGlobalRelease = 13;
constexpr int32_t kGlobalHeldBase = 49;    // 50..52
constexpr int32_t kGlobalPressBase = 52;   // 53..55
constexpr int32_t kGlobalReleaseBase = 55; // 56..58
constexpr int32_t kWheelUp = 60;
constexpr int32_t kWheelDown = 61;

// Mouse-over bits of CInstance::mouseOver.
constexpr uint16_t kInside = 0x1;
constexpr uint16_t kOutside = 0x2;
constexpr uint16_t kEntered = kInside | 0x4;
constexpr uint16_t kLeft = kOutside | 0x8;

struct MouseRoom {
    int32_t x = 0, y = 0;
    int32_t previousX = 0, previousY = 0;
};

MouseRoom g_mouse;
#if defined(ENGINE_TESTING_HOOKS)
InputRaiseListener g_listener = nullptr;
#endif

void Raise(int32_t kind, int32_t subtype, EventInstanceFilter keep = nullptr)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_listener) g_listener(kind, subtype);
#endif
    Perform_EventFiltered(kind, subtype, keep, &g_mouse);
}

bool UnderMouse(CInstance* instance, void* context)
{
    const MouseRoom& mouse = *static_cast<const MouseRoom*>(context);
    return instance->CollisionPoint(float(mouse.x), float(mouse.y), true);
}

bool HasFlags(CInstance* instance, void* context)
{
    const uint16_t wanted = *static_cast<const uint16_t*>(context);
    return (instance->mouseOver & wanted) == wanted;
}

// Raise with a flag mask instead of the mouse as context.
void RaiseWithFlags(int32_t subtype, uint16_t wanted)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_listener) g_listener(EVENT_MOUSE, subtype);
#endif
    Perform_EventFiltered(EVENT_MOUSE, subtype, HasFlags, &wanted);
}

void RaiseHeld()
{
    bool any = false;
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        if (!IO_ButtonDown(b, 0) && !IO_ButtonPressed(b, 0)) continue;
        any = true;
        IO_RaiseMouseEventAtCursor(b - 1);
        IO_RaiseMouseEvent(b + kGlobalHeldBase);
    }
    if (!any) IO_RaiseMouseEventAtCursor(kNoButton);
}

// Per button with the flag on device 0: the at-cursor event, the global
// event of every button, then the button's own global event.
void RaiseButtonEdges(bool (*flag)(int32_t button, int32_t device), int32_t cursorBase, int32_t global,
                      int32_t globalBase)
{
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        if (!flag(b, 0)) continue;
        IO_RaiseMouseEventAtCursor(b + cursorBase);
        IO_RaiseMouseEvent(global);
        IO_RaiseMouseEvent(b + globalBase);
    }
}

void RaisePressed() { RaiseButtonEdges(IO_ButtonPressed, kPressBase, kGlobalPress, kGlobalPressBase); }
void RaiseReleased() { RaiseButtonEdges(IO_ButtonReleased, kReleaseBase, kGlobalRelease, kGlobalReleaseBase); }

bool Listed(std::span<const int32_t> row, int32_t objectIndex)
{
    return std::binary_search(row.begin(), row.end(), objectIndex);
}

// One pass of the mouse-over update over the instances of row's objects;
// objects also listed in skip were updated by the previous pass.
void UpdateMouseOver(int32_t subtype, int32_t skipSubtype, uint64_t mark)
{
    // Read by position each time: an event of an earlier raise may have
    // rebuilt the rows, but nothing runs during this walk.
    const std::span<const int32_t> row = Object_GetEventList(EVENT_MOUSE, subtype);
    const std::span<const int32_t> skip =
        skipSubtype >= 0 ? Object_GetEventList(EVENT_MOUSE, skipSubtype) : std::span<const int32_t>{};
    for (const int32_t objectIndex : row) {
        if (Listed(skip, objectIndex)) continue;
        const CObjectDef* def = Object_GetDef(objectIndex);
        if (!def) continue;
        for (CInstance* instance : def->instances) {
            if (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) continue;
            if (instance->creationStamp > mark) continue;
            const bool inside = instance->CollisionPoint(float(g_mouse.x), float(g_mouse.y), true);
            const uint16_t state = inside ? kInside : kOutside;
            const uint16_t old = instance->mouseOver;
            instance->mouseOver = uint16_t((((old & 3u) ^ state) << 2) | state);
        }
    }
}

void RaiseEnterLeave()
{
    const uint64_t mark = g_EventPhaseCounter++;
    UpdateMouseOver(kEnter, -1, mark);
    UpdateMouseOver(kLeave, kEnter, mark);
    RaiseWithFlags(kEnter, kEntered);
    RaiseWithFlags(kLeave, kLeft);
}

} // namespace

void IO_RaiseKeyboardEvent(int32_t subtype) { Raise(EVENT_KEYBOARD, subtype); }
void IO_RaiseKeyPressEvent(int32_t subtype) { Raise(EVENT_KEYPRESS, subtype); }
void IO_RaiseKeyReleaseEvent(int32_t subtype) { Raise(EVENT_KEYRELEASE, subtype); }
void IO_RaiseMouseEvent(int32_t subtype) { Raise(EVENT_MOUSE, subtype); }
void IO_RaiseMouseEventAtCursor(int32_t subtype) { Raise(EVENT_MOUSE, subtype, UnderMouse); }

void IO_QueueKeyboardEvents()
{
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t key = kFirstEventKey; key < IO_KEY_COUNT; ++key) {
        const bool pressed = IO_KeyPressed(key);
        if (IO_KeyDown(key) || pressed) {
            IO_RaiseKeyboardEvent(key);
            anyHeld = true;
        }
        if (pressed) {
            IO_RaiseKeyPressEvent(key);
            anyPressed = true;
        }
        if (IO_KeyReleased(key)) {
            IO_RaiseKeyReleaseEvent(key);
            anyReleased = true;
        }
    }
    IO_RaiseKeyboardEvent(anyHeld ? 1 : 0);
    IO_RaiseKeyPressEvent(anyPressed ? 1 : 0);
    IO_RaiseKeyReleaseEvent(anyReleased ? 1 : 0);
}

void InputEvents_Joystick() { NotBuilt_Report("legacy joystick events", "InputEvents_Joystick"); }

void IO_QueueMouseEvents()
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_HANDLE_MOUSE);
    if (!g_Pacing.windowVisible) return;
    const bool currentFormat = Game_Version2Flag;
    if (currentFormat) Gesture_Process(Timing_Time());

    g_mouse.previousX = g_mouse.x;
    g_mouse.previousY = g_mouse.y;
    g_mouse.x = Window_MouseRoomX(0);
    g_mouse.y = Window_MouseRoomY(0);

    if (currentFormat) {
        RaisePressed();
        RaiseHeld();
    } else {
        RaiseHeld();
        RaisePressed();
    }
    RaiseReleased();
    RaiseEnterLeave();
    if (IO_WheelUp(0)) IO_RaiseMouseEvent(kWheelUp);
    if (IO_WheelDown(0)) IO_RaiseMouseEvent(kWheelDown);
}

void IO_GetMouseRoomPosition(int32_t* x, int32_t* y, int32_t* previousX, int32_t* previousY)
{
    *x = g_mouse.x;
    *y = g_mouse.y;
    *previousX = g_mouse.previousX;
    *previousY = g_mouse.previousY;
}

#if defined(ENGINE_TESTING_HOOKS)
void InputEvents_SetRaiseListener(InputRaiseListener listener)
{
    g_listener = listener;
}

void InputEvents_TestReset()
{
    g_mouse = MouseRoom{};
    g_listener = nullptr;
}
#endif
