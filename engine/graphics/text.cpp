#include "engine/graphics/text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/console.h"
#include "engine/core/utf8.h"
#include "engine/graphics/debug_overlay.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_services.h"

namespace {

constexpr uint32_t LF = 10, CR = 13, SPACE = 32;

std::unique_ptr<CFontDK> g_builtin;

// The font in use: the current font when it exists, else the built-in one.
CFontDK* ChooseFont()
{
    CFontDK* font = Font_Get(g_DrawState.font);
    return font ? font : Text_GetBuiltinFont();
}

bool IsNewline(uint32_t c) { return c == CR || c == LF; }

bool IsBreakChar(uint32_t c)
{
    return c == 0 || (c >= 10 && c <= 13) || c == SPACE || c == 0x85 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

// "#" is a newline and "\#" a literal "#" in data without the version-2 flag.
void RewriteHashes(std::string& text)
{
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\\' && in + 1 < text.size() && text[in + 1] == '#') {
            text[out++] = '#';
            ++in;
        } else {
            text[out++] = text[in] == '#' ? '\n' : text[in];
        }
    }
    text.resize(out);
}

int32_t LineHeight(CFontDK* font, int32_t separation) { return separation >= 0 ? separation : font->GetLineHeight(); }

float AlignOffset(int32_t width)
{
    if (g_DrawState.halign == HALIGN_CENTRE) return float(-(width / 2));
    if (g_DrawState.halign == HALIGN_RIGHT) return float(-width);
    return 0.0f;
}

// Lines, font and line height of one draw or measure.
struct Layout {
    CFontDK* font;
    TextLines text;
    int32_t height;
};

Layout Prepare(std::string& text, int32_t separation, int32_t wrapWidth)
{
    Layout layout{ChooseFont(), {}, 0};
    Text_SplitLines(&text, wrapWidth, &layout.text);
    layout.height = LineHeight(layout.font, separation);
    return layout;
}

// Every line at its place; draw(line, x, y) draws one non-empty line.
template <typename Draw>
void DrawLines(float x, float y, const Layout& layout, Draw draw)
{
    const int32_t count = int32_t(layout.text.lines.size());
    if (g_DrawState.valign == VALIGN_MIDDLE) y -= float(count * layout.height / 2);
    else if (g_DrawState.valign == VALIGN_BOTTOM) y -= float(count * layout.height);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* line = layout.text.lines[size_t(k)];
        if (*line == 0) continue;
        const int32_t width = layout.font->GetTextWidth(line);
        draw(line, x + AlignOffset(width), y + float(k * layout.height));
    }
}

// The same turned: one line down is (s, c) x yscale x height.
template <typename Draw>
void DrawLinesTransformed(float x, float y, float xscale, float yscale, float angle, const Layout& layout, Draw draw)
{
    const double radians = double(float(angle * 3.14159274f / 180.0f));
    const double s = double(float(std::sin(radians))), c = double(float(std::cos(radians)));
    const double dx = s * yscale * layout.height, dy = c * yscale * layout.height;
    const double count = double(layout.text.lines.size());
    double px = x, py = y;
    if (g_DrawState.valign == VALIGN_MIDDLE) {
        px -= count * dx * 0.5;
        py -= count * dy * 0.5;
    } else if (g_DrawState.valign == VALIGN_BOTTOM) {
        px -= count * dx;
        py -= count * dy;
    }
    for (const uint32_t* line : layout.text.lines) {
        if (*line != 0) {
            const float width = float(layout.font->GetTextWidth(line));
            float a = 0.0f;
            if (g_DrawState.halign == HALIGN_CENTRE) a = -(width * xscale * 0.5f);
            else if (g_DrawState.halign == HALIGN_RIGHT) a = -(width * xscale);
            draw(line, float(px + a * c), float(py - a * s));
        }
        px += dx;
        py += dy;
    }
}

} // namespace

// ---- State -----------------------------------------------------------------------

void Text_SetFont(int32_t index)
{
    if (Font_Exists(index)) {
        g_DrawState.font = index;
        return;
    }
    Text_GetBuiltinFont();
    g_DrawState.font = -1;
}

void Text_SetHAlign(int32_t value)
{
    g_DrawState.halign = (value == HALIGN_CENTRE || value == HALIGN_RIGHT) ? value : HALIGN_LEFT;
}

void Text_SetVAlign(int32_t value)
{
    g_DrawState.valign = (value == VALIGN_MIDDLE || value == VALIGN_BOTTOM) ? value : VALIGN_TOP;
}

int32_t Text_GetFont() { return g_DrawState.font; }
int32_t Text_GetHAlign() { return g_DrawState.halign; }
int32_t Text_GetVAlign() { return g_DrawState.valign; }

void Text_ResetState()
{
    g_DrawState.font = -1;
    g_DrawState.halign = HALIGN_LEFT;
    g_DrawState.valign = VALIGN_TOP;
    g_DrawState.alpha = 255;
    g_DrawState.colour = (g_DrawState.defaultColour & 0xFFFFFFu) | 0xFF000000u;
}

void Text_Shutdown()
{
    g_builtin.reset();
    Text_ResetState();
}

CFontDK* Text_GetBuiltinFont()
{
    if (!g_builtin) g_builtin = Font_MakeBuiltin(Game_Version2Flag);
    return g_builtin.get();
}

