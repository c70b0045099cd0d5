// The game window: one SDL window with an OpenGL 3.3 core drawable, made at
// start-up at the header's size fitted to the screen, and its event handler
// (Window_Procedure), which turns SDL's keyboard, mouse, focus and size
// events into the input latch's pending state (engine/input/input_latch.h) and
// into requests to the display code: the requested size with the display
// reset countdown, the full-screen toggle, the tracking limits and the
// cursor; the focus and the held keys are mirrored into the latch. The window
// state is plain data owned here; the display code reads the window handle
// and writes the limits and the cursor index. Invariant: the SDL pump behind
// Win_ProcessMessages is installed exactly while the window exists. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;

// The system cursor table, in the order of the cursor constants' handle
// indices (0 arrow, 1 none, 2 cross, ... 14 size all, 15 none).
constexpr int32_t WINDOW_CURSOR_COUNT = 16;
constexpr int32_t WINDOW_CURSOR_ARROW = 0;
constexpr int32_t WINDOW_CURSOR_NONE = 1;

// Frames until the display is reset after a size or mode change.
constexpr int32_t WINDOW_RESET_FRAMES = 10;

struct GameWindowState {
    SDL_Window* window = nullptr;
    bool alive = false;
    uint32_t windowedFlags = 0; // SDL style flags used while not full screen
    // The header's window size, the size the display starts from (and the
    // size to return to from full screen).
    int32_t startWidth = -1, startHeight = -1;
    // Client size after fitting, and the outer size with the frame, at creation.
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    bool focus = false;          // has the keyboard focus; the step and present read it
    bool ignoreNextSize = true;  // the first size event after creation is ignored
    bool sizeChanged = false;    // the client size changed; the display code clears it
    int32_t pressedButtons = 0;  // buttons held inside the window (mouse capture)
    bool captured = false;
    uint8_t heldButtons = 0;     // bit 0 left, 1 right, 2 middle
    int32_t currentCursor = WINDOW_CURSOR_ARROW; // cursor table index shown over the window
    SDL_Cursor* cursors[WINDOW_CURSOR_COUNT] = {};
    // window_set_min_width and its siblings; 0: no limit. Applied at the
    // next message pump.
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    // The held virtual keys as this window saw them (the system key state):
    // sided codes for Shift, Control and Alt, the key's own code otherwise.
    uint8_t keyState[256] = {};
};
extern GameWindowState g_GameWindow;

// ---- Size ------------------------------------------------------------------

// The frame height the fit allows for: caption plus top and bottom frame of
// the system's default metrics, 0 for a borderless window.
constexpr int32_t WINDOW_CAPTION_HEIGHT = 23;
constexpr int32_t WINDOW_BORDER = 4;
int32_t Window_FrameHeight(uint32_t infoFlags);

struct WindowFit {
    int32_t width = 0, height = 0;
};
// The header size fitted to the screen: too wide becomes the screen width
// (with keep aspect the height scales first), too tall for screen height -
// frame becomes that (with keep aspect the width scales first); scaled
// values truncate.
WindowFit Window_Fit(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t frame,
                     bool keepAspect);

struct WindowPlacement {
    int32_t x = 0, y = 0;                   // client top-left on the screen
    int32_t outerWidth = 0, outerHeight = 0; // with caption and borders
};
// The window centred on the screen with its frame (none when borderless).
WindowPlacement Window_Place(int32_t clientWidth, int32_t clientHeight, int32_t screenWidth, int32_t screenHeight,
                             bool borderless);

// A change of the wanted full-screen state (going to full screen keeps the
// display size to return to) starts the display reset countdown.
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();

// ---- Life ------------------------------------------------------------------

// Makes the window (hidden until the first present) for the header's size;
// logs "Failed to create mainwindow\n", leaves no window and answers false
// with the system's reason in *failure (when given) on failure.
bool Window_Create(int32_t width, int32_t height, std::string* failure = nullptr);
// Destroys the window and drops every event still queued for it.
void Win_DestroyWindow();

// ---- Events ----------------------------------------------------------------

// The SDL pump installed into Win_ProcessMessages: every queued event goes
// to Window_Procedure; SDL_QUIT, or a posted quit once the queue is empty,
// clears the running flag and sets the quit-received flag (SDL_QUIT stops
// the pump, leaving later events queued).
void Win_PumpMessages();
void Window_Procedure(const SDL_Event& event);
// A close request: posts the quit that the pump turns into the end of the
// main loop. Any thread; dropped when the window is destroyed.
void Window_PostQuit();

// Forward a key with the modifier mask (bit 0 shift, 1 alt, 2 control).
void Window_KeyDown(int32_t key, bool repeat);
void Window_KeyUp(int32_t key);
// button 1 left, 2 right, 3 middle; client position.
void Window_MouseButtonDown(int32_t button, int32_t x, int32_t y);
void Window_MouseButtonUp(int32_t button, int32_t x, int32_t y);
// True when nothing handled the wheel (a delta of 0).
bool Window_MouseWheel(int32_t mask, int32_t delta, int32_t x, int32_t y);

// The window's key state of a code; the generic Shift, Control and Alt codes
// are held while either side is.
bool Window_KeyHeld(int32_t key);
bool Window_IsActive();
// Shows the current cursor (none while the options hide the cursor).
void Window_ApplyCursor();

// A key fed to the window's own key handler, the path a real key takes (key
// map, pending copy, the window's key state); the system's input is never
// touched. Sided modifier codes come in as their generic code from that
// side; codes outside 1..255 are ignored.
void Window_InjectKey(int32_t code, bool down);
// Num Lock is SDL's KMOD_NUM: on while set and the key is not held.
// Setting a different state flips KMOD_NUM and feeds a Num Lock press and
// release.
bool Window_GetNumLock();
void Window_SetNumLock(bool on);

// ---- Key queries -------------------------------------------------------------

// The window's key state of a code right now, the mouse-button codes (1 left,
// 2 right, 4 middle) included; keys held while another window has the focus
// read as up (SDL gives no system-wide key state).
bool Window_KeyDirect(int32_t key);
// Compiled code's keyboard_check_direct.
bool Direct_keyboard_check_direct(int32_t key);
