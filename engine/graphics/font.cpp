#include "engine/graphics/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/data/chunk_reader.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/glyph_cache.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"

namespace {

// The table: fonts and names by index; capacity grows by 5.
struct FontTable {
    std::vector<std::unique_ptr<CFontDK>> fonts;
    std::vector<std::string> names; // "" with an empty slot
    std::vector<bool> named;
};
FontTable g_fonts;

bool InRange(int32_t index) { return index >= 0 && size_t(index) < g_fonts.fonts.size(); }

void GrowForOne()
{
    if (g_fonts.fonts.size() == g_fonts.fonts.capacity()) {
        g_fonts.fonts.reserve(g_fonts.fonts.capacity() + 5);
        g_fonts.names.reserve(g_fonts.fonts.capacity());
    }
}

} // namespace

CFontDK::CFontDK() = default;

CFontDK::~CFontDK() { Clear(); }

void CFontDK::Clear()
{
    name.clear();
    atlas = nullptr;
    glyphs.clear();
    m_owned.clear();
    file.reset();
    FreeTexture();
    if (ownedAtlas) TPageEntry_Unregister(ownedAtlas.get());
    ownedAtlas.reset();
    size = 12.0f;
    ascenderOffset = 0;
    charset = 0;
    antialias = 0;
    firstChar = 32;
    lastChar = 128;
    sprite = -1;
    lineHeight = 0;
    scaleX = scaleY = 1.0f;
    texelInset = 0.0f;
    bold = italic = false;
    valid = true;
}

void CFontDK::SetOwnedGlyphs(std::vector<FontGlyph> records)
{
    m_owned = std::move(records);
    glyphs.clear();
    glyphs.reserve(m_owned.size());
    for (FontGlyph& record : m_owned) glyphs.push_back(&record);
}

void CFontDK::SortGlyphs()
{
    // Records of the data file may come in any order; the search needs them sorted.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    lineHeight = 0;
    for (const FontGlyph* glyph : glyphs) lineHeight = std::max<int32_t>(lineHeight, glyph->height);
}

FontGlyph* CFontDK::FindGlyph(int32_t character)
{
    int32_t lo = 0, hi = int32_t(glyphs.size()) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t at = glyphs[size_t(mid)]->character;
        if (at == character) {
            FontGlyph* glyph = glyphs[size_t(mid)];
            if (file) file->Touch(this, mid, glyph);
            return glyph;
        }
        if (at < character) lo = mid + 1;
        else hi = mid - 1;
    }
    if (character == int32_t(FONT_MISSING_GLYPH)) return nullptr;
    return FindGlyph(int32_t(FONT_MISSING_GLYPH));
}

int32_t CFontDK::GetCharShift(int32_t character)
{
    const FontGlyph* glyph = FindGlyph(character);
    return glyph ? glyph->shift : 0;
}

int32_t CFontDK::GetLineHeight() const { return int32_t(float(lineHeight) * scaleY); }

int32_t CFontDK::GetTextWidth(const uint32_t* line)
{
    if (!line) return 0;
    float width = 0.0f;
    for (const uint32_t* c = line; *c; ++c) width = std::trunc(width + float(GetCharShift(int32_t(*c))) * scaleX);
    return int32_t(width);
}

intptr_t CFontDK::GetTexture() const
{
    return atlas ? reinterpret_cast<intptr_t>(atlas) : intptr_t(textureSlot);
}

void CFontDK::FreeTexture()
{
    if (textureSlot >= 0) Texture_FreeSlot(textureSlot);
    textureSlot = -1;
}

// ---- The table -------------------------------------------------------------------

void Font_Init()
{
    FontLibrary_Start();
    g_fonts.fonts.clear();
    g_fonts.fonts.shrink_to_fit();
    g_fonts.names.clear();
    g_fonts.names.shrink_to_fit();
    g_fonts.named.clear();
}

void Font_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    std::vector<std::unique_ptr<CFontDK>> fonts(count);
    std::vector<std::string> names(count);
    std::vector<bool> named(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0 || chunk.Failed()) continue;
        ChunkReader entry = chunk.At(offset);
        auto font = std::make_unique<CFontDK>();
        const char* resourceName = nullptr;
        if (!font->LoadFromChunk(entry, &resourceName)) return;
        names[i] = resourceName ? resourceName : "";
        named[i] = resourceName != nullptr;
        fonts[i] = std::move(font);
    }
    if (chunk.Failed()) return;
    g_fonts.fonts = std::move(fonts);
    g_fonts.names = std::move(names);
    g_fonts.named = std::move(named);
}

void Font_FreeAll()
{
    for (std::unique_ptr<CFontDK>& font : g_fonts.fonts) {
        if (font) font->FreeTexture();
    }
    Font_Init();
}

CFontDK* Font_Get(int32_t index) { return InRange(index) ? g_fonts.fonts[size_t(index)].get() : nullptr; }

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

const char* Font_GetName(int32_t index)
{
    if (!Font_Exists(index) || !g_fonts.named[size_t(index)]) return "<undefined>";
    return g_fonts.names[size_t(index)].c_str();
}

int32_t Font_Count() { return int32_t(g_fonts.fonts.size()); }

int32_t Font_CountLoaded()
{
    return int32_t(std::count_if(g_fonts.fonts.begin(), g_fonts.fonts.end(), [](const auto& f) { return f != nullptr; }));
}

int32_t Font_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_fonts.fonts.size(); ++i) {
        if (g_fonts.fonts[i] && g_fonts.named[i] && g_fonts.names[i] == name) return int32_t(i);
    }
    return -1;
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return false;
    g_fonts.fonts[size_t(index)].reset();
    g_fonts.names[size_t(index)].clear();
    g_fonts.named[size_t(index)] = false;
    return true;
}

int32_t Font_Append(std::unique_ptr<CFontDK> font)
{
    if (!font || !font->valid) return -1;
    GrowForOne();
    const int32_t index = int32_t(g_fonts.fonts.size());
    g_fonts.fonts.push_back(std::move(font));
    g_fonts.names.push_back("__newfont" + std::to_string(index));
    g_fonts.named.push_back(true);
    return index;
}

bool Font_Replace(int32_t index, std::unique_ptr<CFontDK> font)
{
    if (!InRange(index) || !font || !font->valid) return false;
    g_fonts.fonts[size_t(index)] = std::move(font);
    return true;
}
