#include "engine/input/input_latch.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_state.h"
#include "engine/input/keycodes.h"
#include "engine/input/virtual_buttons.h"

static_assert(IO_MOUSE_DEVICES == MOUSE_DEVICE_COUNT, "one device range for the whole engine");
static_assert(IO_KEY_COUNT == KEYBOARD_KEY_COUNT, "one key range for the whole engine");

namespace {

// Typing restarts the string once it holds this many characters.
constexpr int32_t kStringRestart = IO_KEYBOARD_STRING_SIZE - 2;
// Characters kept for replay over a script's keyboard_string write; more
// than this between two steps is not a keyboard.
constexpr size_t kReplayLimit = 4096;

struct Latch {
    IOFrameState frame;
    IOPendingState pending;
    int32_t keyMap[IO_KEY_COUNT];
    TouchPoint windowTouch[IO_TOUCH_POINTS];
    TouchPoint frameTouch[IO_TOUCH_POINTS];
    bool firstPoll = true;
    uint8_t systemKeys[IO_KEY_COUNT] = {};
    bool windowFocus = false; // no window yet

    // The core holds the frame's last key, last character and keyboard
    // string, and its setters (the built-in variables) write only there. What
    // this module last wrote is kept, so a difference at the next poll is a
    // script's write, which then reaches the pending copy as the setters
    // would have made it: before the key and character messages that arrived
    // since the last poll, which are therefore noted.
    int32_t writtenLastKey = 0;
    int32_t writtenLastChar = 0;
    std::string writtenString;
    bool keyDownSincePoll = false;
    std::vector<int32_t> charsSincePoll;

    IOCursorSource cursorSource = nullptr; // null: SDL's global mouse state

