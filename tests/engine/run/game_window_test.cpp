#include "tests/gl_leak_check.h"
#include "engine/run/game_window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/input/input_state.h"
#include "engine/core/window_pump.h"
#include "engine/graphics/display.h"
#include "engine/graphics/options.h"
#include "engine/input/input_builtins.h"
#include "engine/input/input_latch.h"
#include "engine/input/keycodes.h"
#include "engine/run/frame_loop.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/run/window_settings.h"

namespace {

// ---- Size (pure) ---------------------------------------------------------------

TEST(GameWindowFit, HeaderSizeFitsTheScreen)
{
    struct FitCase {
        const char* name;
        int32_t width, height, screenWidth, screenHeight, frame;
        bool keepAspect;
        int32_t expectedWidth, expectedHeight;
    };
    const FitCase cases[] = {
        // 1366 x 768 first (1080 * 1366 / 1920 = 768.4), then the height
        // limit 768 - 31 with the width scaled to match (1366 * 737 / 768).
        {"1920x1080 on 1366x768, keep aspect", 1920, 1080, 1366, 768, 31, true, 1310, 737},
        {"1920x1080 on 1366x768, stretch", 1920, 1080, 1366, 768, 31, false, 1366, 737},
        {"borderless has no frame", 1920, 1080, 1366, 768, 0, true, 1366, 768},
        {"fits as it is", 800, 600, 1920, 1080, 31, true, 800, 600},
        {"width equal to the screen is kept", 1366, 700, 1366, 768, 31, true, 1366, 700},
        {"height equal to the limit is kept", 800, 1049, 1920, 1080, 31, true, 800, 1049},
        {"one pixel too tall", 800, 1050, 1920, 1080, 31, true, 799, 1049},
        {"portrait on landscape", 1080, 1920, 1920, 1080, 31, true, 590, 1049},
        {"one pixel too wide", 1921, 1000, 1920, 1080, 31, true, 1920, 999},
    };
    for (const FitCase& c : cases) {
        const WindowFit fit =
            Window_Fit(c.width, c.height, c.screenWidth, c.screenHeight, c.frame, c.keepAspect);
        EXPECT_EQ(fit.width, c.expectedWidth) << c.name;
        EXPECT_EQ(fit.height, c.expectedHeight) << c.name;
    }
    EXPECT_EQ(Window_FrameHeight(0), 31);
    EXPECT_EQ(Window_FrameHeight(HEADER_INFO_BORDERLESS), 0);
}

TEST(GameWindowFit, WindowIsCentredWithItsFrame)
{
    struct PlaceCase {
        const char* name;
        int32_t width, height;
        bool borderless;
        int32_t x, y, outerWidth, outerHeight;
    };
    const PlaceCase cases[] = {
        {"framed", 320, 240, false, 800, 431, 328, 271},
        {"borderless", 320, 240, true, 800, 420, 320, 240},
        {"full screen size, borderless", 1920, 1080, true, 0, 0, 1920, 1080},
    };
    for (const PlaceCase& c : cases) {
        const WindowPlacement p = Window_Place(c.width, c.height, 1920, 1080, c.borderless);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(p.outerWidth, c.outerWidth) << c.name;
        EXPECT_EQ(p.outerHeight, c.outerHeight) << c.name;
    }
}

// ---- Events through a real (offscreen) window ----------------------------------

class GameWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SDL video and its GL library stay loaded for the whole process, as
        // in the GPU tests, so leak reports from inside the driver name it.
        static const bool videoStarted =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        Test_MarkGlDriverStarted();
        if (!videoStarted) return;
        s_savedHeader = g_GameHeader.infoFlags;
        g_GameHeader.infoFlags = HEADER_INFO_RESIZABLE | HEADER_INFO_SHOW_CURSOR;
        testing::internal::CaptureStdout();
        Window_Create(320, 240);
        s_log = testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite()
    {
        Win_DestroyWindow();
        g_GameHeader.infoFlags = s_savedHeader;
    }

