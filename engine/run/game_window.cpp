#include "engine/run/game_window.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/utf8.h"
#include "engine/core/window_pump.h"
#include "engine/graphics/display.h"
#include "engine/graphics/options.h"
#include "engine/graphics/present.h"
#include "engine/data/gen8.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_latch.h"
#include "engine/input/keycodes.h"
#include "engine/run/frame_loop.h"
#include "engine/run/start.h"
#include "engine/store/platform_services.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_swap_chain.h"

GameWindowState g_GameWindow;

namespace {

// SDL has no limit value meaning "none" for the maximum size.
constexpr int32_t kNoMaximum = 16384;

// The limits last handed to SDL, so the pump applies a change once.
struct AppliedLimits {
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool operator==(const AppliedLimits&) const = default;
};
AppliedLimits g_appliedLimits;

// The posted quit: like the system's quit message it is taken only once the
// queue is empty, so events queued before it are still handled. Any thread
// may post it.
std::atomic<bool> g_quitPosted{false};

void Log(const char* text)
{
    g_OutputConsole.Output("%s", text);
}

void SetFocus(bool focus)
{
    g_GameWindow.focus = focus;
    g_Pacing.windowActive = focus;
    IO_SetWindowFocus(focus);
}

// The window's held keys, mirrored into the input latch's system key state.
void SetKeyState(int32_t code, bool down)
{
    g_GameWindow.keyState[code] = down;
    IO_SetSystemKey(code, down);
}

void ClearKeyState()
{
    std::memset(g_GameWindow.keyState, 0, sizeof g_GameWindow.keyState);
    IO_ClearSystemKeys();
}

void StartDisplayReset()
{
    g_FrameLoop.displayResetCountdown = WINDOW_RESET_FRAMES;
}

void ToggleFullscreen()
{
    Window_SetFullscreen(!g_Display.fullscreenWanted);
}

bool FullscreenInEffect()
{
    return g_Display.fullscreenInEffect;
}

void LoadCursors()
{
    // Up arrow and help have no SDL cursor: the arrow stands in.
    constexpr int32_t kNone = -1;
    constexpr int32_t kSystem[WINDOW_CURSOR_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,    kNone,
        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_SIZEALL,  kNone,
    };
    for (int32_t i = 0; i < WINDOW_CURSOR_COUNT; ++i)
        g_GameWindow.cursors[i] = kSystem[i] == kNone ? nullptr : SDL_CreateSystemCursor(SDL_SystemCursor(kSystem[i]));
}

void FreeCursors()
{
    for (SDL_Cursor*& cursor : g_GameWindow.cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

void ApplyTrackingLimits()
{
    GameWindowState& w = g_GameWindow;
    const AppliedLimits limits{w.minWidth, w.minHeight, w.maxWidth, w.maxHeight};
    if (!w.window || limits == g_appliedLimits) return;
    g_appliedLimits = limits;
    // SDL takes both values of a pair; an unset one is the widest value.
    SDL_SetWindowMinimumSize(w.window, w.minWidth > 0 ? w.minWidth : 1, w.minHeight > 0 ? w.minHeight : 1);
    SDL_SetWindowMaximumSize(w.window, w.maxWidth > 0 ? w.maxWidth : kNoMaximum,
                             w.maxHeight > 0 ? w.maxHeight : kNoMaximum);
}

int32_t ModifierMask()
{
    return (Window_KeyHeld(VK_SHIFT) ? 1 : 0) | (Window_KeyHeld(VK_MENU) ? 2 : 0) |
           (Window_KeyHeld(VK_CONTROL) ? 4 : 0);
}

// The code a key event leaves in the window's key state.
int32_t KeyStateCode(int32_t scancode, KeyCode key)
{
    switch (key.code) {
    case VK_SHIFT: return scancode == SDL_SCANCODE_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return key.extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return key.extended ? VK_RMENU : VK_LMENU;
    default: return key.code;
    }
}

// The character message a key makes besides text input: SDL's text events
// carry no control characters. Not with Alt (a system character) or Control.
int32_t ControlCharacter(int32_t code)
{
    switch (code) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: return code;
    default: return 0;
    }
}

void ForwardKey(bool down, int32_t code, bool repeat)
{
    if (down) {
        Window_KeyDown(code, repeat);
    } else {
        Window_KeyUp(code);
    }
}

// A key as the window sees it: its code, the code it leaves in the key
// state, and the extended flag that tells the sided Alt and Control apart.
void HandleVirtualKey(KeyCode key, int32_t stateCode, bool down, bool repeat)
{
    SetKeyState(stateCode, down);
    const bool alt = Window_KeyHeld(VK_MENU);

    if (down && alt && key.code == VK_F4) {
        // The system's Alt+F4: the window closes, the key goes nowhere.
        Window_PostQuit();
        return;
    }
    // Alt+Enter (the system's key menu with Enter), once per press.
    if (down && alt && !repeat && key.code == VK_RETURN && g_GameOptions.screenKey) ToggleFullscreen();

    // Alt and Control: the generic code, then the sided one; Shift only
    // the generic code (the input update reads the sided Shift codes).
    ForwardKey(down, key.code, repeat);
    if (key.code == VK_MENU) ForwardKey(down, key.extended ? VK_RMENU : VK_LMENU, repeat);
    if (key.code == VK_CONTROL) ForwardKey(down, key.extended ? VK_RCONTROL : VK_LCONTROL, repeat);

    if (down && !alt && !Window_KeyHeld(VK_CONTROL)) {
        if (const int32_t character = ControlCharacter(key.code)) IO_OnChar(character);
    }
}

void HandleKey(const SDL_KeyboardEvent& event, bool down)
{
    const int32_t scancode = event.keysym.scancode;
    const KeyCode key = KeyCode_FromScancode(scancode);
    if (key.code == 0) return;
    HandleVirtualKey(key, KeyStateCode(scancode, key), down, event.repeat != 0);
}

// A virtual-key code as a key message: the sided modifier codes arrive as
// their generic code with the side they name; the generic ones as the left.
void KeyOfCode(int32_t code, KeyCode* key, int32_t* stateCode)
{
    switch (code) {
    case VK_SHIFT:
    case VK_LSHIFT: *key = {uint8_t(VK_SHIFT), false}; *stateCode = VK_LSHIFT; return;
    case VK_RSHIFT: *key = {uint8_t(VK_SHIFT), false}; *stateCode = VK_RSHIFT; return;
    case VK_CONTROL:
    case VK_LCONTROL: *key = {uint8_t(VK_CONTROL), false}; *stateCode = VK_LCONTROL; return;
    case VK_RCONTROL: *key = {uint8_t(VK_CONTROL), true}; *stateCode = VK_RCONTROL; return;
    case VK_MENU:
    case VK_LMENU: *key = {uint8_t(VK_MENU), false}; *stateCode = VK_LMENU; return;
    case VK_RMENU: *key = {uint8_t(VK_MENU), true}; *stateCode = VK_RMENU; return;
    default: *key = {uint8_t(code), false}; *stateCode = code; return;
    }
}

void HandleText(const char* text)
{
    while (*text) IO_OnChar(UTF8_Decode(&text));
}

int32_t ButtonOf(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0; // extra buttons have no message of their own here
    }
}

void HandleWheel(const SDL_MouseWheelEvent& event)
{
    int32_t delta = event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    const int32_t mask = ModifierMask() | (int32_t(g_GameWindow.heldButtons) << 3);
    Window_MouseWheel(mask, delta, event.mouseX, event.mouseY);
}

// Activation of the application: the keyboard state and the held keys are
// dropped, so a key released while another window had the focus is not
// held for ever. The mouse keeps its state: the click that activates the
// window may arrive just before the focus does.
void ActivateApp(bool active)
{
    IO_ClearKeyboard();
    ClearKeyState();
    SetFocus(active);
}

void FocusGained()
{
    // In the order the system activates a window: application, frame,
    // window, keyboard focus.
    ActivateApp(true);
    if (g_Display.fullscreenWanted && !g_Display.fullscreenInEffect) {
        g_ErrorConsole.Output("Trying to reset display as we're not in fullscreen\n");
        StartDisplayReset();
    }
    if (FullscreenInEffect() && g_GameWindow.window) SDL_RestoreWindow(g_GameWindow.window);
    SetFocus(true);
}

void FocusLost()
{
    PlatformServices_RequestPause();
    if (FullscreenInEffect() && g_GameWindow.window) SDL_MinimizeWindow(g_GameWindow.window);
    ActivateApp(false);
    SetFocus(false);
}

enum class SizeType { Restored, Maximized, Minimized };

SizeType CurrentSizeType()
{
    const uint32_t flags = g_GameWindow.window ? SDL_GetWindowFlags(g_GameWindow.window) : 0;
    if (flags & SDL_WINDOW_MINIMIZED) return SizeType::Minimized;
    if (flags & SDL_WINDOW_MAXIMIZED) return SizeType::Maximized;
    return SizeType::Restored;
}

// A client size change. SDL reports no start or end of a mouse resize, so
// every size of a drag arrives here; the newest one is recorded, and the
// countdown started by the first runs on, so a burst of changes makes one
// display reset at the size the window ended with.
void SizeChanged(SizeType type, int32_t width, int32_t height)
{
    GameWindowState& w = g_GameWindow;
    if (g_Display.fullscreenWanted || g_Display.fullscreenInEffect || g_Display.resizing) return;
    if (type == SizeType::Minimized) return;
    if (w.ignoreNextSize) {
        w.ignoreNextSize = false;
        return;
    }
    w.sizeChanged = true;
    g_Display.keepCentred = true;
    const bool empty = width == 0 || height == 0;
    g_Display.requestedWidth = empty ? -1 : width;
    g_Display.requestedHeight = empty ? -1 : height;
    if (g_FrameLoop.displayResetCountdown == 0) StartDisplayReset();
}

void HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: FocusGained(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: FocusLost(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: SizeChanged(CurrentSizeType(), event.data1, event.data2); break;
    case SDL_WINDOWEVENT_CLOSE: Window_PostQuit(); break;
    default: break;
    }
}

} // namespace