    Latch()
    {
        for (int32_t i = 0; i < IO_KEY_COUNT; ++i) keyMap[i] = i;
    }
};

Latch g_latch;

bool ValidKey(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }

bool ValidButton(int32_t button, int32_t device)
{
    return button >= 1 && button <= IO_MOUSE_BUTTONS && device >= 0 && device < IO_MOUSE_DEVICES;
}

int32_t MapKey(int32_t key)
{
    return ValidKey(key) ? g_latch.keyMap[key] : key;
}

void WriteFrameLastKey(int32_t key)
{
    IO_SetLastKey(key);
    g_latch.writtenLastKey = IO_GetLastKey();
}

void WriteFrameLastChar(int32_t character)
{
    IO_SetLastChar(character);
    g_latch.writtenLastChar = IO_GetLastChar();
}

void WriteFrameString(const std::string& text)
{
    if (text != IO_GetKeyboardString()) IO_SetKeyboardString(text.c_str());
    g_latch.writtenString = IO_GetKeyboardString();
}

std::string PendingStringText()
{
    const IOPendingState& p = g_latch.pending;
    std::string text(size_t(p.keyboardStringLength) * 4, '\0');
    char* cursor = text.data();
    for (int32_t i = 0; i < p.keyboardStringLength && p.keyboardString[i] != 0; ++i) UTF8_Encode(&cursor, p.keyboardString[i]);
    text.resize(size_t(cursor - text.data()));
    return text;
}

// The pending string becomes text's first 1024 code points.
void SetPendingString(const char* text)
{
    IOPendingState& p = g_latch.pending;
    std::memset(p.keyboardString, 0, sizeof p.keyboardString);
    int32_t n = 0;
    while (*text && n < IO_KEYBOARD_STRING_SIZE - 1) p.keyboardString[n++] = UTF8_Decode(&text);
    p.keyboardStringLength = n;
}

void HandleChar(int32_t character)
{
    IOPendingState& p = g_latch.pending;
    p.lastChar = character;
    int32_t& n = p.keyboardStringLength;
    if (n >= kStringRestart) {
        p.keyboardString[0] = p.keyboardString[n - 1];
        n = 1;
    }
    if (character == VK_BACK) {
        if (p.keyboardString[0] != 0 && n > 0) p.keyboardString[--n] = 0;
    } else if (character >= 32) {
        p.keyboardString[n++] = character;
    }
    p.keyboardString[n] = 0;
}

// Script writes to the core's frame values since the last poll, carried
// into the pending copy.
void AdoptScriptWrites()
{
    Latch& l = g_latch;
    IOPendingState& p = l.pending;
    if (IO_GetLastKey() != l.writtenLastKey && !l.keyDownSincePoll) {
        p.lastKey = IO_GetLastKey();
        p.currentKey = 0;
    }
    if (IO_GetLastChar() != l.writtenLastChar && l.charsSincePoll.empty()) p.lastChar = IO_GetLastChar();
    if (l.writtenString != IO_GetKeyboardString()) {
        SetPendingString(IO_GetKeyboardString());
        for (int32_t character : l.charsSincePoll) HandleChar(character);
    }
}

// First poll after start-up: the pending copy starts as the frame copy.
void CopyFrameToPending()
{
    Latch& l = g_latch;
    IOPendingState& p = l.pending;
    p.lastChar = IO_GetLastChar();
    SetPendingString(IO_GetKeyboardString());
    p.lastKey = IO_GetLastKey();
    p.currentKey = IO_GetKeyboardKey();
    p.keys = l.frame.keys;
    p.mouseLastButton = IO_GetMouseLastButton(0);
    p.mouseButton = IO_GetMouseButton(0);
    p.buttons = l.frame.buttons[0];
    p.wheelUp = l.frame.wheelUp[0] != 0;
    p.wheelDown = l.frame.wheelDown[0] != 0;
}

// The sided Shift codes come from the system's key state, not from messages.
void PollSidedShift(int32_t key)
{
    IOKeyArrays& pk = g_latch.pending.keys;
    const bool wasDown = g_latch.frame.keys.down[key] != 0;
    const bool down = g_latch.systemKeys[key] != 0;
    pk.down[key] = down;
    pk.pressed[key] = down && !wasDown;
    pk.released[key] = !down && wasDown;
}

// The cursor in screen pixels; false without SDL video.
bool SystemCursorPosition(int32_t* x, int32_t* y)
{
    if (g_latch.cursorSource) return g_latch.cursorSource(x, y);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int sx = 0, sy = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    *x = sx;
    *y = sy;
    return true;
}

// The frame's window mouse position, device 0's and the window block's
// touch point 0.
void SetWindowMouse(int32_t x, int32_t y)
{
    IOFrameState& f = g_latch.frame;
    f.windowMouseX = f.deviceX[0] = x;
    f.windowMouseY = f.deviceY[0] = y;
    TouchPoint& mouse = g_latch.windowTouch[0];
    mouse.x = x;
    mouse.y = y;
    mouse.last = 0;
}

void MergeFlags(uint8_t* frame, const uint8_t* pending, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (pending[i]) frame[i] = 1;
}

void PollFrame()
{
    Latch& l = g_latch;
    IOFrameState& f = l.frame;
    IOPendingState& p = l.pending;

    if (l.firstPoll) {
        CopyFrameToPending();
        l.firstPoll = false;
    } else {
        AdoptScriptWrites();
    }

    int32_t x = 0, y = 0;
    if (SystemCursorPosition(&x, &y)) {
        f.cursorX = x;
        f.cursorY = y;
    }
    SetWindowMouse(p.windowMouseX, p.windowMouseY);

    PollSidedShift(VK_LSHIFT);
    PollSidedShift(VK_RSHIFT);

    WriteFrameLastChar(p.lastChar);
    WriteFrameString(PendingStringText());
    WriteFrameLastKey(p.lastKey);
    IO_SetKeyboardKey(p.currentKey);
    std::memcpy(f.keys.down, p.keys.down, sizeof f.keys.down);
    MergeFlags(f.keys.pressed, p.keys.pressed, IO_KEY_COUNT);
    MergeFlags(f.keys.released, p.keys.released, IO_KEY_COUNT);

    IO_SetMouseLastButton(0, p.mouseLastButton);
    IO_SetMouseButton(0, p.mouseButton);
    IOButtonArrays& b = f.buttons[0];
    std::memcpy(b.down, p.buttons.down, sizeof b.down);
    MergeFlags(b.pressed, p.buttons.pressed, IO_MOUSE_BUTTONS);
    MergeFlags(b.released, p.buttons.released, IO_MOUSE_BUTTONS);
    f.wheelUp[0] = p.wheelUp;
    f.wheelDown[0] = p.wheelDown;

    std::memset(p.keys.pressed, 0, sizeof p.keys.pressed);
    std::memset(p.keys.released, 0, sizeof p.keys.released);
    std::memset(p.buttons.pressed, 0, sizeof p.buttons.pressed);
    std::memset(p.buttons.released, 0, sizeof p.buttons.released);
    p.wheelUp = p.wheelDown = false;
    l.keyDownSincePoll = false;
    l.charsSincePoll.clear();
}

void ClearButtons(IOButtonArrays& b)
{
    b = IOButtonArrays{};
}

void ClearStepFlags()
{
    IOFrameState& f = g_latch.frame;
    std::memset(f.keys.pressed, 0, sizeof f.keys.pressed);
    std::memset(f.keys.released, 0, sizeof f.keys.released);
    for (IOButtonArrays& b : f.buttons) {
        std::memset(b.pressed, 0, sizeof b.pressed);
        std::memset(b.released, 0, sizeof b.released);
    }
    std::memset(f.wheelUp, 0, sizeof f.wheelUp);
    std::memset(f.wheelDown, 0, sizeof f.wheelDown);
}

// The keyboard string as code points, 0-terminated.
void StringToCodePoints(const char* text, int32_t* out)
{
    int32_t n = 0;
    while (*text && n < IO_KEYBOARD_STRING_SIZE - 1) out[n++] = UTF8_Decode(&text);
    while (n < IO_KEYBOARD_STRING_SIZE) out[n++] = 0;
}

std::string CodePointsToString(const int32_t* points)
{
    std::string text(size_t(IO_KEYBOARD_STRING_SIZE) * 4, '\0');
    char* cursor = text.data();
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_SIZE && points[i] != 0; ++i) UTF8_Encode(&cursor, points[i]);
    text.resize(size_t(cursor - text.data()));
    return text;
}