    void SetUp() override
    {
        ASSERT_NE(g_GameWindow.window, nullptr) << s_log << SDL_GetError();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::memset(g_GameWindow.keyState, 0, sizeof g_GameWindow.keyState);
        IO_ClearSystemKeys();
        g_GameWindow.ignoreNextSize = false;
        g_GameWindow.sizeChanged = false;
        g_GameWindow.pressedButtons = 0;
        g_GameWindow.captured = false;
        g_GameWindow.heldButtons = 0;
        g_GameWindow.focus = true;
        IO_SetWindowFocus(true);
        IO_Init();
        IO_UpdateFrame();
        g_FrameLoop.displayResetCountdown = 0;
        g_Display.requestedWidth = g_Display.requestedHeight = -1;
        g_Display.fullscreenWanted = g_Display.fullscreenInEffect = false;
        g_Display.keepCentred = false;
        g_GameOptions.screenKey = true;
        g_RunState.running = true;
        g_RunState.quitReceived = false;
    }
    void TearDown() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        IO_Init();
        IO_ClearSystemKeys();
        g_FrameLoop.displayResetCountdown = 0;
        g_Display.requestedWidth = g_Display.requestedHeight = -1;
        g_Display.keepCentred = false;
        g_RunState = RunState{};
    }

    static void Push(const SDL_Event& event)
    {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void Key(bool down, SDL_Scancode scancode, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        Push(e);
    }
    static void WindowEvent(SDL_WindowEventID id, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = uint8_t(id);
        e.window.data1 = data1;
        e.window.data2 = data2;
        Push(e);
    }
    static void Button(bool down, uint8_t button, int32_t x = 0, int32_t y = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Messages are pumped between frames, then the next step's input update.
    static void PumpAndStep()
    {
        Win_ProcessMessages();
        IO_UpdateFrame();
    }

    static uint32_t s_savedHeader;
    static std::string s_log;
};

uint32_t GameWindowTest::s_savedHeader = 0;
std::string GameWindowTest::s_log;

TEST_F(GameWindowTest, CreationLogsItsStepsAndStartsHidden)
{
    EXPECT_NE(s_log.find("AdjustWindowRectEx\n"), std::string::npos) << s_log;
    EXPECT_NE(s_log.find("CreateWindowEx\n"), std::string::npos) << s_log;
    const uint32_t flags = SDL_GetWindowFlags(g_GameWindow.window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_EQ(g_GameWindow.windowedFlags, uint32_t(SDL_WINDOW_RESIZABLE));
    EXPECT_EQ(g_GameWindow.startWidth, 320);
    EXPECT_EQ(g_GameWindow.currentCursor, WINDOW_CURSOR_ARROW);
}

TEST_F(GameWindowTest, SidedModifiersHoldBothCodes)
{
    struct ModifierCase {
        const char* name;
        SDL_Scancode scancode;
        std::vector<int32_t> held;
        std::vector<int32_t> notHeld;
    };
    const ModifierCase cases[] = {
        {"right alt", SDL_SCANCODE_RALT, {VK_MENU, VK_RMENU}, {VK_LMENU}},
        {"left alt", SDL_SCANCODE_LALT, {VK_MENU, VK_LMENU}, {VK_RMENU}},
        {"left control", SDL_SCANCODE_LCTRL, {VK_CONTROL, VK_LCONTROL}, {VK_RCONTROL}},
        {"right control", SDL_SCANCODE_RCTRL, {VK_CONTROL, VK_RCONTROL}, {VK_LCONTROL}},
        // Shift sends only the generic code; the sided one comes from the poll.
        {"left shift", SDL_SCANCODE_LSHIFT, {VK_SHIFT, VK_LSHIFT}, {VK_RSHIFT}},
        {"right shift", SDL_SCANCODE_RSHIFT, {VK_SHIFT, VK_RSHIFT}, {VK_LSHIFT}},
    };
    for (const ModifierCase& c : cases) {
        Key(true, c.scancode);
        PumpAndStep();
        for (int32_t key : c.held) {
            EXPECT_TRUE(IO_KeyDown(key)) << c.name << " " << key;
            EXPECT_TRUE(IO_KeyPressed(key)) << c.name << " " << key;
        }
        for (int32_t key : c.notHeld) EXPECT_FALSE(IO_KeyDown(key)) << c.name << " " << key;
        Key(false, c.scancode);
        PumpAndStep();
        for (int32_t key : c.held) {
            EXPECT_FALSE(IO_KeyDown(key)) << c.name << " " << key;
            EXPECT_TRUE(IO_KeyReleased(key)) << c.name << " " << key;
        }
    }
}

TEST_F(GameWindowTest, KeyTappedBetweenFramesIsPressedForOneStep)
{
    Key(true, SDL_SCANCODE_A);
    Key(false, SDL_SCANCODE_A);
    PumpAndStep();
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyReleased('A'));
    EXPECT_FALSE(IO_KeyDown('A'));
    PumpAndStep();
    EXPECT_FALSE(IO_KeyPressed('A'));
    EXPECT_FALSE(IO_KeyReleased('A'));

    // Held across frames, with auto-repeat: pressed once.
    Key(true, SDL_SCANCODE_LEFT);
    PumpAndStep();
    Key(true, SDL_SCANCODE_LEFT, true);
    PumpAndStep();
    EXPECT_TRUE(IO_KeyDown(VK_LEFT));
    EXPECT_FALSE(IO_KeyPressed(VK_LEFT));
    EXPECT_EQ(IO_GetKeyboardKey(), VK_LEFT);
}

TEST_F(GameWindowTest, FocusLossClearsHeldKeys)
{
    Key(true, SDL_SCANCODE_A);
    Key(true, SDL_SCANCODE_LSHIFT);
    PumpAndStep();
    ASSERT_TRUE(IO_KeyDown('A'));
    ASSERT_TRUE(IO_KeyDown(VK_LSHIFT));

    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAndStep();
    EXPECT_FALSE(Window_IsActive());
    EXPECT_FALSE(IO_WindowHasFocus()) << "the step reads the focus from the latch";
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_KeyDown(VK_SHIFT));
    EXPECT_FALSE(IO_KeyDown(VK_LSHIFT));
    EXPECT_FALSE(Window_KeyHeld('A'));
    EXPECT_FALSE(Window_KeyHeld(VK_SHIFT));

    // The key's release arrives elsewhere; on return nothing is held.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpAndStep();
    EXPECT_TRUE(Window_IsActive());
    EXPECT_TRUE(IO_WindowHasFocus());
    EXPECT_FALSE(IO_KeyDown('A'));
}

