// Fonts: the font table (a font index -> CFontDK, with a parallel array of
// resource names) and the CFontDK record with its glyph table sorted by
// character, glyph lookup (a missing character falls back to U+25AF),
// measurement and the drawing of one line of glyphs through the batch.
// Fonts come from the FONT chunk (records point into the game data, which
// outlives them), from font files (font_file.cpp, FreeType and the glyph
// cache), from sprites (engine/assets/sprite_font.h) and the built-in font
// (builtin_font.cpp). The table owns its fonts; a slot is never reused.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChunkReader;
struct FontFileData;
struct TPageEntry;

// The 16-byte glyph head, the same in memory and in the FONT chunk; the
// kerning pairs {i16 other, i16 amount} follow it. In sprite fonts width
// holds the sprite frame of the character.
struct FontGlyph {
    uint16_t character;
    int16_t x, y; // -1, -1: a file-font glyph not in the cache
    int16_t width, height;
    int16_t shift;  // advance in pixels before scaling
    int16_t offset; // pen to the image's left edge
    uint16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16);

constexpr uint32_t FONT_MISSING_GLYPH = 0x25AF;

class CFontDK {
public:
    CFontDK();
    virtual ~CFontDK();
    CFontDK(const CFontDK&) = delete;
    CFontDK& operator=(const CFontDK&) = delete;

    // Defaults; frees the name, the file data with its owned records, the
    // glyph table and the texture slot.
    void Clear();
    // One FONT entry (the reader is at the entry); the resource name is
    // returned through resourceName. A bad offset or count faults the reader.
    bool LoadFromChunk(ChunkReader& entry, const char** resourceName);

    // Binary search; a missing character gives the U+25AF glyph or null.
    // File fonts place the glyph in the cache (and stamp its cell).
    FontGlyph* FindGlyph(int32_t character);
    int32_t GetCharShift(int32_t character);
    int32_t GetLineHeight() const;
    int32_t GetTextWidth(const uint32_t* line);
    // The atlas entry (as a texture identifier) when there is one, else the slot.
    intptr_t GetTexture() const;
    void FreeTexture();

    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }
    int32_t GetFirstChar() const { return firstChar; }
    int32_t GetLastChar() const { return lastChar; }
    const char* GetFontName() const { return name.c_str(); }
    float GetSize() const { return size; }

    // One line with the pen at (x, y); colours 0xBBGGRR, alpha 0..1.
    void DrawText(float x, float y, const uint32_t* line, uint32_t colour, float alpha);
    void DrawTextColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
    // Scales already include the font's own; angle in degrees.
    void DrawTextTransformed(float x, float y, const uint32_t* line, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha);
    void DrawTextTransformedColour(float x, float y, const uint32_t* line, float xscale, float yscale, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    // Sorts the glyph table by character (stable) and sets the line height
    // to the largest glyph height.
    void SortGlyphs();
    // Takes records the font owns (file, sprite and built-in fonts).
    void SetOwnedGlyphs(std::vector<FontGlyph> records);

    std::string name;
    TPageEntry* atlas = nullptr;
    std::vector<FontGlyph*> glyphs; // sorted by character
    std::unique_ptr<FontFileData> file; // fonts made from font files
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t firstChar = 32;
    int32_t lastChar = 128;
    int32_t sprite = -1;
    int32_t lineHeight = 0;
    int32_t textureSlot = -1;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float texelInset = 0.0f;
    bool bold = false;
    bool italic = false;
    bool valid = true;
    // Built-in fonts own their atlas entry (registered as a live entry).
    std::unique_ptr<TPageEntry> ownedAtlas;

private:
    std::vector<FontGlyph> m_owned;
};

// ---- The font table ------------------------------------------------------------

// Starts FreeType (an error is printed, nothing else), then deletes every
// font and name: count and capacity 0. The loader's Reset stage.
void Font_Init();
// FONT: entry count, then the entry offsets (0: empty slot).
void Font_LoadChunk(ChunkReader& chunk);
// Frees every font's texture slot, then Font_Init.
void Font_FreeAll();

CFontDK* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
// "<undefined>" when out of range or empty.
const char* Font_GetName(int32_t index);
int32_t Font_Count();
int32_t Font_CountLoaded();
// The lowest non-empty slot whose name equals name (bytes); -1 when none.
int32_t Font_Find(const char* name);
// Deletes the font and its name; the slot stays empty. False when there is none.
bool Font_Delete(int32_t index);
// Appends a slot named "__newfont%d" holding font (when valid); answers the
// index, or -1 after deleting an invalid font.
int32_t Font_Append(std::unique_ptr<CFontDK> font);
// Replaces the font in an existing slot (the name stays) when the new one is
// valid; false otherwise (the old font untouched).
bool Font_Replace(int32_t index, std::unique_ptr<CFontDK> font);

// A font from a font file (read from the save area, else the game's
// folder), rasterised on demand; first clamped to >= 0, last to <= 255.
// -1 (with a console line) when the file or FreeType fails.
int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
// font_add_enable_aa: file fonts get antialias level 3 when on (the default).
void Font_SetAddAntialias(bool on);
bool Font_GetAddAntialias();

// The built-in font that text falls back to: the new-format font ("Roboto
// Mono", drawn in code) with the version-2 flag, else the legacy "debug"
// font on the debug font sheet. Made by Text_GetBuiltinFont.
std::unique_ptr<CFontDK> Font_MakeBuiltin(bool version2);

// Text state (text.cpp): the built-in font is deleted at shutdown.
void Text_Shutdown();

#ifdef ENGINE_TESTING_HOOKS
// Batch flushes the glyph caches made to reuse a cell used this frame.
uint64_t Font_TestCacheFlushes();
#endif