void CaptureRecord(InputRecord* r)
{
    const IOFrameState& f = g_latch.frame;
    r->lastChar = IO_GetLastChar();
    StringToCodePoints(IO_GetKeyboardString(), r->keyboardString);
    r->lastKey = IO_GetLastKey();
    r->currentKey = IO_GetKeyboardKey();
    r->keys = f.keys;
    for (int32_t d = 0; d < IO_MOUSE_DEVICES; ++d) {
        r->mouseLastButton[d] = IO_GetMouseLastButton(d);
        r->mouseButton[d] = IO_GetMouseButton(d);
        r->buttons[d] = f.buttons[d];
        r->wheelUp[d] = f.wheelUp[d];
        r->wheelDown[d] = f.wheelDown[d];
    }
    r->cursorX = f.cursorX;
    r->cursorY = f.cursorY;
    r->windowMouseX = f.windowMouseX;
    r->windowMouseY = f.windowMouseY;
}

// A replayed record becomes the frame copy; the window mouse position also
// reaches device 0 and touch point 0, as the poll would put it there, so the
// room position of the mouse replays too.
void ApplyRecord(const InputRecord& r)
{
    IOFrameState& f = g_latch.frame;
    WriteFrameLastChar(r.lastChar);
    WriteFrameString(CodePointsToString(r.keyboardString));
    WriteFrameLastKey(r.lastKey);
    IO_SetKeyboardKey(r.currentKey);
    f.keys = r.keys;
    for (int32_t d = 0; d < IO_MOUSE_DEVICES; ++d) {
        IO_SetMouseLastButton(d, r.mouseLastButton[d]);
        IO_SetMouseButton(d, r.mouseButton[d]);
        f.buttons[d] = r.buttons[d];
        f.wheelUp[d] = r.wheelUp[d];
        f.wheelDown[d] = r.wheelDown[d];
    }
    f.cursorX = r.cursorX;
    f.cursorY = r.cursorY;
    SetWindowMouse(r.windowMouseX, r.windowMouseY);
}

} // namespace

void IO_Init()
{
    IO_Init(InputRecordingRequest{});
}

void IO_Init(const InputRecordingRequest& recording)
{
    for (TouchPoint& point : g_latch.frameTouch) point = TouchPoint{};
    IO_Clear();
    IO_ResetKeyMap();
    g_latch.firstPoll = true;
    InputRecording_Open(recording);
    IO_CreateVirtualButtons();
}

void IO_Shutdown()
{
    Gamepad_Shutdown();
    InputRecording_Close();
    IO_FreeVirtualButtons();
}

void IO_SetCursorSource(IOCursorSource source)
{
    g_latch.cursorSource = source;
}

bool IO_ReadCursor(int32_t* x, int32_t* y)
{
    return SystemCursorPosition(x, y);
}

