#include "engine/assets/sprite_font.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/utf8.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture_group.h"

namespace {

constexpr int32_t kKindVector = 1;
constexpr uint16_t kSpace = 32;

// The left and right of frame j's image inside the frame.
void FrameBox(const CSprite& sprite, int32_t frame, int32_t* left, int32_t* right)
{
    const TPageEntry* entry =
        size_t(frame) < sprite.frameEntries.size() ? sprite.frameEntries[size_t(frame)] : nullptr;
    if (entry && sprite.spriteKind != kKindVector) {
        *left = entry->targetX;
        *right = entry->targetX + entry->targetWidth;
        return;
    }
    const SpriteFrameBounds bounds = sprite.GetFrameBounds(frame);
    *left = bounds.left;
    *right = bounds.right;
}

std::unique_ptr<CFontDK> Build(int32_t spriteIndex, const std::vector<uint16_t>& characters, bool proportional,
                               int32_t separation)
{
    auto font = std::make_unique<CFontDK>();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || sprite->frameCount <= 0) {
        font->valid = false;
        return font;
    }
    const size_t count = std::min(size_t(sprite->frameCount), characters.size());
    std::vector<uint16_t> list(characters.begin(), characters.begin() + ptrdiff_t(count));
    // A space among the characters beyond the frames still counts: no space then.
    const bool appendSpace = std::find(characters.begin(), characters.end(), kSpace) == characters.end();
    if (appendSpace) list.push_back(kSpace);
    font->sprite = spriteIndex;
    std::vector<FontGlyph> glyphs;
    int32_t widest = -999;
    for (size_t j = 0; j < list.size(); ++j) {
        FontGlyph glyph{list[j], 0, 0, int16_t(j), int16_t(sprite->height), 0, 0, 0};
        if (int32_t(j) < sprite->frameCount && proportional) {
            int32_t left = 0, right = 0;
            FrameBox(*sprite, int32_t(j), &left, &right);
            glyph.shift = int16_t(separation + right - left);
            glyph.offset = int16_t(-left);
        } else {
            glyph.shift = int16_t(separation + sprite->width);
        }
        if (list[j] != kSpace) widest = std::max<int32_t>(widest, glyph.shift);
        glyphs.push_back(glyph);
    }
    if (appendSpace) glyphs.back().shift = int16_t(widest);
    font->SetOwnedGlyphs(std::move(glyphs));
    font->SortGlyphs();
    font->lineHeight = sprite->height;
    font->firstChar = font->glyphs.front()->character;
    font->lastChar = font->firstChar + int32_t(font->glyphs.size());
    return font;
}

std::vector<uint16_t> Consecutive(int32_t sprite, int32_t first)
{
    const CSprite* s = Sprite_Get(sprite);
    std::vector<uint16_t> characters;
    for (int32_t k = 0; s && k < s->frameCount; ++k) characters.push_back(uint16_t(first + k));
    return characters;
}

std::vector<uint16_t> FromText(const char* text)
{
    std::vector<uint16_t> characters;
    if (!text) return characters;
    for (int c = UTF8_Decode(&text); c != 0; c = UTF8_Decode(&text)) characters.push_back(uint16_t(c));
    return characters;
}

} // namespace

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    return Font_Append(Build(sprite, Consecutive(sprite, first), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* text, bool proportional, int32_t separation)
{
    return Font_Append(Build(sprite, FromText(text), proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    return Font_Replace(index, Build(sprite, Consecutive(sprite, first), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation)
{
    return Font_Replace(index, Build(sprite, FromText(text), proportional, separation));
}

void SpriteFont_DrawGlyph(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha)
{
    if (const CSprite* s = Sprite_Get(sprite)) s->Draw(float(frame), x, y, xscale, yscale, angle, colour, alpha);
}

void SpriteFont_DrawGlyphGeneral(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale,
                                 float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const CSprite* s = Sprite_Get(sprite);
    if (!s) return;
    s->DrawGeneral(float(frame), 0.0f, 0.0f, float(s->width), float(s->height), x, y, xscale, yscale, angle, c1, c2,
                   c3, c4, alpha);
}
