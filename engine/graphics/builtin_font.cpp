// The built-in fonts that text falls back to. Both are drawn by the project
// in code from the debug font's 5 x 7 patterns: the new-format font as a
// 256 x 128 sheet of 96 monospaced glyphs (advance 9), the legacy one on the
// debug font sheet of the built-in images. Each owns its texture slot and a
// live atlas entry covering the whole texture.
#include <cstring>
#include <vector>

#include "engine/graphics/builtin_images.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"

namespace {

constexpr int32_t kSheetWidth = 256, kSheetHeight = 128;
constexpr int32_t kFirst = 32, kLast = 127, kColumns = 16;
constexpr int32_t kCellWidth = 16, kCellHeight = 21;
// A glyph image: one column of margin, the 5 pattern columns one texel wide,
// the 7 pattern rows two texels high, a margin row above and below.
constexpr int32_t kGlyphWidth = 7, kGlyphHeight = 16, kAdvance = 9;

void AppendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte) out.push_back(uint8_t(value >> (8 * byte)));
}

// Glyph c's image sits at its cell's (1, 1).
void GlyphCorner(int32_t c, int32_t* x, int32_t* y)
{
    *x = (c - kFirst) % kColumns * kCellWidth + 1;
    *y = (c - kFirst) / kColumns * kCellHeight + 1;
}

// The sheet as a "RAW " blob, built once: texture slots read it in place.
const std::vector<uint8_t>& Sheet()
{
    static const std::vector<uint8_t> blob = [] {
        std::vector<uint32_t> pixels(size_t(kSheetWidth) * kSheetHeight, 0x00FFFFFFu);
        for (int32_t c = kFirst; c <= kLast; ++c) {
            const uint8_t* rows = DebugFont_Rows(c);
            int32_t x0 = 0, y0 = 0;
            GlyphCorner(c, &x0, &y0);
            for (int32_t row = 0; row < 7; ++row) {
                for (int32_t column = 0; column < 5; ++column) {
                    if ((rows[row] & (0x10 >> column)) == 0) continue;
                    for (int32_t k = 0; k < 2; ++k)
                        pixels[size_t(y0 + 1 + 2 * row + k) * kSheetWidth + size_t(x0 + 1 + column)] = 0xFFFFFFFFu;
                }
            }
        }
        std::vector<uint8_t> out{'R', 'A', 'W', ' '};
        AppendLe32(out, kSheetWidth);
        AppendLe32(out, kSheetHeight);
        AppendLe32(out, 0);
        for (uint32_t pixel : pixels) AppendLe32(out, pixel);
        return out;
    }();
    return blob;
}

void OwnWholeTexture(CFontDK& font, int32_t slot)
{
    font.textureSlot = slot;
    font.ownedAtlas = std::make_unique<TPageEntry>(TPageEntry{0, 0, kSheetWidth, kSheetHeight, 0, 0, kSheetWidth,
                                                              kSheetHeight, kSheetWidth, kSheetHeight, int16_t(slot)});
    font.atlas = font.ownedAtlas.get();
    TPageEntry_Register(font.atlas);
}

std::unique_ptr<CFontDK> NewFormatFont()
{
    auto font = std::make_unique<CFontDK>();
    font->name = "Roboto Mono";
    font->size = 11.0f;
    font->bold = true;
    font->charset = 1;
    font->antialias = 2;
    font->firstChar = kFirst;
    font->lastChar = kLast;
    std::vector<FontGlyph> glyphs;
    for (int32_t c = kFirst; c <= kLast; ++c) {
        int32_t x = 0, y = 0;
        GlyphCorner(c, &x, &y);
        glyphs.push_back({uint16_t(c), int16_t(x), int16_t(y), kGlyphWidth, kGlyphHeight, kAdvance, 1, 0});
    }
    font->SetOwnedGlyphs(std::move(glyphs));
    font->SortGlyphs();
    const std::vector<uint8_t>& sheet = Sheet();
    const int32_t slot = Texture_AddFromDataNoScale(sheet.data(), uint32_t(sheet.size()));
    if (slot >= 0) OwnWholeTexture(*font, slot);
    return font;
}

std::unique_ptr<CFontDK> LegacyFont()
{
    auto font = std::make_unique<CFontDK>();
    font->name = "debug";
    font->size = 10.0f;
    font->antialias = 3;
    font->firstChar = DEBUG_FONT_FIRST;
    font->lastChar = DEBUG_FONT_LAST;
    font->texelInset = 0.5f;
    const DebugFontGlyph* cells = DebugFont_Glyphs();
    std::vector<FontGlyph> glyphs;
    for (int32_t c = DEBUG_FONT_FIRST; c <= DEBUG_FONT_LAST; ++c) {
        const DebugFontGlyph& cell = cells[c - DEBUG_FONT_FIRST];
        glyphs.push_back({uint16_t(c), cell.u, cell.v, cell.width, cell.height, cell.width, 0, 0});
    }
    font->SetOwnedGlyphs(std::move(glyphs));
    font->SortGlyphs();
    CTexture* texture = Texture_CreateEmbedded(BUILTIN_IMAGE_DEBUG_FONT);
    const int32_t slot = texture ? Texture_AddForRecord(texture, kSheetWidth, kSheetHeight) : -1;
    if (slot >= 0) OwnWholeTexture(*font, slot);
    return font;
}

} // namespace

std::unique_ptr<CFontDK> Font_MakeBuiltin(bool version2) { return version2 ? NewFormatFont() : LegacyFont(); }