TEST_F(GameWindowTest, TheClickThatActivatesTheWindowIsKept)
{
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAndStep();
    // The press arrives before the focus: activation clears only the keyboard.
    Button(true, SDL_BUTTON_LEFT, 5, 6);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpAndStep();
    EXPECT_TRUE(Window_IsActive());
    EXPECT_TRUE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    Button(false, SDL_BUTTON_LEFT, 5, 6);
    PumpAndStep();
}

TEST_F(GameWindowTest, ResizeReachesTheDisplaysRequestedSize)
{
    g_GameWindow.ignoreNextSize = true;
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    Win_ProcessMessages();
    EXPECT_EQ(g_Display.requestedWidth, -1) << "the first size after creation is ignored";
    EXPECT_FALSE(g_GameWindow.ignoreNextSize);

    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    Win_ProcessMessages();
    EXPECT_EQ(g_Display.requestedWidth, 640);
    EXPECT_EQ(g_Display.requestedHeight, 480);
    EXPECT_EQ(g_FrameLoop.displayResetCountdown, WINDOW_RESET_FRAMES);
    EXPECT_TRUE(g_GameWindow.sizeChanged);
    EXPECT_TRUE(g_Display.keepCentred);

    // A further change while the countdown runs: the newest size, one reset.
    g_FrameLoop.displayResetCountdown = 7;
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    Win_ProcessMessages();
    EXPECT_EQ(g_Display.requestedWidth, 800);
    EXPECT_EQ(g_Display.requestedHeight, 600);
    EXPECT_EQ(g_FrameLoop.displayResetCountdown, 7);

    g_FrameLoop.displayResetCountdown = 0;
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 600);
    Win_ProcessMessages();
    EXPECT_EQ(g_Display.requestedWidth, -1);
    EXPECT_EQ(g_Display.requestedHeight, -1);

    // Ignored while full screen and while the display resizes its buffers.
    g_FrameLoop.displayResetCountdown = 0;
    g_Display.fullscreenWanted = true;
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
    Win_ProcessMessages();
    g_Display.fullscreenWanted = false;
    g_Display.resizing = true;
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
    Win_ProcessMessages();
    g_Display.resizing = false;
    EXPECT_EQ(g_Display.requestedWidth, -1);
    EXPECT_EQ(g_FrameLoop.displayResetCountdown, 0);
}

