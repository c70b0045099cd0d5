// One FONT entry. Every offset and count is checked against the file: a bad
// one faults the reader, which refuses the file naming the chunk. Glyph
// records stay in the game data (2-aligned, whole inside the file, kerning
// pairs included); the pointer table is sorted when they are out of order.
#include <cstring>

#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture_chunks.h"

namespace {

// The ascender field and the glyph count's place moved in format 17.
constexpr uint8_t kAscenderFormat = 17;

FontGlyph* GlyphAt(ChunkReader& entry, uint32_t fileOffset)
{
    ChunkReader record = entry.At(fileOffset);
    if (record.Failed()) return nullptr;
    if (fileOffset % 2 != 0 || record.Remaining() < sizeof(FontGlyph)) {
        entry.Fail("font glyph outside the file or misaligned");
        return nullptr;
    }
    auto* glyph = reinterpret_cast<FontGlyph*>(record.Data());
    record.Skip(sizeof(FontGlyph));
    if (!record.CheckCount(glyph->kerningCount, 4)) return nullptr;
    return glyph;
}

} // namespace

bool CFontDK::LoadFromChunk(ChunkReader& entry, const char** resourceName)
{
    *resourceName = entry.ReadStringField();
    const char* fontName = entry.ReadStringField();
    name = fontName ? fontName : "";
    const int32_t sizeField = entry.ReadI32();
    if (sizeField >= 0) {
        size = float(sizeField);
    } else {
        float bits = 0.0f;
        std::memcpy(&bits, &sizeField, 4);
        size = -bits;
    }
    bold = entry.ReadU32() != 0;
    italic = entry.ReadU32() != 0;
    const uint32_t range = entry.ReadU32();
    firstChar = int32_t(range & 0xFFFF);
    charset = int32_t((range >> 16) & 0xFF);
    const uint32_t antialiasByte = range >> 24;
    antialias = antialiasByte != 0 ? int32_t(antialiasByte) - 1 : 0;
    lastChar = int32_t(entry.ReadU32());
    atlas = TexturePageEntry_At(entry, entry.ReadU32());
    scaleX = entry.ReadF32();
    scaleY = entry.ReadF32();
    if (g_GameHeader.formatVersion >= kAscenderFormat) ascenderOffset = entry.ReadI32();
    const uint32_t count = entry.ReadU32();
    if (!entry.CheckCount(count, 4)) return false;
    glyphs.clear();
    glyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        FontGlyph* glyph = GlyphAt(entry, entry.ReadU32());
        if (!glyph) return false;
        glyphs.push_back(glyph);
    }
    if (entry.Failed()) return false;
    SortGlyphs();
    return true;
}