// ---- Size ------------------------------------------------------------------

int32_t Window_FrameHeight(uint32_t infoFlags)
{
    return (infoFlags & HEADER_INFO_BORDERLESS) ? 0 : WINDOW_CAPTION_HEIGHT + 2 * WINDOW_BORDER;
}

WindowFit Window_Fit(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t frame,
                     bool keepAspect)
{
    int64_t w = width, h = height;
    if (screenWidth < w && w > 0) {
        if (keepAspect) h = h * screenWidth / w;
        w = screenWidth;
    }
    const int64_t maxHeight = int64_t(screenHeight) - frame;
    if (maxHeight < h && h > 0) {
        if (keepAspect) w = w * maxHeight / h;
        h = maxHeight;
    }
    return WindowFit{int32_t(w), int32_t(h)};
}

WindowPlacement Window_Place(int32_t clientWidth, int32_t clientHeight, int32_t screenWidth, int32_t screenHeight,
                             bool borderless)
{
    const int32_t border = borderless ? 0 : WINDOW_BORDER;
    const int32_t caption = borderless ? 0 : WINDOW_CAPTION_HEIGHT;
    WindowPlacement p;
    p.outerWidth = clientWidth + 2 * border;
    p.outerHeight = clientHeight + caption + 2 * border;
    p.x = (screenWidth - p.outerWidth) / 2 + border;
    p.y = (screenHeight - p.outerHeight) / 2 + caption + border;
    return p;
}

