#include "engine/assets/sprite_table.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/hash_map.h"
#include "engine/data/game_file.h"

namespace {

constexpr int32_t kNameMapCapacity = 64;

// Parallel slots: a sprite and its name, both null for an empty slot. The
// names are heap strings so that the pointers in the sprites and in the map
// stay put while the arrays grow.
struct SpriteTable {
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<std::unique_ptr<std::string>> names;
    CStringHashMap* nameMap = nullptr;
};

// What Sprite_Get answers, by index; the table publishes its sprites here.
std::vector<CSprite*>& Published()
{
    static std::vector<CSprite*> slots;
    return slots;
}

SpriteTable& Table()
{
    static SpriteTable table;
    return table;
}

CStringHashMap& NameMap()
{
    SpriteTable& t = Table();
    if (!t.nameMap) t.nameMap = new CStringHashMap(kNameMapCapacity);
    return *t.nameMap;
}

bool InTable(int32_t index)
{
    return index >= 0 && size_t(index) < Table().sprites.size();
}

// Publishes the slot's sprite to Sprite_Get (or empties what we published).
void Publish(int32_t index)
{
    Sprite_Set(index, Table().sprites[size_t(index)].get());
}

void Unpublish(int32_t index)
{
    const SpriteTable& t = Table();
    if (Sprite_Get(index) == t.sprites[size_t(index)].get()) Sprite_Set(index, nullptr);
}

// Takes the slot's name out of the map, but only while the map's entry is
// this slot's: a later sprite of the same name owns the entry (and its key).
void ForgetName(int32_t index)
{
    SpriteTable& t = Table();
    const std::string* name = t.names[size_t(index)].get();
    if (!name || !t.nameMap) return;
    const int32_t* mapped = t.nameMap->Find(name->c_str());
    if (mapped && *mapped == index) t.nameMap->Remove(name->c_str());
}

void SetName(int32_t index, const char* name)
{
    SpriteTable& t = Table();
    ForgetName(index);
    t.names[size_t(index)] = std::make_unique<std::string>(name ? name : "");
    const char* text = t.names[size_t(index)]->c_str();
    NameMap().Insert(text, index);
    if (CSprite* sprite = t.sprites[size_t(index)].get()) {
        sprite->index = index;
        sprite->name = text;
    }
}

int32_t AppendSlot()
{
    SpriteTable& t = Table();
    t.sprites.emplace_back();
    t.names.emplace_back();
    return int32_t(t.sprites.size() - 1);
}

// A new empty sprite in a new slot named "__newsprite%d".
int32_t AppendNamed(std::unique_ptr<CSprite> sprite)
{
    const int32_t index = AppendSlot();
    Table().sprites[size_t(index)] = std::move(sprite);
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    SetName(index, name);
    Publish(index);
    return index;
}

void FreeSlots()
{
    SpriteTable& t = Table();
    // The map's keys are the names below: empty it before they go.
    if (t.nameMap) {
        delete t.nameMap;
        t.nameMap = nullptr;
    }
    for (size_t i = 0; i < t.sprites.size(); ++i) {
        if (t.sprites[i]) Unpublish(int32_t(i));
    }
    t.sprites.clear();
    t.names.clear();
}

} // namespace

void Sprite_ResetTable(int32_t count)
{
    FreeSlots();
    SpriteTable& t = Table();
    const size_t n = count > 0 ? size_t(count) : 0;
    t.sprites.resize(n);
    t.names.resize(n);
}

void Sprite_Put(int32_t index, std::unique_ptr<CSprite> sprite, const char* name)
{
    ENGINE_ASSERT(InTable(index) && !Table().sprites[size_t(index)]);
    Table().sprites[size_t(index)] = std::move(sprite);
    SetName(index, name);
    Publish(index);
}

int32_t Sprite_Count()
{
    return int32_t(Table().sprites.size());
}

int32_t Sprite_ExistingCount()
{
    int32_t count = 0;
    for (const std::unique_ptr<CSprite>& sprite : Table().sprites) count += sprite ? 1 : 0;
    return count;
}

const char* Sprite_GetName(int32_t index)
{
    if (!InTable(index) || !Table().sprites[size_t(index)]) return "<undefined>";
    const std::string* name = Table().names[size_t(index)].get();
    return name ? name->c_str() : "<undefined>";
}

int32_t Sprite_FindByName(const char* name)
{
    if (!name || !Table().nameMap) return -1;
    const int32_t* index = Table().nameMap->Find(name);
    return index ? *index : -1;
}

int32_t Sprite_CreateFromSurface()
{
    return AppendNamed(std::make_unique<CSprite>());
}

int32_t Sprite_Duplicate(int32_t index)
{
    if (!InTable(index) || !Table().sprites[size_t(index)]) return -1;
    auto copy = std::make_unique<CSprite>();
    CSprite_Assign(copy.get(), Table().sprites[size_t(index)].get());
    return AppendNamed(std::move(copy));
}

bool Sprite_Assign(int32_t dest, int32_t src)
{
    SpriteTable& t = Table();
    if (!InTable(src) || !t.sprites[size_t(src)] || !InTable(dest)) return false;
    if (dest == src) return true;
    if (!t.sprites[size_t(dest)]) {
        t.sprites[size_t(dest)] = std::make_unique<CSprite>();
        if (!t.names[size_t(dest)]) {
            char name[32];
            std::snprintf(name, sizeof name, "__newsprite%d", dest);
            SetName(dest, name);
        }
    }
    CSprite* sprite = t.sprites[size_t(dest)].get();
    CSprite_Assign(sprite, t.sprites[size_t(src)].get());
    sprite->index = dest;
    sprite->name = t.names[size_t(dest)]->c_str();
    Publish(dest);
    return true;
}

bool Sprite_Delete(int32_t index)
{
    SpriteTable& t = Table();
    if (!InTable(index) || !t.sprites[size_t(index)]) return false;
    Unpublish(index);
    ForgetName(index);
    t.sprites[size_t(index)].reset();
    t.names[size_t(index)].reset();
    return true;
}

CSprite* Sprite_Get(int32_t index)
{
    const std::vector<CSprite*>& slots = Published();
    if (index < 0 || size_t(index) >= slots.size()) return nullptr;
    return slots[size_t(index)];
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

void Sprite_Set(int32_t index, CSprite* sprite)
{
    if (index < 0) return;
    std::vector<CSprite*>& slots = Published();
    if (size_t(index) >= slots.size()) slots.resize(size_t(index) + 1, nullptr);
    slots[size_t(index)] = sprite;
}

void Sprite_FreeAll()
{
    FreeSlots();
}

void Sprite_FreeNames()
{
    FreeSlots();
    Table().sprites.shrink_to_fit();
    Table().names.shrink_to_fit();
}

void CSprite_Assign(CSprite* dest, const CSprite* src)
{
    const int32_t index = dest->index;
    const char* name = dest->name;
    *dest = *src;
    dest->index = index;
    dest->name = name;
}

void Sprite_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Sprite_FreeAll);
    Chunk_RegisterHandler("SPRT", ChunkPass::Process, Sprite_LoadChunk);
}
