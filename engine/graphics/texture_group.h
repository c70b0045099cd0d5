// Texture-page entries, texture groups and embedded images. A TPageEntry is
// the 22-byte TPAG record of an image's rectangle on a page; once the pages
// are loaded its texture field holds a slot, not a page number. A group
// (TGIN) lists its pages (slots after loading), then its skeleton sprites'
// atlas slots. An embedded image (EMBI) pairs a name with an entry. The
// tables own their records; names and entries point into the game-data
// block. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Eleven little-endian 16-bit fields, read as signed integers.
struct TPageEntry {
    int16_t sourceX, sourceY, sourceWidth, sourceHeight;
    int16_t targetX, targetY, targetWidth, targetHeight;
    int16_t boundingWidth, boundingHeight;
    int16_t texture; // page number in the file; texture slot once loaded
};
static_assert(sizeof(TPageEntry) == 22);
// Byte offset of the texture field inside an entry.
constexpr size_t TPAGE_TEXTURE_OFFSET = 20;

// Replaces the page number of the entry at bytes (22 bytes, any alignment)
// by its slot from pageSlots; a page outside the table prints "what!!!!\n"
// and leaves the entry.
void TPageEntry_RemapPage(uint8_t* bytes, const std::vector<int32_t>& pageSlots);

// Live entries: the values a texture identifier may take besides a slot
// number. The TPAG entries and the entries fonts and run-time sprites own
// register themselves while they exist; any other pointer is refused.
void TPageEntry_Register(const TPageEntry* entry);
void TPageEntry_Unregister(const TPageEntry* entry);
bool TPageEntry_IsLive(const TPageEntry* entry);

struct TextureGroup {
    const char* name = nullptr;
    // The chunk's page numbers (slots after remapping), then the atlas slots
    // of the group's skeleton sprites; the texture count is its size.
    std::vector<int32_t> textures;
    int32_t pageCount = 0; // how many of textures came from the page list
    std::vector<int32_t> sprites;
    std::vector<int32_t> skeletonSprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

// The atlas pages of a skeleton sprite (the sprite module answers; without
// it groups get no atlas slots).
struct SkeletonAtlasQuery {
    int32_t (*pageCount)(int32_t sprite) = nullptr;
    int32_t (*pageTexture)(int32_t sprite, int32_t page) = nullptr;
};
void TextureGroup_SetSkeletonAtlasQuery(const SkeletonAtlasQuery& query);

void TextureGroup_Clear();
// Appends a group whose textures hold its page list; the atlas slots of its
// skeleton sprites are added behind them.
void TextureGroup_Add(const char* name, std::vector<int32_t> pages, std::vector<int32_t> sprites,
                      std::vector<int32_t> skeletonSprites, std::vector<int32_t> fonts,
                      std::vector<int32_t> tilesets);
// Each group's page numbers below pageSlots.size() become their slots; the
// atlas slots behind them stay.
void TextureGroup_RemapPages(const std::vector<int32_t>& pageSlots);
int32_t TextureGroup_Count();
const TextureGroup* TextureGroup_Get(int32_t index);
// Exact, case-sensitive name match; null when none.
const TextureGroup* TextureGroup_Find(const char* name);
// The first group whose texture list holds the slot.
const TextureGroup* TextureGroup_FindByTexture(int32_t slot);

struct EmbeddedImage {
    const char* name = nullptr; // null for a name offset of 0
    TPageEntry* entry = nullptr;
};

void EmbeddedImage_Clear();
void EmbeddedImage_Add(const char* name, TPageEntry* entry);
int32_t EmbeddedImage_Count();
// The first image whose name equals name (or contains it, with
// bySubstring); null when none or name is null.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring);
