// The game window's script-facing state and geometry: caption, cursor code,
// window colour, position, size and rectangle requests, centring, size
// limits, mouse placement and the monitors' visible parts. Positions are
// SDL's client-area positions; size changes are only requested here and
// made by the display reset after its countdown. While full screen,
// position and centring are ignored and a size request waits. The caption
// is owned here; the colour is the frame pipeline's. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A null or empty text becomes ""; the window's title follows at once.
void Window_SetCaption(const char* text);
const char* Window_GetCaption();

// The code is kept; codes with a cursor (0 and -2 arrow, -1 and -5 none, -3
// cross, -4 I-beam, -6..-9 the sizing arrows, -10 up arrow, -11 wait, -12
// and -21 hand, -13..-18 no, -19 app starting, -22 size all) become the
// window's cursor, shown at once when the options show a cursor; others
// change nothing more.
void Window_SetCursor(int32_t code);
int32_t Window_GetCursor();
// The cursor table index of a code; -1 for a code with none.
int32_t Window_CursorIndex(int32_t code);

// (colour & 0xFFFFFF) with alpha 0xFF; read back without the alpha.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();

// The client size; without a window "GetClientRect failed (0)\n" on the
// output console and 0 (the width call logs).
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
// The client area's top-left on the screen (0 without a window).
int32_t Window_GetX();
int32_t Window_GetY();
void Window_SetPosition(int32_t x, int32_t y);
// Sizes not above 0 do nothing; otherwise the requested size is stored and,
// when it differs from the client size and the game is windowed, the
// countdown becomes 10 unless it is 1 (due this frame) or above 10.
void Window_SetSize(int32_t width, int32_t height);
// Position, size, then the next size change keeps the window where it is.
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_Center();

// Stored; applied by the window at the next message pump.
void Window_SetMinWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMaxHeight(int32_t value);

// While the window is active: the mouse moved to a client point, or to a
// screen point.
void Window_SetMousePosition(int32_t x, int32_t y);
void Display_SetMousePosition(int32_t x, int32_t y);
// The cursor's screen position (the input latch's cursor source).
int32_t Display_GetMouseX();
int32_t Display_GetMouseY();

// Per monitor 8 values: the part of (x1, y1)-(x2, y2) on it (left, top,
// right, bottom; zeros when it does not overlap), then its desktop rectangle.
// Answers the monitor count (0 without SDL video).
int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>* out);

#if defined(ENGINE_TESTING_HOOKS)
void WindowSettings_TestReset();
#endif
