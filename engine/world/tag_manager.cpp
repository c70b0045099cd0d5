#include "engine/world/tag_manager.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "engine/core/console.h"
#include "engine/core/hash_map.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/world/asset_lookup.h"

namespace {

constexpr int32_t kMapCapacity = 128;
constexpr uint32_t kTagsVersion = 1;

struct TagStore {
    CHashMap<const char*, const char*> names{kMapCapacity};
    CHashMap<int32_t, TagList*> assets{kMapCapacity};
    // Owners of the copied names and of the lists; never shrink during a run.
    std::deque<std::string> copies;
    std::deque<TagList> lists;
};

TagStore& Store()
{
    static TagStore* store = new TagStore(); // lives for the process
    return *store;
}

LanguageTable g_language;

const char* Intern(const char* name, bool create)
{
    if (!name || !*name) return nullptr;
    TagStore& s = Store();
    if (const char* const* found = s.names.Find(name)) return *found;
    if (!create) return nullptr;
    const char* copy = s.copies.emplace_back(name).c_str();
    s.names.Insert(copy, copy);
    return copy;
}

TagList* ListOf(int32_t key)
{
    TagList* const* found = Store().assets.Find(key);
    return found ? *found : nullptr;
}

TagList* ListOf(int32_t index, int32_t kind)
{
    int32_t key = 0;
    return Tags_AssetKey(index, kind, &key) ? ListOf(key) : nullptr;
}

TagList* CreateList(int32_t key)
{
    if (TagList* list = ListOf(key)) return list;
    TagList* list = &Store().lists.emplace_back();
    Store().assets.Insert(key, list);
    return list;
}

bool Holds(const TagList& list, const char* tag)
{
    return std::find(list.tags.begin(), list.tags.end(), tag) != list.tags.end();
}

void Append(TagList& list, const std::vector<const char*>& tags, bool* added)
{
    list.tags.reserve(list.tags.size() + tags.size());
    for (const char* tag : tags) {
        if (!tag || Holds(list, tag)) continue;
        list.tags.push_back(tag);
        *added = true;
    }
}

bool HoldsAny(const TagList& list, const std::vector<const char*>& tags)
{
    return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return Holds(list, t); });
}

// Calls visit(key) for each asset entry in slot order that holds any name.
template <typename Visit>
void ForEachTagged(std::vector<const char*>& names, Visit visit)
{
    TagManager::InternTags(names, false);
    if (names.empty()) return;
    int slot = 0;
    int32_t key = 0;
    while (auto* entry = Store().assets.NextEntry(slot, &key)) {
        if (HoldsAny(*entry->value, names)) visit(key);
    }
}

} // namespace

bool Tags_AssetKey(int32_t index, int32_t kind, int32_t* key)
{
    if (index < 0) return false;
    *key = int32_t((uint32_t(index) & 0xFFFFFFu) | (uint32_t(kind) << 24));
    return true;
}

void TagManager::InternTags(std::vector<const char*>& names, bool create)
{
    size_t kept = 0;
    for (const char* name : names) {
        if (const char* interned = Intern(name, create)) names[kept++] = interned;
    }
    names.resize(kept);
}

bool TagManager::AddTags(int32_t index, int32_t kind, std::vector<const char*> names)
{
    int32_t key = 0;
    if (!Tags_AssetKey(index, kind, &key)) return false;
    TagList* list = CreateList(key);
    InternTags(names, true);
    bool added = false;
    Append(*list, names, &added);
    return added;
}

bool TagManager::RemoveTags(int32_t index, int32_t kind, std::vector<const char*> names)
{
    TagList* list = ListOf(index, kind);
    if (!list) return false;
    InternTags(names, false);
    bool removed = false;
    for (const char* name : names) {
        auto it = std::find(list->tags.begin(), list->tags.end(), name);
        if (it == list->tags.end()) continue;
        *it = list->tags.back();
        list->tags.pop_back();
        removed = true;
    }
    return removed;
}

bool TagManager::ClearTags(int32_t index, int32_t kind)
{
    TagList* list = ListOf(index, kind);
    if (!list) return false;
    list->tags.clear(); // keeps its storage for the next additions
    return true;
}

