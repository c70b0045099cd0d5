// Drawing one line of glyphs: quads of 24-byte vertices on the atlas or
// glyph-cache texture (each glyph with its 1-texel border), sprite glyphs
// through the sprite drawer above this layer (g_EngineHooks.graphics).
#include <cmath>

#include "engine/core/engine_hooks.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/textured_quad.h"

namespace {

constexpr uint32_t kRedBit = 0x000001;
constexpr uint32_t kBlueBit = 0x010000;

struct Corners {
    uint32_t tl, tr, br, bl;
};

// The colour with the alpha byte on top; corner ids in the low red and blue
// bits when the switch is on.
Corners GlyphColours(uint32_t colour, float alpha)
{
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled >= 255.0f ? 255u : (scaled > 0.0f ? uint32_t(scaled) : 0u);
    const uint32_t word = (colour & 0xFFFFFFu) | a << 24;
    if (!DrawState_CornerIds()) return {word, word, word, word};
    const uint32_t base = word & ~(kRedBit | kBlueBit);
    return {base, base | kRedBit, base | kBlueBit, base | kRedBit | kBlueBit};
}

// Where a glyph samples its texture, with the texel inset; false without a texture.
struct GlyphSource {
    CTexture* texture;
    float u0, v0, u1, v1;
};

bool SourceOf(const CFontDK& font, const FontGlyph& g, GlyphSource* out)
{
    const int32_t slot = font.atlas ? font.atlas->texture : font.textureSlot;
    const TextureSlot* record = Texture_GetSlot(slot);
    if (!record || !record->valid || !record->texture) return false;
    const float i = font.texelInset;
    float left = float(g.x) - 1.0f, top = float(g.y) - 1.0f;
    float right = left + float(g.width) + 2.0f, bottom = top + float(g.height) + 2.0f;
    if (font.atlas) {
        left += float(font.atlas->sourceX) - i;
        right += float(font.atlas->sourceX) + i;
        top += float(font.atlas->sourceY) - i;
        bottom += float(font.atlas->sourceY) + i;
    }
    *out = {record->texture, left * record->inverseWidth, top * record->inverseHeight, right * record->inverseWidth,
            bottom * record->inverseHeight};
    return true;
}

void DrawSpriteGlyph(const CFontDK& font, const FontGlyph& g, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha)
{
    g_EngineHooks.graphics.drawSpriteGlyph(font.sprite, g.width, x, y, xscale, yscale, angle, colour, alpha);
}

double Radians(float degrees) { return double(float(degrees * 3.14159274f / 180.0f)); }

// The corner colours of a glyph whose advance spans [position, position +
// advance) of a gradient line of the given width (an empty line blends at 0).
Corners GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float position, float advance,
                        float width)
{
    const float from = width > 0.0f ? position / width : 0.0f;
    const float to = width > 0.0f ? (position + advance) / width : 0.0f;
    return {Colour_Merge(c1, c2, from), Colour_Merge(c1, c2, to), Colour_Merge(c4, c3, to), Colour_Merge(c4, c3, from)};
}

// The glyphs of a gradient line with their corner colours: each glyph's
// share of the line's width, in the font's own scale, sets its corners.
template <class Draw>
void ForEachGradientGlyph(CFontDK& font, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          Draw draw)
{
    const float width = float(font.GetTextWidth(line));
    float position = 0.0f;
    for (const uint32_t* ch = line; *ch; ++ch) {
        const FontGlyph* g = font.FindGlyph(int32_t(*ch));
        if (!g) continue;
        const float advance = float(g->shift) * font.scaleX;
        draw(*ch, g, advance, GradientCorners(c1, c2, c3, c4, position, advance, width));
        position += advance;
    }
}

} // namespace

// Unrotated line with the given scales (DrawText passes the font's).
static void DrawLine(CFontDK& font, float x, float y, const uint32_t* line, float xscale, float yscale,
                     uint32_t colour, float alpha)
{
    y -= float(font.ascenderOffset) * yscale;
    const Corners colours = GlyphColours(colour, alpha);
    for (const uint32_t* c = line; *c; ++c) {
        const FontGlyph* g = font.FindGlyph(int32_t(*c));
        if (font.sprite >= 0) {
            if (!g) continue;
            if (*c != 32) DrawSpriteGlyph(font, *g, x + float(g->offset) * xscale, y, xscale, yscale, 0.0f, colour, alpha);
            x += float(g->shift) * xscale;
            continue;
        }
        GlyphSource source;
        if (!g || !SourceOf(font, *g, &source)) continue;
        const float i = font.texelInset;
        const float left = x + float(g->offset) * xscale - 1.0f, top = y - 1.0f;
        const float x0 = left - i, x1 = left + i + float(g->width + 2) * xscale;
        const float y0 = top - i, y1 = top + i + float(g->height + 2) * yscale;
        GR_EmitQuad(source.texture, x0, y0, x1, y0, x1, y1, x0, y1, source.u0, source.v0, source.u1, source.v1,
                    colours.tl, colours.tr, colours.br, colours.bl);
        x += float(g->shift) * xscale;
    }
}