TEST_F(GameWindowTest, QuitEventEndsTheLoop)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Key(true, SDL_SCANCODE_A); // after the quit: left in the queue
    Win_ProcessMessages();
    EXPECT_FALSE(g_RunState.running);
    EXPECT_TRUE(g_RunState.quitReceived);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
}

TEST_F(GameWindowTest, CloseAndAltF4PostTheQuit)
{
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Win_ProcessMessages();
    EXPECT_FALSE(g_RunState.running);

    g_RunState.running = true;
    Key(true, SDL_SCANCODE_LALT);
    Key(true, SDL_SCANCODE_F4);
    PumpAndStep();
    EXPECT_FALSE(g_RunState.running);
    EXPECT_FALSE(IO_KeyPressed(VK_F4)) << "the system takes Alt+F4";
    EXPECT_TRUE(IO_KeyDown(VK_MENU));
}

TEST_F(GameWindowTest, AltEnterTogglesFullScreenOnlyWhenAllowed)
{
    // Each toggle flips the wanted mode and starts the display reset.
    const auto toggled = [] {
        const bool started = g_FrameLoop.displayResetCountdown == WINDOW_RESET_FRAMES;
        g_FrameLoop.displayResetCountdown = 0;
        return started;
    };
    Key(true, SDL_SCANCODE_RALT);
    Key(true, SDL_SCANCODE_RETURN);
    Key(true, SDL_SCANCODE_RETURN, true); // a held Enter toggles once
    Key(false, SDL_SCANCODE_RETURN);
    PumpAndStep();
    EXPECT_TRUE(toggled());
    EXPECT_TRUE(g_Display.fullscreenWanted) << "toggled once, not back";
    EXPECT_TRUE(IO_KeyPressed(VK_RETURN));
    g_Display.fullscreenWanted = false;

    g_GameOptions.screenKey = false;
    Key(true, SDL_SCANCODE_RETURN);
    PumpAndStep();
    EXPECT_FALSE(toggled());
    EXPECT_FALSE(g_Display.fullscreenWanted);

    // Enter without Alt is only a key.
    g_GameOptions.screenKey = true;
    Key(false, SDL_SCANCODE_RALT);
    Key(false, SDL_SCANCODE_RETURN);
    Key(true, SDL_SCANCODE_RETURN);
    PumpAndStep();
    EXPECT_FALSE(toggled());
    EXPECT_FALSE(g_Display.fullscreenWanted);

    // Going full screen keeps the display size to return to.
    g_Display.displayWidth = 320;
    g_Display.displayHeight = 240;
    Key(true, SDL_SCANCODE_LALT);
    Key(true, SDL_SCANCODE_KP_ENTER);
    PumpAndStep();
    EXPECT_TRUE(g_Display.fullscreenWanted);
    EXPECT_EQ(g_Display.savedWidth, 320);
    EXPECT_EQ(g_FrameLoop.displayResetCountdown, WINDOW_RESET_FRAMES);
    g_Display.fullscreenWanted = false;
    g_Display.savedWidth = g_Display.savedHeight = -1;
}