void Window_SetFullscreen(bool on)
{
    DisplayState& d = g_Display;
    if (on == d.fullscreenWanted) return;
    if (on) {
        d.savedWidth = d.displayWidth;
        d.savedHeight = d.displayHeight;
    }
    d.fullscreenWanted = on;
    StartDisplayReset();
}

bool Window_GetFullscreen()
{
    return g_Display.fullscreenWanted;
}

// ---- Life ------------------------------------------------------------------

bool Window_Create(int32_t width, int32_t height, std::string* failure)
{
    GameWindowState& w = g_GameWindow;
    if (w.window) return true;
    Gamepad_CreateSlots();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log("Failed to create mainwindow\n");
        if (failure) *failure = std::string("no video: ") + SDL_GetError();
        return false;
    }

    const uint32_t info = g_GameHeader.infoFlags;
    // Without a known screen the header size stands and SDL centres it.
    int screenWidth = 0, screenHeight = 0;
    const bool screenKnown = GpuDisplay_GetDesktopSize(&screenWidth, &screenHeight);
    const WindowFit fit = screenKnown ? Window_Fit(width, height, screenWidth, screenHeight,
                                                   Window_FrameHeight(info), (info & HEADER_INFO_KEEP_ASPECT) != 0)
                                      : WindowFit{width, height};

    if (info & HEADER_INFO_BORDERLESS) {
        w.windowedFlags = SDL_WINDOW_BORDERLESS;
    } else if (info & HEADER_INFO_RESIZABLE) {
        w.windowedFlags = SDL_WINDOW_RESIZABLE;
    } else {
        w.windowedFlags = 0;
    }
    const bool fullscreen = (info & HEADER_INFO_FULLSCREEN) != 0;
    const uint32_t style = fullscreen ? uint32_t(SDL_WINDOW_BORDERLESS) : w.windowedFlags;
    w.startWidth = width;
    w.startHeight = height;

    Log("AdjustWindowRectEx\n");
    WindowPlacement place =
        Window_Place(fit.width, fit.height, screenWidth, screenHeight, (style & SDL_WINDOW_BORDERLESS) != 0);
    if (!screenKnown) place.x = place.y = int32_t(SDL_WINDOWPOS_CENTERED);
    Log("RegisterClassEx\n");
    Log("CreateWindowEx\n");
    GpuDevice_SetWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("", place.x, place.y, fit.width, fit.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | style);
    if (!window) {
        Log("Failed to create mainwindow\n");
        if (failure) *failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }

    w.window = window;
    w.alive = true;
    w.clientWidth = fit.width;
    w.clientHeight = fit.height;
    w.windowWidth = place.outerWidth;
    w.windowHeight = place.outerHeight;
    w.ignoreNextSize = true;
    w.sizeChanged = false;
    w.pressedButtons = 0;
    w.captured = false;
    w.heldButtons = 0;
    ClearKeyState();
    g_appliedLimits = AppliedLimits{};
    g_quitPosted = false;
    // The start-up gives the new window the focus.
    SetFocus(true);
    g_Pacing.showPending = true;
    g_Pacing.windowVisible = false;

    SDL_SetWindowTitle(window, g_GameHeader.displayName ? g_GameHeader.displayName : "");

    LoadCursors();
    const bool showCursor = (info & HEADER_INFO_SHOW_CURSOR) && g_GameOptions.showCursor;
    w.currentCursor = showCursor ? WINDOW_CURSOR_ARROW : WINDOW_CURSOR_NONE;
    Window_ApplyCursor();

    Gamepad_Start();
    Win_SetMessagePump(Win_PumpMessages);
    return true;
}