void CFontDK::DrawText(float x, float y, const uint32_t* line, uint32_t colour, float alpha)
{
    DrawLine(*this, x, y, line, scaleX, scaleY, colour, alpha);
}

void CFontDK::DrawTextTransformed(float x, float y, const uint32_t* line, float xscale, float yscale, float angle,
                                  uint32_t colour, float alpha)
{
    if (std::fabs(angle) < 0.001f) {
        DrawLine(*this, x, y, line, xscale, yscale, colour, alpha);
        return;
    }
    const double radians = Radians(angle);
    const double s = double(float(std::sin(radians))), c = double(float(std::cos(radians)));
    double px = x - s * yscale * ascenderOffset, py = y - c * yscale * ascenderOffset;
    const Corners colours = GlyphColours(colour, alpha);
    for (const uint32_t* ch = line; *ch; ++ch) {
        const FontGlyph* g = FindGlyph(int32_t(*ch));
        GlyphSource source;
        if (sprite >= 0) {
            if (!g) continue;
            if (*ch != 32) {
                DrawSpriteGlyph(*this, *g, float(px + g->offset * c * xscale), float(py - g->offset * s * xscale),
                                xscale, yscale, angle, colour, alpha);
            }
        } else {
            if (!g || !SourceOf(*this, *g, &source)) continue;
            const double ax = px + g->offset * c * xscale - 1.0, ay = py - g->offset * s * xscale - 1.0;
            const double w = (g->width + 2) * double(xscale), h = (g->height + 2) * double(yscale);
            const double trx = ax + w * c, try_ = ay - w * s;
            const double i = texelInset;
            GR_EmitQuad(source.texture, float(ax - i), float(ay - i), float(trx - i), float(try_ - i),
                        float(trx + h * s + i), float(try_ + h * c + i), float(ax + h * s + i), float(ay + h * c + i),
                        source.u0, source.v0, source.u1, source.v1, colours.tl, colours.tr, colours.br, colours.bl);
        }
        px += g->shift * c * xscale;
        py -= g->shift * s * xscale;
    }
}

void CFontDK::DrawTextColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha)
{
    ForEachGradientGlyph(*this, line, c1, c2, c3, c4, [&](uint32_t ch, const FontGlyph* g, float advance,
                                                          const Corners& k) {
        if (sprite >= 0) {
            if (ch != 32) {
                g_EngineHooks.graphics.drawSpriteGlyphGeneral(sprite, g->width, x + float(g->offset) * scaleX, y,
                                                               scaleX, scaleY, 0.0f, k.tl, k.tr, k.br, k.bl, alpha);
            }
        } else if (atlas) {
            GR_TPE_DrawGeneral(atlas, float(g->x - 1), float(g->y - 1), float(g->width + 2), float(g->height + 2),
                               float(g->offset) + x - 1.0f, y - float(ascenderOffset) * scaleY - 1.0f, scaleX, scaleY,
                               0.0f, k.tl, k.tr, k.br, k.bl, alpha);
        } else {
            GR_Texture_DrawGeneral(textureSlot, float(g->x - 1), float(g->y - 1), float(g->width + 2),
                                   float(g->height + 2), float(g->offset) + x - 1.0f,
                                   y - float(ascenderOffset) * scaleY - 1.0f, 1.0f, 1.0f, 0.0f, k.tl, k.tr, k.br,
                                   k.bl, alpha);
        }
        x += advance;
    });
}

void CFontDK::DrawTextTransformedColour(float x, float y, const uint32_t* line, float xscale, float yscale,
                                        float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const double radians = Radians(angle);
    const double s = double(float(std::sin(radians))), c = double(float(std::cos(radians)));
    double px = x - s * yscale * ascenderOffset, py = y - c * yscale * ascenderOffset;
    ForEachGradientGlyph(*this, line, c1, c2, c3, c4, [&](uint32_t ch, const FontGlyph* g, float,
                                                          const Corners& k) {
        if (sprite >= 0) {
            if (ch != 32) {
                g_EngineHooks.graphics.drawSpriteGlyphGeneral(
                    sprite, g->width, float(px + g->offset * c * xscale), float(py - g->offset * s * xscale), xscale,
                    yscale, angle, k.tl, k.tr, k.br, k.bl, alpha);
            }
        } else {
            const float qx = float((g->offset - 1) * double(xscale) + px), qy = float(py - yscale);
            if (atlas) {
                GR_TPE_DrawGeneral(atlas, float(g->x - 1), float(g->y - 1), float(g->width + 2), float(g->height + 2),
                                   qx, qy, xscale, yscale, float(radians), k.tl, k.tr, k.br, k.bl, alpha);
            } else {
                GR_Texture_DrawGeneral(textureSlot, float(g->x - 1), float(g->y - 1), float(g->width + 2),
                                       float(g->height + 2), qx, qy, xscale, yscale, float(radians), k.tl, k.tr, k.br,
                                       k.bl, alpha);
            }
        }
        px += g->shift * c * xscale;
        py -= g->shift * s * xscale;
    });
}
