// Asset tags: a set of tag names interned by their text and, per asset
// (key: index in the low 24 bits, kind in the high 8), the list of its tag
// pointers. Tags compare by interned pointer, so every name entering a list
// is interned first, the TAGS chunk's record names included. Both maps exist
// from start-up, so a game without TAGS can still tag at run time; every
// name is a copy held until the next load resets the maps. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChunkReader;

// An asset's tags, in the order they were added (a removal moves the last
// tag into the freed place).
struct TagList {
    std::vector<const char*> tags;
};

class TagManager {
public:
    // Replaces each name by its interned pointer, dropping (or with create
    // interning a copy of) unknown names; empty and null names are dropped.
    static void InternTags(std::vector<const char*>& names, bool create);
    static bool AddTags(int32_t index, int32_t kind, std::vector<const char*> names);
    static bool RemoveTags(int32_t index, int32_t kind, std::vector<const char*> names);
    static bool ClearTags(int32_t index, int32_t kind);
    // False for an asset without a list; no known names left: matchAll.
    static bool HasTags(int32_t index, int32_t kind, std::vector<const char*> names, bool matchAll);
    // Null for an asset without a list.
    static const TagList* GetTags(int32_t index, int32_t kind);
    // Names (Asset_GetName) of the assets holding any of the names, each once,
    // in map order; assets without a name by index are skipped.
    static std::vector<std::string> GetAssets(std::vector<const char*> names);
    // Indices of the assets of kind (-1: any) holding any of the names.
    static std::vector<int32_t> GetAssetIds(std::vector<const char*> names, int32_t kind);
};

// The key of an asset; false for an index below 0.
bool Tags_AssetKey(int32_t index, int32_t kind, int32_t* key);

// The TAGS chunk: version 1, tag names, asset records. A wrong version
// prints "unknown TAGS_VERSION:%d expected:%d\n" and fails the load; counts
// and offsets are checked against the chunk and the file.
void Tags_LoadChunk(ChunkReader& chunk);

// The LANG chunk's table: keys, and per language two names and its strings.
struct LanguageTable {
    std::vector<const char*> keys;
    struct Language {
        const char* names[2];
        std::vector<const char*> strings; // in key order
    };
    std::vector<Language> languages;
    int32_t current = -1; // 0 after a load with languages, -1 without
};
const LanguageTable& Language_Table();
void Language_LoadChunk(ChunkReader& chunk);

// Both maps and the language table emptied (each load starts a run).
void Tags_Reset();
// Registers the TAGS and LANG readers and the reset.
void Tags_Install();