// ---- Window-message receivers --------------------------------------------------

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat)
{
    const int32_t k = MapKey(key);
    if (!ValidKey(k)) return;
    IOPendingState& p = g_latch.pending;
    p.modifiers = modifiers;
    p.lastKey = k;
    p.previousKey = p.currentKey;
    if (!p.keys.down[k] && !repeat) p.keys.pressed[k] = 1;
    p.currentKey = k;
    p.keys.down[k] = 1;
    g_latch.keyDownSincePoll = true;
}

void IO_OnKeyUp(int32_t key, int32_t modifiers)
{
    const int32_t k = MapKey(key);
    if (!ValidKey(k)) return;
    IOPendingState& p = g_latch.pending;
    p.modifiers = modifiers;
    if (k == p.currentKey) {
        const int32_t previous = p.previousKey;
        p.currentKey = (ValidKey(previous) && previous != k && p.keys.down[previous]) ? previous : 0;
    }
    p.keys.down[k] = 0;
    p.keys.released[k] = 1;
}

void IO_OnChar(int32_t character)
{
    HandleChar(character);
    std::vector<int32_t>& noted = g_latch.charsSincePoll;
    if (noted.size() < kReplayLimit) noted.push_back(character);
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button, 0)) return;
    IOPendingState& p = g_latch.pending;
    p.mouseLastButton = p.mouseButton = button;
    const int32_t i = button - 1;
    if (!p.buttons.down[i]) p.buttons.pressed[i] = 1;
    p.buttons.down[i] = 1;
    if (button == 1) {
        TouchPoint& point = g_latch.windowTouch[0];
        point.state = int32_t(TOUCH_STATE_MOUSE_DOWN);
        point.x = x;
        point.y = y;
        point.last = 0;
    }
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    IOPendingState& p = g_latch.pending;
    p.mouseButton = 0;
    if (!ValidButton(button, 0)) return;
    const int32_t i = button - 1;
    p.buttons.down[i] = 0;
    p.buttons.pressed[i] = 0;
    p.buttons.released[i] = 1;
    if (button == 1) {
        TouchPoint& point = g_latch.windowTouch[0];
        point.state = 0;
        point.x = x;
        point.y = y;
        point.last = 0;
    }
}

void IO_OnMouseMove(int32_t x, int32_t y)
{
    g_latch.pending.windowMouseX = x;
    g_latch.pending.windowMouseY = y;
}

void IO_OnWheelUp(int32_t /*mask*/, int32_t /*x*/, int32_t /*y*/, bool* handled)
{
    g_latch.pending.wheelUp = true;
    if (handled) *handled = true;
}

void IO_OnWheelDown(int32_t /*mask*/, int32_t /*x*/, int32_t /*y*/, bool* handled)
{
    g_latch.pending.wheelDown = true;
    if (handled) *handled = true;
}

// ---- What the window reports -------------------------------------------------------

void IO_SetSystemKey(int32_t key, bool down)
{
    if (ValidKey(key)) g_latch.systemKeys[key] = down;
}

void IO_ClearSystemKeys()
{
    std::memset(g_latch.systemKeys, 0, sizeof g_latch.systemKeys);
}

void IO_SetWindowFocus(bool focus)
{
    g_latch.windowFocus = focus;
}

bool IO_WindowHasFocus()
{
    return g_latch.windowFocus;
}

// ---- Per step ----------------------------------------------------------------------

void IO_UpdateFrame()
{
    ClearStepFlags();
    if (InputRecording_IsReplaying()) {
        IO_ReplayReadFrame();
    } else {
        PollFrame();
        Gamepad_Update();
        IO_UpdateVirtualButtons();
    }
    if (InputRecording_IsRecording()) IO_RecordWriteFrame();
}

void IO_RecordWriteFrame()
{
    InputRecord record;
    CaptureRecord(&record);
    InputRecording_Write(record);
}

void IO_ReplayReadFrame()
{
    InputRecord record;
    if (InputRecording_Read(&record)) ApplyRecord(record);
}

void IO_CopyTouchPoints()
{
    std::memcpy(g_latch.frameTouch, g_latch.windowTouch, sizeof g_latch.frameTouch);
}

const TouchPoint* IO_GetTouchPoints() { return g_latch.frameTouch; }

void IO_ReleaseTouchPoint(int32_t index)
{
    if (index >= 0 && index < IO_TOUCH_POINTS) g_latch.frameTouch[index].state = 0;
}

