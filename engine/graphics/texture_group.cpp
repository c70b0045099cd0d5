#include "engine/graphics/texture_group.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/core/console.h"

namespace {

std::vector<TextureGroup> g_groups;
SkeletonAtlasQuery g_atlasQuery;
std::vector<EmbeddedImage> g_embedded;
std::unordered_set<const TPageEntry*> g_liveEntries;

} // namespace

void TPageEntry_RemapPage(uint8_t* bytes, const std::vector<int32_t>& pageSlots)
{
    int16_t page = 0;
    std::memcpy(&page, bytes + TPAGE_TEXTURE_OFFSET, 2);
    if (page < 0 || size_t(page) >= pageSlots.size()) {
        g_ErrorConsole.Output("what!!!!\n");
        return;
    }
    const int16_t slot = int16_t(pageSlots[size_t(page)]);
    std::memcpy(bytes + TPAGE_TEXTURE_OFFSET, &slot, 2);
}

void TPageEntry_Register(const TPageEntry* entry)
{
    if (entry) g_liveEntries.insert(entry);
}

void TPageEntry_Unregister(const TPageEntry* entry) { g_liveEntries.erase(entry); }

bool TPageEntry_IsLive(const TPageEntry* entry) { return g_liveEntries.count(entry) != 0; }

void TextureGroup_SetSkeletonAtlasQuery(const SkeletonAtlasQuery& query)
{
    g_atlasQuery = query;
}

void TextureGroup_Clear()
{
    g_groups.clear();
}

void TextureGroup_Add(const char* name, std::vector<int32_t> pages, std::vector<int32_t> sprites,
                      std::vector<int32_t> skeletonSprites, std::vector<int32_t> fonts,
                      std::vector<int32_t> tilesets)
{
    TextureGroup group;
    group.name = name;
    group.pageCount = int32_t(pages.size());
    group.textures = std::move(pages);
    if (g_atlasQuery.pageCount != nullptr && g_atlasQuery.pageTexture != nullptr) {
        for (int32_t sprite : skeletonSprites) {
            const int32_t count = g_atlasQuery.pageCount(sprite);
            for (int32_t page = 0; page < count; ++page)
                group.textures.push_back(g_atlasQuery.pageTexture(sprite, page));
        }
    }
    group.sprites = std::move(sprites);
    group.skeletonSprites = std::move(skeletonSprites);
    group.fonts = std::move(fonts);
    group.tilesets = std::move(tilesets);
    g_groups.push_back(std::move(group));
}

void TextureGroup_RemapPages(const std::vector<int32_t>& pageSlots)
{
    for (TextureGroup& group : g_groups) {
        for (int32_t i = 0; i < group.pageCount; ++i) {
            int32_t& page = group.textures[size_t(i)];
            if (page >= 0 && size_t(page) < pageSlots.size()) page = pageSlots[size_t(page)];
        }
    }
}

int32_t TextureGroup_Count()
{
    return int32_t(g_groups.size());
}

const TextureGroup* TextureGroup_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_groups.size() ? &g_groups[size_t(index)] : nullptr;
}

const TextureGroup* TextureGroup_Find(const char* name)
{
    if (name == nullptr) return nullptr;
    for (const TextureGroup& group : g_groups) {
        if (group.name != nullptr && std::strcmp(group.name, name) == 0) return &group;
    }
    return nullptr;
}

const TextureGroup* TextureGroup_FindByTexture(int32_t slot)
{
    for (const TextureGroup& group : g_groups) {
        if (std::find(group.textures.begin(), group.textures.end(), slot) != group.textures.end()) return &group;
    }
    return nullptr;
}

void EmbeddedImage_Clear()
{
    g_embedded.clear();
}

void EmbeddedImage_Add(const char* name, TPageEntry* entry)
{
    g_embedded.push_back(EmbeddedImage{name, entry});
}

int32_t EmbeddedImage_Count()
{
    return int32_t(g_embedded.size());
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring)
{
    if (name == nullptr) return nullptr;
    for (const EmbeddedImage& image : g_embedded) {
        if (image.name == nullptr) continue;
        const bool match = bySubstring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0;
        if (match) return &image;
    }
    return nullptr;
}