TEST_F(GameWindowTest, CaptureLastsUntilTheLastButtonIsReleased)
{
    Button(true, SDL_BUTTON_LEFT, 3, 4);
    Button(true, SDL_BUTTON_RIGHT, 3, 4);
    Button(false, SDL_BUTTON_LEFT, 3, 4);
    PumpAndStep();
    EXPECT_TRUE(g_GameWindow.captured);
    EXPECT_EQ(g_GameWindow.pressedButtons, 1);
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_FALSE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonDown(2, 0));
    Button(false, SDL_BUTTON_RIGHT);
    PumpAndStep();
    EXPECT_FALSE(g_GameWindow.captured);
    EXPECT_EQ(g_GameWindow.pressedButtons, 0);
    // A stray release never drives the count below zero.
    Button(false, SDL_BUTTON_MIDDLE);
    Win_ProcessMessages();
    EXPECT_EQ(g_GameWindow.pressedButtons, 0);
}

TEST_F(GameWindowTest, WheelAndPointer)
{
    EXPECT_TRUE(Window_MouseWheel(0, 0, 0, 0)) << "a zero delta is not handled";
    EXPECT_FALSE(Window_MouseWheel(0, -120, 0, 0));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(wheel);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 34;
    Push(motion);
    PumpAndStep();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0)); // the direct call above
    EXPECT_EQ(IO_GetFrameState().windowMouseX, 12);
    EXPECT_EQ(IO_GetFrameState().windowMouseY, 34);

    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    PumpAndStep();
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));
}

TEST_F(GameWindowTest, TextAndControlCharactersReachTheKeyboardString)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "h\xC3\xA9y");
    Push(text);
    Key(true, SDL_SCANCODE_BACKSPACE);
    PumpAndStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), VK_BACK);
    EXPECT_TRUE(IO_KeyPressed(VK_BACK));
}

TEST_F(GameWindowTest, DirectKeyboardCheck)
{
    EXPECT_TRUE(Direct_keyboard_check(0));
    EXPECT_FALSE(Direct_keyboard_check(1));
    Key(true, SDL_SCANCODE_Z);
    PumpAndStep();
    EXPECT_FALSE(Direct_keyboard_check(0));
    EXPECT_TRUE(Direct_keyboard_check(1));
    EXPECT_TRUE(Direct_keyboard_check('Z'));
    EXPECT_FALSE(Direct_keyboard_check('Y'));
    EXPECT_FALSE(Direct_keyboard_check(256));
    EXPECT_FALSE(Direct_keyboard_check(-1));
}

// ---- Script-facing window state ---------------------------------------------------

TEST_F(GameWindowTest, CursorCodesMapToTheWindowsCursors)
{
    for (int32_t code = -18; code <= -13; ++code) {
        Window_SetCursor(0);
        Window_SetCursor(code);
        EXPECT_EQ(g_GameWindow.currentCursor, 11) << "the no cursor for " << code;
        EXPECT_EQ(Window_GetCursor(), code);
    }
    Window_SetCursor(-22);
    EXPECT_EQ(g_GameWindow.currentCursor, 14);
    Window_SetCursor(-20);
    EXPECT_EQ(g_GameWindow.currentCursor, 14) << "a code without a cursor changes nothing more";
    EXPECT_EQ(Window_GetCursor(), -20);
    Window_SetCursor(0);
    EXPECT_EQ(g_GameWindow.currentCursor, WINDOW_CURSOR_ARROW);
}