void Win_DestroyWindow()
{
    GameWindowState& w = g_GameWindow;
    if (!w.window) return;
    const WinMessagePump previous = Win_SetMessagePump(nullptr);
    if (previous != Win_PumpMessages) Win_SetMessagePump(previous);
    if (w.captured) SDL_CaptureMouse(SDL_FALSE);
    FreeCursors();
    SDL_DestroyWindow(w.window);
    // A quit or close still queued belonged to this window; a restarted run
    // must not end on it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    g_quitPosted = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const int32_t minWidth = w.minWidth, minHeight = w.minHeight, maxWidth = w.maxWidth, maxHeight = w.maxHeight;
    w = GameWindowState{};
    IO_ClearSystemKeys();
    IO_SetWindowFocus(false);
    g_Pacing.windowVisible = false;
    w.minWidth = minWidth;
    w.minHeight = minHeight;
    w.maxWidth = maxWidth;
    w.maxHeight = maxHeight;
}

// ---- Events ----------------------------------------------------------------

void Win_PumpMessages()
{
    ApplyTrackingLimits();
    SDL_Event event;
    bool quit = false;
    while (!quit && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit = true;
        } else {
            Window_Procedure(event);
        }
    }
    if (g_quitPosted.exchange(false)) quit = true;
    if (quit) {
        g_RunState.running = false;
        g_RunState.quitReceived = true;
    }
}