const TouchPoint* IO_GetWindowTouchPoints() { return g_latch.windowTouch; }

// ---- Readers and writers -------------------------------------------------------------

bool IO_KeyDown(int32_t key) { return ValidKey(key) && g_latch.frame.keys.down[key]; }

bool IO_KeyPressed(int32_t key) { return ValidKey(key) && g_latch.frame.keys.pressed[key]; }

bool IO_KeyReleased(int32_t key) { return ValidKey(key) && g_latch.frame.keys.released[key]; }

void IO_AddKeyFlags(int32_t key, bool down, bool pressed, bool released)
{
    if (!ValidKey(key)) return;
    IOKeyArrays& k = g_latch.frame.keys;
    k.down[key] |= uint8_t(down);
    k.pressed[key] |= uint8_t(pressed);
    k.released[key] |= uint8_t(released);
}

void IO_AddButtonFlags(int32_t button, int32_t device, bool down, bool pressed, bool released)
{
    if (!ValidButton(button, device)) return;
    IOButtonArrays& b = g_latch.frame.buttons[device];
    b.down[button - 1] |= uint8_t(down);
    b.pressed[button - 1] |= uint8_t(pressed);
    b.released[button - 1] |= uint8_t(released);
}

void IO_ClearKey(int32_t key)
{
    if (!ValidKey(key)) return;
    for (IOKeyArrays* keys : {&g_latch.frame.keys, &g_latch.pending.keys})
        keys->down[key] = keys->pressed[key] = keys->released[key] = 0;
}

void IO_ClearKeyboard()
{
    IOPendingState& p = g_latch.pending;
    p.lastKey = p.currentKey = p.previousKey = 0;
    p.lastChar = 0;
    p.modifiers = 0;
    p.keys = IOKeyArrays{};
    g_latch.frame.keys = IOKeyArrays{};
    WriteFrameLastKey(0);
    IO_SetKeyboardKey(0);
    WriteFrameLastChar(0);
}

bool IO_ButtonDown(int32_t button, int32_t device)
{
    return ValidButton(button, device) && g_latch.frame.buttons[device].down[button - 1];
}

bool IO_ButtonPressed(int32_t button, int32_t device)
{
    return ValidButton(button, device) && g_latch.frame.buttons[device].pressed[button - 1];
}

bool IO_ButtonReleased(int32_t button, int32_t device)
{
    return ValidButton(button, device) && g_latch.frame.buttons[device].released[button - 1];
}

void IO_ClearButton(int32_t button, int32_t device)
{
    if (!ValidButton(button, device)) return;
    const int32_t i = button - 1;
    IOButtonArrays& f = g_latch.frame.buttons[device];
    f.down[i] = f.pressed[i] = f.released[i] = 0;
    if (device != 0) return;
    IOButtonArrays& p = g_latch.pending.buttons;
    p.down[i] = p.pressed[i] = p.released[i] = 0;
}

void IO_ClearMouseDevice(int32_t device)
{
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    IO_SetMouseButton(device, 0);
    IO_SetMouseLastButton(device, 0);
    ClearButtons(g_latch.frame.buttons[device]);
    g_latch.frame.wheelUp[device] = g_latch.frame.wheelDown[device] = 0;
    if (device != 0) return;
    IOPendingState& p = g_latch.pending;
    p.mouseButton = p.mouseLastButton = 0;
    ClearButtons(p.buttons);
    p.wheelUp = p.wheelDown = false;
}

void IO_Clear()
{
    WriteFrameString("");
    SetPendingString("");
    g_latch.charsSincePoll.clear();
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
}

bool IO_WheelUp(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES && g_latch.frame.wheelUp[device];
}

bool IO_WheelDown(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES && g_latch.frame.wheelDown[device];
}

void IO_SetKeyMap(int32_t key, int32_t mapped)
{
    if (ValidKey(key)) g_latch.keyMap[key] = mapped;
}

int32_t IO_GetKeyMap(int32_t key) { return MapKey(key); }

void IO_ResetKeyMap()
{
    for (int32_t i = 0; i < IO_KEY_COUNT; ++i) g_latch.keyMap[i] = i;
}

const IOFrameState& IO_GetFrameState() { return g_latch.frame; }

const IOPendingState& IO_GetPendingState() { return g_latch.pending; }
