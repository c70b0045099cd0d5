// The keyboard and mouse state, kept twice: the pending copy, written only by
// the window-message receivers below as events arrive, and the frame copy,
// which scripts read and which changes only in the step's input update
// (IO_UpdateFrame). Invariant: a frame pressed or released flag lives for
// exactly one step, so a key that went down and up between two steps is seen
// pressed and released once and never held; a mouse button that did the same
// is only released (its up clears the pending press). The frame's keyboard
// key, last key, last character, keyboard string and mouse button values live
// in input_state.h; this module owns the key and button arrays, the wheel
// flags, positions, the key map, the touch blocks, and what the game window
// tells it: whether it has the focus and the system's held keys. Gamepads,
// virtual buttons and recording are their own modules, called from the
// update. Main thread only: messages are pumped there.
#pragma once

#include <cstdint>

struct InputRecordingRequest;

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_DEVICES = 10;
constexpr int32_t IO_MOUSE_BUTTONS = 3; // 1 left, 2 right, 3 middle
// Code points plus the terminating 0; typing fills at most 1023 of them.
constexpr int32_t IO_KEYBOARD_STRING_SIZE = 1025;
constexpr int32_t IO_TOUCH_POINTS = 128;

// Touch point state: bit 31 set while held. Point 0 is the mouse's left
// button, which stores this on a press.
constexpr uint32_t TOUCH_STATE_MOUSE_DOWN = 0x80000003u;

struct TouchPoint {
    int32_t state = 0;
    int32_t x = 0, y = 0; // window client pixels
    int32_t extra = 0;
    int32_t last = 0; // cleared whenever the point is written
};
static_assert(sizeof(TouchPoint) == 20, "a touch point is five 32-bit words");

struct IOKeyArrays {
    uint8_t down[IO_KEY_COUNT] = {};
    uint8_t pressed[IO_KEY_COUNT] = {};
    uint8_t released[IO_KEY_COUNT] = {};
};

struct IOButtonArrays {
    uint8_t down[IO_MOUSE_BUTTONS] = {};
    uint8_t pressed[IO_MOUSE_BUTTONS] = {};
    uint8_t released[IO_MOUSE_BUTTONS] = {};
};

// The frame copy this module holds (see the header note for the rest).
struct IOFrameState {
    IOKeyArrays keys;
    IOButtonArrays buttons[IO_MOUSE_DEVICES];
    uint8_t wheelUp[IO_MOUSE_DEVICES] = {};
    uint8_t wheelDown[IO_MOUSE_DEVICES] = {};
    int32_t cursorX = 0, cursorY = 0;           // screen pixels, read at every poll
    int32_t windowMouseX = 0, windowMouseY = 0; // window client pixels
    int32_t deviceX[IO_MOUSE_DEVICES] = {};     // per device, client pixels
    int32_t deviceY[IO_MOUSE_DEVICES] = {};
};

// The pending copy; mouse device 0 only.
struct IOPendingState {
    int32_t lastChar = 0;
    int32_t keyboardString[IO_KEYBOARD_STRING_SIZE] = {};
    int32_t keyboardStringLength = 0; // shared with the frame string's setter
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    int32_t previousKey = 0; // the current key before the latest key-down
    int32_t modifiers = 0;   // bit 0 shift, bit 1 alt, bit 2 control, of the latest key message
    IOKeyArrays keys;
    int32_t mouseLastButton = 0;
    int32_t mouseButton = 0;
    IOButtonArrays buttons;
    bool wheelUp = false;
    bool wheelDown = false;
    int32_t windowMouseX = 0, windowMouseY = 0;
};


// ---- Start ----------------------------------------------------------------

// Clears the frame touch block and all keyboard and mouse state (IO_Clear),
// resets the key map, opens the recording or replay file when one is asked
// for and creates the virtual-button table; the next poll starts from the
// frame copy.
void IO_Init();
void IO_Init(const InputRecordingRequest& recording);
// Gamepads shut down, the recording file closed, the virtual buttons freed.
void IO_Shutdown();

