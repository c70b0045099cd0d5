#include "engine/run/window_settings.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/console.h"
#include "engine/graphics/display.h"
#include "engine/graphics/options.h"
#include "engine/input/input_latch.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_window.h"
#include "engine/scene/draw_pipeline.h"

namespace {

struct WindowSettings {
    std::string caption;
    int32_t cursorCode = 0;
};

WindowSettings g_settings;

SDL_Window* Window() { return g_GameWindow.window; }

bool Windowed() { return !g_Display.fullscreenWanted && !g_Display.fullscreenInEffect; }

int32_t Cursor(int32_t axis)
{
    int32_t x = 0, y = 0;
    IO_ReadCursor(&x, &y);
    return axis == 0 ? x : y;
}

} // namespace

void Window_SetCaption(const char* text)
{
    g_settings.caption = text ? text : "";
    if (SDL_Window* window = Window()) SDL_SetWindowTitle(window, g_settings.caption.c_str());
}

const char* Window_GetCaption() { return g_settings.caption.c_str(); }

int32_t Window_CursorIndex(int32_t code)
{
    switch (code) {
    case 0:
    case -2: return 0;
    case -1:
    case -5: return 1;
    case -3: return 2;
    case -4: return 3;
    case -6: return 4;
    case -7: return 5;
    case -8: return 6;
    case -9: return 7;
    case -10: return 8;
    case -11: return 9;
    case -12:
    case -21: return 10;
    case -19: return 12;
    case -22: return 14;
    default: return (code >= -18 && code <= -13) ? 11 : -1;
    }
}

void Window_SetCursor(int32_t code)
{
    g_settings.cursorCode = code;
    const int32_t index = Window_CursorIndex(code);
    if (index < 0 || !g_GameOptions.showCursor) return;
    g_GameWindow.currentCursor = index;
    Window_ApplyCursor();
}

int32_t Window_GetCursor() { return g_settings.cursorCode; }

void Window_SetColour(uint32_t colour) { Draw_SetWindowColour(colour); }

uint32_t Window_GetColour() { return Draw_GetWindowColour() & 0xFFFFFFu; }

int32_t Window_GetClientWidth()
{
    SDL_Window* window = Window();
    if (!window) {
        g_OutputConsole.Output("GetClientRect failed (%d)\n", 0);
        return 0;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w;
}

int32_t Window_GetClientHeight()
{
    SDL_Window* window = Window();
    if (!window) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return h;
}

int32_t Window_GetX()
{
    int x = 0, y = 0;
    if (SDL_Window* window = Window()) SDL_GetWindowPosition(window, &x, &y);
    return x;
}

int32_t Window_GetY()
{
    int x = 0, y = 0;
    if (SDL_Window* window = Window()) SDL_GetWindowPosition(window, &x, &y);
    return y;
}

void Window_SetPosition(int32_t x, int32_t y)
{
    SDL_Window* window = Window();
    if (!window || !Windowed()) return;
    SDL_SetWindowPosition(window, x, y);
}

void Window_SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    g_Display.requestedWidth = width;
    g_Display.requestedHeight = height;
    int w = 0, h = 0;
    if (SDL_Window* window = Window()) SDL_GetWindowSize(window, &w, &h);
    if ((width == w && height == h) || !Windowed()) return;
    int32_t& countdown = g_FrameLoop.displayResetCountdown;
    if (countdown != 1 && countdown <= WINDOW_RESET_FRAMES) countdown = WINDOW_RESET_FRAMES;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_Display.keepCentred = true;
}

void Window_Center()
{
    SDL_Window* window = Window();
    if (!window || !Windowed()) return;
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_SetWindowPosition(window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

void Window_SetMinWidth(int32_t value) { g_GameWindow.minWidth = value; }
void Window_SetMinHeight(int32_t value) { g_GameWindow.minHeight = value; }
void Window_SetMaxWidth(int32_t value) { g_GameWindow.maxWidth = value; }
void Window_SetMaxHeight(int32_t value) { g_GameWindow.maxHeight = value; }

void Window_SetMousePosition(int32_t x, int32_t y)
{
    SDL_Window* window = Window();
    if (window && Window_IsActive()) SDL_WarpMouseInWindow(window, x, y);
}

void Display_SetMousePosition(int32_t x, int32_t y)
{
    if (Window() && Window_IsActive()) SDL_WarpMouseGlobal(x, y);
}

int32_t Display_GetMouseX() { return Cursor(0); }
int32_t Display_GetMouseY() { return Cursor(1); }

int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>* out)
{
    out->clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const int count = std::max(SDL_GetNumVideoDisplays(), 0);
    out->assign(size_t(count) * 8, 0.0);
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        const int32_t left = bounds.x, top = bounds.y, right = bounds.x + bounds.w, bottom = bounds.y + bounds.h;
        double* entry = out->data() + size_t(i) * 8;
        entry[4] = left;
        entry[5] = top;
        entry[6] = right;
        entry[7] = bottom;
        if (x2 > left && x1 < right && y2 > top && y1 < bottom) {
            entry[0] = std::max(x1, left);
            entry[1] = std::max(y1, top);
            entry[2] = std::min(x2, right);
            entry[3] = std::min(y2, bottom);
        }
    }
    return count;
}

#if defined(ENGINE_TESTING_HOOKS)
void WindowSettings_TestReset()
{
    g_settings = WindowSettings{};
}
#endif