bool TagManager::HasTags(int32_t index, int32_t kind, std::vector<const char*> names, bool matchAll)
{
    const TagList* list = ListOf(index, kind);
    if (!list) return false;
    InternTags(names, false);
    if (names.empty()) return matchAll;
    for (const char* name : names) {
        const bool held = Holds(*list, name);
        if (matchAll && !held) return false;
        if (!matchAll && held) return true;
    }
    return matchAll;
}

const TagList* TagManager::GetTags(int32_t index, int32_t kind)
{
    return ListOf(index, kind);
}

std::vector<std::string> TagManager::GetAssets(std::vector<const char*> names)
{
    std::vector<std::string> result;
    result.reserve(256);
    ForEachTagged(names, [&](int32_t key) {
        const char* name = Asset_GetName(key & 0xFFFFFF, int32_t(uint32_t(key) >> 24));
        if (name) result.emplace_back(name);
    });
    return result;
}

std::vector<int32_t> TagManager::GetAssetIds(std::vector<const char*> names, int32_t kind)
{
    std::vector<int32_t> result;
    result.reserve(256);
    ForEachTagged(names, [&](int32_t key) {
        if (kind == -1 || int32_t(uint32_t(key) >> 24) == kind) result.push_back(key & 0xFFFFFF);
    });
    return result;
}

void Tags_LoadChunk(ChunkReader& chunk)
{
    const uint32_t version = chunk.ReadU32();
    if (version != kTagsVersion) {
        g_OutputConsole.Output("unknown TAGS_VERSION:%d expected:%d\n", int(version), int(kTagsVersion));
        chunk.Fail("unknown TAGS version");
        return;
    }
    const uint32_t tagCount = chunk.ReadU32();
    if (!chunk.CheckCount(tagCount, 4)) return;
    for (uint32_t i = 0; i < tagCount && !chunk.Failed(); ++i) Intern(chunk.ReadStringField(), true);
    const uint32_t assetCount = chunk.ReadU32();
    if (!chunk.CheckCount(assetCount, 4)) return;
    for (uint32_t i = 0; i < assetCount && !chunk.Failed(); ++i) {
        ChunkReader record = chunk.At(chunk.ReadU32());
        const int32_t key = record.ReadI32();
        const uint32_t count = record.ReadU32();
        if (!record.CheckCount(count, 4)) return;
        std::vector<const char*> tags;
        tags.reserve(count);
        // Interned by text: a record may name a tag by another offset than
        // the name list does, and tags match by pointer.
        for (uint32_t t = 0; t < count && !record.Failed(); ++t) tags.push_back(Intern(record.ReadStringField(), true));
        if (record.Failed()) return;
        bool added = false;
        Append(*CreateList(key), tags, &added);
    }
}

const LanguageTable& Language_Table() { return g_language; }

void Language_LoadChunk(ChunkReader& chunk)
{
    g_language = LanguageTable();
    chunk.ReadU32(); // not read by the engine
    const uint32_t languages = chunk.ReadU32();
    const uint32_t entries = chunk.ReadU32();
    if (chunk.Failed()) return;
    if (languages < 1 || entries < 1) return; // current stays -1
    // L x (2 + E) words in 64 bits, then E keys before them.
    const uint64_t words = uint64_t(languages) * (2 + uint64_t(entries)) + entries;
    if (!chunk.CheckCount(words, 4)) return;
    LanguageTable table;
    table.keys.reserve(entries);
    for (uint32_t e = 0; e < entries; ++e) table.keys.push_back(chunk.ReadStringField());
    table.languages.resize(languages);
    for (LanguageTable::Language& language : table.languages) {
        language.names[0] = chunk.ReadStringField();
        language.names[1] = chunk.ReadStringField();
        language.strings.reserve(entries);
        for (uint32_t e = 0; e < entries; ++e) language.strings.push_back(chunk.ReadStringField());
    }
    if (chunk.Failed()) return;
    table.current = 0;
    g_language = std::move(table);
}

void Tags_Reset()
{
    TagStore& s = Store();
    s.names.~CHashMap();
    new (&s.names) CHashMap<const char*, const char*>(kMapCapacity);
    s.assets.~CHashMap();
    new (&s.assets) CHashMap<int32_t, TagList*>(kMapCapacity);
    s.copies.clear();
    s.lists.clear();
    g_language = LanguageTable();
}

void Tags_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Tags_Reset);
    Chunk_RegisterHandler("TAGS", ChunkPass::Process, Tags_LoadChunk);
    Chunk_RegisterHandler("LANG", ChunkPass::Process, Language_LoadChunk);
}