int32_t UTF32_Length(const uint32_t* text)
{
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

// ---- Splitting -----------------------------------------------------------------

void Text_SplitLines(std::string* text, int32_t wrapWidth, TextLines* out)
{
    out->buffer.clear();
    out->lines.clear();
    if (!text) return;
    CFontDK* font = ChooseFont();
    if (!Game_Version2Flag) RewriteHashes(*text);
    const char* cursor = text->c_str();
    const int32_t n = UTF8_Length(cursor);
    std::vector<uint32_t>& b = out->buffer;
    b.resize(size_t(n) + 1);
    for (int32_t k = 0; k < n; ++k) b[size_t(k)] = uint32_t(UTF8_Decode(&cursor));
    b[size_t(n)] = 0;
    std::vector<size_t> starts;
    uint32_t previous = b[0];
    int32_t s = 0;
    while (s < n) {
        int32_t i = s;
        if (wrapWidth < 0) {
            while (i < n && !IsNewline(b[size_t(i)])) ++i;
            if (i == s && ((previous == LF && b[size_t(i)] == CR) || (previous == CR && b[size_t(i)] == LF))) {
                ++s; // the second half of a CR LF or LF CR pair
                continue;
            }
            previous = b[size_t(i)];
            b[size_t(i)] = 0;
            starts.push_back(size_t(s));
            s = i + 1;
            continue;
        }
        while (i < n && b[size_t(i)] == SPACE) ++i; // kept, not measured
        int32_t sum = 0;
        while (i < n && sum < wrapWidth && !IsNewline(b[size_t(i)])) {
            sum += font->GetCharShift(int32_t(b[size_t(i)]));
            ++i;
            previous = b[size_t(i)];
        }
        if ((previous == LF && b[size_t(i)] == CR) || (previous == CR && b[size_t(i)] == LF)) {
            s = i + 1; // the second half of a pair
            continue;
        }
        if (sum > wrapWidth) --i; // the code point that overflowed starts the next line
        if (IsNewline(b[size_t(i)])) {
            b[size_t(i)] = 0;
            starts.push_back(size_t(s));
            s = i + 1;
            continue;
        }
        if (i == s) {
            g_OutputConsole.Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text->c_str(),
                                   wrapWidth, "");
            break;
        }
        if (i < n && !IsBreakChar(b[size_t(i)])) {
            int32_t j = i - 1;
            while (j > s && b[size_t(j)] != SPACE) --j;
            if (j > s) {
                i = j;
            } else {
                while (!IsBreakChar(b[size_t(i)])) ++i; // a word longer than the line stays whole
            }
        }
        int32_t end = i;
        while (end > s && IsBreakChar(b[size_t(end - 1)])) --end;
        b[size_t(end)] = 0;
        b[size_t(i)] = 0;
        starts.push_back(size_t(s));
        s = i + 1;
    }
    for (size_t start : starts) out->lines.push_back(b.data() + start);
}

// ---- Drawing and measuring -----------------------------------------------------

void Text_Draw(float x, float y, std::string text, int32_t separation, int32_t wrapWidth)
{
    DebugOverlay_BeginBar("Text", 0xFFFF00);
    const Layout layout = Prepare(text, separation, wrapWidth);
    const uint32_t colour = DrawState_GetColourWord();
    const float alpha = DrawState_GetAlpha();
    DrawLines(x, y, layout,
              [&](const uint32_t* line, float lx, float ly) { layout.font->DrawText(lx, ly, line, colour, alpha); });
    DebugOverlay_EndBar();
}

void Text_DrawColour(float x, float y, std::string text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                     uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const Layout layout = Prepare(text, separation, wrapWidth);
    DrawLines(x, y, layout, [&](const uint32_t* line, float lx, float ly) {
        layout.font->DrawTextColour(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void Text_DrawTransformed(float x, float y, std::string text, int32_t separation, int32_t wrapWidth, float xscale,
                          float yscale, float angle)
{
    DebugOverlay_BeginBar("Text", 0xFFFF00);
    const Layout layout = Prepare(text, separation, wrapWidth);
    const uint32_t colour = DrawState_GetColourWord();
    const float alpha = DrawState_GetAlpha();
    CFontDK* font = layout.font;
    DrawLinesTransformed(x, y, xscale, yscale, angle, layout, [&](const uint32_t* line, float lx, float ly) {
        font->DrawTextTransformed(lx, ly, line, font->scaleX * xscale, font->scaleY * yscale, angle, colour, alpha);
    });
    DebugOverlay_EndBar();
}

void Text_DrawTransformedColour(float x, float y, std::string text, int32_t separation, int32_t wrapWidth,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha)
{
    const Layout layout = Prepare(text, separation, wrapWidth);
    CFontDK* font = layout.font;
    DrawLinesTransformed(x, y, xscale, yscale, angle, layout, [&](const uint32_t* line, float lx, float ly) {
        font->DrawTextTransformedColour(lx, ly, line, font->scaleX * xscale, font->scaleY * yscale, angle, c1, c2,
                                        c3, c4, alpha);
    });
}

int32_t Text_MeasureWidth(std::string text, int32_t, int32_t wrapWidth)
{
    const Layout layout = Prepare(text, -1, wrapWidth);
    int32_t widest = 0;
    for (const uint32_t* line : layout.text.lines) widest = std::max(widest, layout.font->GetTextWidth(line));
    return widest;
}

int32_t Text_MeasureHeight(std::string text, int32_t separation, int32_t wrapWidth)
{
    const Layout layout = Prepare(text, separation, wrapWidth);
    const int32_t count = int32_t(layout.text.lines.size());
    if (count == 0) return 0;
    return layout.font->GetLineHeight() + layout.height * (count - 1);
}