// Where the poll reads the cursor's screen position: by default SDL's
// global mouse state while SDL video is up (else the position stays). A
// pushed SDL event moves no cursor, so tests set their own; null restores
// the default. False from the source leaves the position as it was.
using IOCursorSource = bool (*)(int32_t* x, int32_t* y);
void IO_SetCursorSource(IOCursorSource source);
// The cursor's screen position from the source now; false (outs untouched)
// when it has none.
bool IO_ReadCursor(int32_t* x, int32_t* y);

// ---- Window-message receivers (pending copy only) -------------------------

// modifiers: bit 0 shift, bit 1 alt, bit 2 control. Codes map through the
// key map first; a mapped code above 255 is ignored.
void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key, int32_t modifiers);
// A character message: backspace (8) removes one; other codes below 32 only
// become the last character.
void IO_OnChar(int32_t character);
// button 1..3 (others are ignored); x, y in client pixels.
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseMove(int32_t x, int32_t y);
// Set the pending wheel flag and *handled. mask: bit 0 shift, 1 alt,
// 2 control, 3 left, 4 right, 5 middle button; kept for the gesture code.
void IO_OnWheelUp(int32_t mask, int32_t x, int32_t y, bool* handled);
void IO_OnWheelDown(int32_t mask, int32_t x, int32_t y, bool* handled);

// ---- What the window reports ----------------------------------------------

// The system's own key state (held or not) of a code, as the window saw it;
// the poll reads the sided Shift codes from it. Codes outside 0..255 are
// ignored. Cleared: every key up.
void IO_SetSystemKey(int32_t key, bool down);
void IO_ClearSystemKeys();
// Whether the game window has the focus (false while there is no window);
// the step freezes without it when the options ask for it.
void IO_SetWindowFocus(bool focus);
bool IO_WindowHasFocus();

// ---- Per step ---------------------------------------------------------------

// The step's input update: clears the frame's pressed and released flags
// (keys, every device's buttons and wheels); then in replay mode the next
// record becomes the frame copy, otherwise the pending copy is merged into
// it and gamepads and virtual buttons are polled; in recording mode the
// frame copy is then written.
void IO_UpdateFrame();
// The frame copy written as one record; the next record read into it.
void IO_RecordWriteFrame();
void IO_ReplayReadFrame();

// The main loop's copy of the window touch block into the frame block,
// made before every frame.
void IO_CopyTouchPoints();
const TouchPoint* IO_GetTouchPoints();       // frame block, IO_TOUCH_POINTS entries
// The frame block's point consumed (state 0); nothing outside the block.
void IO_ReleaseTouchPoint(int32_t index);
const TouchPoint* IO_GetWindowTouchPoints(); // window block

// ---- Readers and writers of the frame copy ----------------------------------

// False for codes outside 0..255.
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// ORs flags into the frame copy (virtual buttons); codes outside 0..255,
// buttons outside 1..3 and devices outside 0..9 are ignored.
void IO_AddKeyFlags(int32_t key, bool down, bool pressed, bool released);
void IO_AddButtonFlags(int32_t button, int32_t device, bool down, bool pressed, bool released);
// Clears down, pressed and released of one code in both copies.
void IO_ClearKey(int32_t key);
// Last key, current key, last character, the modifier flags and the three
// key arrays, in both copies.
void IO_ClearKeyboard();
// Button 1..3 of device 0..9; false outside.
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
// Device 0 also clears the pending copy; other arguments do nothing.
void IO_ClearButton(int32_t button, int32_t device);
void IO_ClearMouseDevice(int32_t device);
// The keyboard string emptied, the keyboard cleared and device 0 cleared, in
// both copies; devices 1..9 keep their state.
void IO_Clear();
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);

// The key map applied to arriving key codes; identity after a reset.
void IO_SetKeyMap(int32_t key, int32_t mapped); // nothing for keys above 255
int32_t IO_GetKeyMap(int32_t key);              // the key itself above 255
void IO_ResetKeyMap();

const IOFrameState& IO_GetFrameState();
const IOPendingState& IO_GetPendingState();
