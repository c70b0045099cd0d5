// The draw state that scripts set and read: the draw colour word (0xAABBGGRR:
// colour in the low 24 bits, the draw alpha in the top byte), the draw alpha
// as a separate byte, the circle precision with its unit-circle tables, the
// corner-id, drawing-enabled and vector-sprite antialiasing switches, and the
// current font and text alignments. Invariants: the top byte of the colour
// word always equals the alpha byte; the precision is a multiple of 4 in
// 4..64 and the tables hold its N + 1 points. g_DrawState is plain data of
// the process; it survives room changes. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t CIRCLE_PRECISION_MIN = 4;
constexpr int32_t CIRCLE_PRECISION_MAX = 64;
constexpr int32_t CIRCLE_PRECISION_START = 24;
constexpr int32_t CIRCLE_TABLE_SIZE = 66; // N + 1 entries of them are used

// Text alignments: anything but 1 and 2 is stored as 0.
enum TextHAlign : int32_t { HALIGN_LEFT = 0, HALIGN_CENTRE = 1, HALIGN_RIGHT = 2 };
enum TextVAlign : int32_t { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2 };

struct DrawState {
    uint32_t colour = 0xFF000000u; // black, alpha 255
    uint32_t alpha = 255;          // 0..255
    uint32_t defaultColour = 0xFFFFFFFFu; // the options' draw colour; Text_ResetState restores it
    int32_t circlePrecision = CIRCLE_PRECISION_START;
    float circleCos[CIRCLE_TABLE_SIZE] = {}; // cos(2 pi i / N), i = 0..N
    float circleSin[CIRCLE_TABLE_SIZE] = {};
    bool cornerIds = false;      // shader_enable_corner_id
    bool drawingEnabled = true;  // draw_enable_drawevent; the start-up sets it on
    bool swfAntialias = false;   // draw_enable_swf_aa
    float swfAntialiasLevel = 1.0f;
    int32_t font = -1; // -1: the built-in font (text.h keeps these three)
    int32_t halign = HALIGN_LEFT;
    int32_t valign = VALIGN_TOP;
};

extern DrawState g_DrawState;

// Everything back to the values above, the tables built for precision 24.
void DrawState_Reset();

// The colour keeps the current alpha: (colour AND 0xFFFFFF) OR alpha << 24.
void DrawState_SetColour(int32_t colour);
uint32_t DrawState_GetColour(); // the low 24 bits
// alpha clamped to 0..1, times 255, truncated (NaN gives 0).
void DrawState_SetAlpha(float alpha);
// The alpha as 0..1 (single precision); the quad emitters' draw-alpha hook.
float DrawState_GetAlpha();
// The whole word, alpha on top: the colour of untextured vertices.
uint32_t DrawState_GetColourWord();
// The corner-id switch; the quad emitters' hook.
bool DrawState_CornerIds();

// n clamped to 4..64, then rounded down to a multiple of 4; the unit-circle
// tables are rebuilt.
void Draw_SetCirclePrecision(int32_t n);
int32_t Draw_GetCirclePrecision();

// Entry points that compiled scripts call directly with plain values (the
// text ones are Text_SetFont, Text_SetHAlign and Text_SetVAlign of text.h).
void Direct_draw_set_colour(int32_t colour);
void Direct_draw_set_font(int32_t font);
void Direct_draw_set_halign(int32_t value);
void Direct_draw_set_valign(int32_t value);
// r + g * 256 + b * 65536 in 32-bit arithmetic, wrapping, no masking.
int32_t Direct_make_colour_rgb(int32_t red, int32_t green, int32_t blue);
