// Text layout and drawing: the text state (current font, alignments; kept
// in g_DrawState), the line splitter (newline rules, "#" as a line break in
// data without the version-2 flag, word wrapping), the alignment arithmetic,
// the four draw families and the measures behind string_width and
// string_height. Every operation picks the current font when it exists,
// else the built-in font (made on first need, owned here until
// Text_Shutdown), and splits the whole text again. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFontDK;

// Anything but an existing font makes the current font -1 (the built-in
// font is made then); alignments other than 1 and 2 are stored as 0.
void Text_SetFont(int32_t index);
void Text_SetHAlign(int32_t value);
void Text_SetVAlign(int32_t value);
int32_t Text_GetFont();
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// Font -1, alignments 0, the draw colour the options' default, alpha 255.
// Run when the game ends and before a restart.
void Text_ResetState();
// Deletes the built-in font, then Text_ResetState.
void Text_Shutdown();
CFontDK* Text_GetBuiltinFont();

// Lines of a text: zero-terminated UTF-32 strings inside the buffer.
struct TextLines {
    std::vector<uint32_t> buffer;
    std::vector<const uint32_t*> lines;
};
// Splits text (UTF-8, rewritten in place for "#" without the version-2
// flag) under wrap width w (negative: no wrapping), measuring with the font
// in use. A line that cannot hold one code point prints the unable-to-fit
// line on the console and drops the rest. Null text: no lines.
void Text_SplitLines(std::string* text, int32_t wrapWidth, TextLines* out);

// Positions in room units; separation and wrap width below 0 mean the
// font's line height and no wrapping; colours 0xBBGGRR; alpha 0..1.
void Text_Draw(float x, float y, std::string text, int32_t separation, int32_t wrapWidth);
void Text_DrawColour(float x, float y, std::string text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                     uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, std::string text, int32_t separation, int32_t wrapWidth, float xscale,
                          float yscale, float angle);
void Text_DrawTransformedColour(float x, float y, std::string text, int32_t separation, int32_t wrapWidth,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha);
int32_t Text_MeasureWidth(std::string text, int32_t separation, int32_t wrapWidth);
int32_t Text_MeasureHeight(std::string text, int32_t separation, int32_t wrapWidth);

// Code points before the terminating 0.
int32_t UTF32_Length(const uint32_t* text);
