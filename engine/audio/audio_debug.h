// The audio overlay: one text row per library source (id, current buffer,
// queue counts, gain, label, play position, coloured by state) with a bar
// per queued buffer and a tick at the play position. The debug overlay
// calls it in its audio mode and passes its own drawing calls, which sit in
// a layer above this one. It reads the library's records under the context
// lock, so the mixing thread waits while the rows are drawn. Main thread.
#pragma once

#include <cstdint>

// The debug overlay's drawing calls and its text line height.
struct AudioDebugCanvas {
    // Formats by printf rules and draws the text outlined at (x, y).
    void (*printOutlined)(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...);
    void (*fillRect)(float x, float y, float width, float height, uint32_t colour);
    // Width in pixels of up to count characters of text in the debug font.
    float (*textWidth)(const char* text, int32_t count);
    float lineHeight;
};

// Draws the rows; nothing without a current context.
void AudioDebug_Draw(const AudioDebugCanvas& canvas);

// The debug overlay's mode word (2 at start): the overlay, a layer above,
// draws these rows while it holds 16 and the stream lines while it holds 32.
constexpr int32_t DEBUG_OVERLAY_AUDIO = 16;
extern int32_t g_DebugOverlayMode;
// audio_debug: the whole word becomes 16 (on) or 0 (off).
void Audio_SetDebug(bool on);
