// Fonts made from font files (font_add): every character of the face below
// U+10000 gets a glyph record whose image waits for the glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/console.h"
#include "engine/core/engine_variables.h"
#include "engine/core/memory_manager.h"
#include "engine/files/save_area.h"
#include "engine/graphics/font.h"
#include "engine/graphics/glyph_cache.h"

namespace {

FT_Library g_library = nullptr;
bool g_addAntialias = true;
// The largest glyph cache texture: font_texture_page_size is clamped to it.
constexpr int64_t kMaxPageSize = 16384;

bool ReadFontFile(const char* fileName, std::vector<uint8_t>* bytes)
{
    size_t length = 0;
    void* block = nullptr;
    if (LoadSave_SaveFileExists(fileName)) block = LoadSave_ReadSaveFile(fileName, &length);
    else if (LoadSave_ReadFileExists(fileName)) block = LoadSave_ReadFile(fileName, &length);
    if (!block) {
        g_OutputConsole.Output("FreeType :: unable to find font file %s\n", fileName);
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(block);
    bytes->assign(data, data + length);
    MemoryManager::Free(block);
    return true;
}

bool OpenFace(CFontDK& font, FontFileData& file, const char* fileName)
{
    FT_Error error = FT_New_Memory_Face(g_library, file.bytes.data(), FT_Long(file.bytes.size()), 0, &file.face);
    if (error) {
        file.face = nullptr;
        g_OutputConsole.Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(error),
                               int(error), fileName);
        return false;
    }
    error = FT_Set_Char_Size(file.face, 0, FT_F26Dot6(std::trunc(double(font.size) * 64.0)), 96, 96);
    if (error) {
        g_OutputConsole.Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(error),
                               int(error));
        return false;
    }
    error = FT_Select_Charmap(file.face, FT_ENCODING_UNICODE);
    if (error) {
        g_OutputConsole.Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                               unsigned(error), int(error));
        return false;
    }
    return true;
}

// Records of every character below U+10000 (plus the leading space record),
// sorted by character with their glyph indices alongside.
void BuildRecords(CFontDK& font, FontFileData& file)
{
    FT_Face face = file.face;
    const FT_Size_Metrics& metrics = face->size->metrics;
    std::vector<std::pair<FontGlyph, uint32_t>> records;
    int16_t spaceShift = 0;
    if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) == 0) spaceShift = int16_t((face->glyph->advance.x + 63) >> 6);
    records.push_back({FontGlyph{32, 0, 0, 0, 0, spaceShift, 0, 0}, FT_Get_Char_Index(face, 32)});
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        if (c >= 0x10000) continue;
        FontGlyph glyph{uint16_t(c), -1, -1, 0, 0, 0, 0, 0};
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            glyph.width = int16_t((m.width + 63) >> 6);
            glyph.height = int16_t((m.height - m.horiBearingY + metrics.ascender + 63) >> 6);
            glyph.shift = int16_t((m.horiAdvance + 63) >> 6);
            glyph.offset = int16_t((m.horiBearingX + 63) >> 6);
        }
        records.push_back({glyph, index});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first.character < b.first.character; });
    std::vector<FontGlyph> glyphs;
    for (const auto& [glyph, glyphIndex] : records) {
        glyphs.push_back(glyph);
        file.glyphIndices.push_back(glyphIndex);
    }
    font.SetOwnedGlyphs(std::move(glyphs));
    font.lineHeight = int32_t((metrics.height + 63) >> 6);
}

// The atlas holds about four cells per glyph at most.
bool MakeCache(CFontDK& font, FontFileData& file, const char* fileName)
{
    const FT_Size_Metrics& metrics = file.face->size->metrics;
    const int64_t count = int64_t(font.glyphs.size());
    int64_t side = std::clamp<int64_t>(g_ClassicGameValues.fontTexturePageSize, 1, kMaxPageSize);
    const int64_t area = (((metrics.max_advance + 63) >> 6) + 4) * (((metrics.height + 63) >> 6) + 4);
    while (side > 1 && area > 0 && side * side / area > 4 * count) side /= 2;
    const int32_t slot = file.cache.Init(int32_t(side), int32_t(side), file.face, int32_t(count));
    if (slot < 0) {
        g_OutputConsole.Output("FreeType :: glyph cache of %d x %d cannot hold one glyph of %s\n", int(side),
                               int(side), fileName);
        return false;
    }
    font.textureSlot = slot;
    file.cells.assign(size_t(count), nullptr);
    return true;
}

} // namespace

void FontLibrary_Start()
{
    if (g_library) return;
    const FT_Error error = FT_Init_FreeType(&g_library);
    if (error) {
        g_library = nullptr;
        g_OutputConsole.Output("Error while initialising FreeType %d\n", int(error));
    }
}

void Font_SetAddAntialias(bool on) { g_addAntialias = on; }
bool Font_GetAddAntialias() { return g_addAntialias; }

int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    FontLibrary_Start();
    auto font = std::make_unique<CFontDK>();
    font->name = fileName ? fileName : "";
    font->bold = bold;
    font->italic = italic;
    font->size = size;
    font->charset = 0;
    font->firstChar = std::max(first, 0) & 0xFFFF;
    font->lastChar = std::min(last, 255);
    font->antialias = g_addAntialias ? 3 : 0;
    font->file = std::make_unique<FontFileData>();
    FontFileData& file = *font->file;
    font->valid = g_library && ReadFontFile(font->name.c_str(), &file.bytes) && OpenFace(*font, file, font->name.c_str());
    if (font->valid) {
        BuildRecords(*font, file);
        font->valid = MakeCache(*font, file, font->name.c_str());
        font->texelInset = 0.0f;
    }
    return Font_Append(std::move(font));
}