void Window_Procedure(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN: HandleKey(event.key, true); break;
    case SDL_KEYUP: HandleKey(event.key, false); break;
    case SDL_TEXTINPUT: HandleText(event.text.text); break;
    case SDL_MOUSEMOTION: IO_OnMouseMove(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
        if (const int32_t button = ButtonOf(event.button.button))
            Window_MouseButtonDown(button, event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (const int32_t button = ButtonOf(event.button.button))
            Window_MouseButtonUp(button, event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL: HandleWheel(event.wheel); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        Gamepad_DevicesChanged();
        break;
    default: break;
    }
}

void Window_PostQuit()
{
    g_quitPosted = true;
}

void Window_KeyDown(int32_t key, bool repeat)
{
    IO_OnKeyDown(key, ModifierMask(), repeat);
}

void Window_KeyUp(int32_t key)
{
    IO_OnKeyUp(key, ModifierMask());
}

void Window_MouseButtonDown(int32_t button, int32_t x, int32_t y)
{
    GameWindowState& w = g_GameWindow;
    if (w.pressedButtons++ == 0) {
        // Best effort: SDL refuses capture without focus or driver support.
        SDL_CaptureMouse(SDL_TRUE);
        w.captured = true;
    }
    w.heldButtons |= uint8_t(1u << (button - 1));
    IO_OnMouseDown(button, x, y);
}

void Window_MouseButtonUp(int32_t button, int32_t x, int32_t y)
{
    GameWindowState& w = g_GameWindow;
    if (w.pressedButtons-- <= 1) {
        w.pressedButtons = 0;
        if (w.captured) SDL_CaptureMouse(SDL_FALSE);
        w.captured = false;
    }
    w.heldButtons &= uint8_t(~(1u << (button - 1)));
    IO_OnMouseUp(button, x, y);
}

bool Window_MouseWheel(int32_t mask, int32_t delta, int32_t x, int32_t y)
{
    bool handled = false;
    if (delta > 0) {
        IO_OnWheelUp(mask, x, y, &handled);
    } else if (delta < 0) {
        IO_OnWheelDown(mask, x, y, &handled);
    }
    return !handled;
}

bool Window_KeyHeld(int32_t key)
{
    const uint8_t* state = g_GameWindow.keyState;
    switch (key) {
    case VK_SHIFT: return state[VK_LSHIFT] || state[VK_RSHIFT];
    case VK_CONTROL: return state[VK_LCONTROL] || state[VK_RCONTROL];
    case VK_MENU: return state[VK_LMENU] || state[VK_RMENU];
    default: return key >= 0 && key < 256 && state[key];
    }
}

bool Window_IsActive()
{
    return g_GameWindow.focus;
}

void Window_ApplyCursor()
{
    GameWindowState& w = g_GameWindow;
    if (!w.window) return;
    const int32_t index = w.currentCursor;
    SDL_Cursor* cursor = index >= 0 && index < WINDOW_CURSOR_COUNT ? w.cursors[index] : nullptr;
    if (g_GameOptions.showCursor && cursor) {
        SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void Window_InjectKey(int32_t code, bool down)
{
    if (code <= 0 || code >= 256) return;
    KeyCode key;
    int32_t stateCode = 0;
    KeyOfCode(code, &key, &stateCode);
    HandleVirtualKey(key, stateCode, down, false);
}

bool Window_GetNumLock()
{
    return (SDL_GetModState() & KMOD_NUM) != 0 && !Window_KeyHeld(VK_NUMLOCK);
}

void Window_SetNumLock(bool on)
{
    if (on == Window_GetNumLock()) return;
    SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
    Window_InjectKey(VK_NUMLOCK, true);
    Window_InjectKey(VK_NUMLOCK, false);
}

// ---- Key queries -----------------------------------------------------------

bool Window_KeyDirect(int32_t key)
{
    const uint8_t buttons = g_GameWindow.heldButtons;
    switch (key) {
    case VK_LBUTTON: return (buttons & 1) != 0;
    case VK_RBUTTON: return (buttons & 2) != 0;
    case VK_MBUTTON: return (buttons & 4) != 0;
    default: return Window_KeyHeld(key);
    }
}

bool Direct_keyboard_check_direct(int32_t key)
{
    return Window_KeyDirect(key);
}