TEST_F(GameWindowTest, SizeRequestsStartTheCountdownOnlyForANewSize)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(g_GameWindow.window, &w, &h);
    struct Case {
        const char* name;
        int32_t width, height, countdownBefore, countdownAfter;
    };
    const Case cases[] = {
        {"current size", w, h, 0, 0},        {"new size", w + 10, h, 0, WINDOW_RESET_FRAMES},
        {"due this frame", w + 10, h, 1, 1}, {"running", w + 10, h, 5, WINDOW_RESET_FRAMES},
        {"above 10", w + 10, h, 12, 12},     {"no width", 0, h, 0, 0},
    };
    for (const Case& c : cases) {
        g_FrameLoop.displayResetCountdown = c.countdownBefore;
        Window_SetSize(c.width, c.height);
        EXPECT_EQ(g_FrameLoop.displayResetCountdown, c.countdownAfter) << c.name;
    }
    EXPECT_EQ(g_Display.requestedWidth, w + 10);
    g_FrameLoop.displayResetCountdown = 0;
    g_Display.fullscreenWanted = true;
    Window_SetSize(w + 20, h);
    EXPECT_EQ(g_FrameLoop.displayResetCountdown, 0) << "full screen keeps the request for later";
    EXPECT_EQ(g_Display.requestedWidth, w + 20);
}

TEST_F(GameWindowTest, CaptionAndColour)
{
    Window_SetCaption("Shooter");
    EXPECT_STREQ(SDL_GetWindowTitle(g_GameWindow.window), "Shooter");
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");
    EXPECT_STREQ(SDL_GetWindowTitle(g_GameWindow.window), "");
    Window_SetColour(0xAB123456);
    EXPECT_EQ(Window_GetColour(), 0x123456u);
    Window_SetColour(0); // the start value: opaque black
}

TEST_F(GameWindowTest, InjectedKeysTakeTheWindowsOwnPath)
{
    Window_InjectKey('A', true);
    Window_InjectKey(VK_RSHIFT, true);
    EXPECT_TRUE(Window_KeyDirect('A'));
    EXPECT_TRUE(Window_KeyDirect(VK_SHIFT));
    EXPECT_TRUE(Window_KeyDirect(VK_RSHIFT));
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyDown(VK_SHIFT));
    EXPECT_TRUE(IO_KeyPressed(VK_RSHIFT)) << "the sided Shift comes from the window's key state";
    Window_InjectKey('A', false);
    Window_InjectKey(300, true);
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyReleased('A'));
    EXPECT_FALSE(Window_KeyDirect('A'));
    Window_InjectKey(VK_RSHIFT, false);
}

TEST_F(GameWindowTest, NumLockFlipsTheModifierAndFeedsTheKey)
{
    const SDL_Keymod saved = SDL_GetModState();
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(Window_GetNumLock());
    Window_SetNumLock(true);
    EXPECT_TRUE(Window_GetNumLock());
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyPressed(VK_NUMLOCK));
    EXPECT_TRUE(IO_KeyReleased(VK_NUMLOCK));
    Window_SetNumLock(true);
    IO_UpdateFrame();
    EXPECT_FALSE(IO_KeyPressed(VK_NUMLOCK)) << "already on: nothing fed";
    SDL_SetModState(saved);
}

TEST_F(GameWindowTest, VisibleRectsCoverEveryDisplay)
{
    std::vector<double> rects;
    const int32_t count = Window_GetVisibleRects(-100000, -100000, 100000, 100000, &rects);
    ASSERT_GE(count, 1);
    ASSERT_EQ(rects.size(), size_t(count) * 8);
    for (int32_t i = 0; i < count; ++i) {
        const double* r = rects.data() + size_t(i) * 8;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], r[k + 4]) << "display " << i << " lies inside";
    }
    Window_GetVisibleRects(-20, -20, -10, -10, &rects);
    EXPECT_EQ(rects[0], 0.0) << "no overlap leaves zeros";
}

} // namespace
