#include "engine/object/instance_services.h"

#include <algorithm>
#include <cmath>

#include "engine/core/chash.h"

bool g_CollisionTrackAll = false;
CRoom* g_RunRoom = nullptr;
InstanceRunLists g_InstanceRunLists;
DataFileSettings g_DataFileSettings;
uint64_t g_EventPhaseCounter = 0;
InstanceServices g_InstanceServices;

namespace {

CHash<CObjectDef>& ObjectTable()
{
    static CHash<CObjectDef> table(64);
    return table;
}

std::vector<CSprite*>& SpriteTable()
{
    static std::vector<CSprite*> table;
    return table;
}

void Erase(std::vector<CInstance*>* list, CInstance* instance)
{
    list->erase(std::remove(list->begin(), list->end(), instance), list->end());
}

// Calls f for def and each ancestor. The walk is bounded by the table's size
// so that a parent cycle in bad data cannot loop forever.
template <typename F>
void ForEachAncestor(CObjectDef* def, F f)
{
    for (int32_t steps = ObjectTable().count; def && steps >= 0; --steps) {
        f(def);
        def = def->parentIndex >= 0 ? Object_GetDef(def->parentIndex) : nullptr;
    }
}

} // namespace

CObjectDef* Object_GetDef(int32_t index)
{
    return ObjectTable().Find(index);
}

bool Object_Exists(int32_t index)
{
    return Object_GetDef(index) != nullptr;
}

void Object_SetDef(int32_t index, CObjectDef* def)
{
    ObjectTable().Remove(index);
    if (def) ObjectTable().Insert(index, def);
}

void Object_AddInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    def->instances.push_back(instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { d->recursiveInstances.push_back(instance); });
}

void Object_RemoveInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    Erase(&def->instances, instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { Erase(&d->recursiveInstances, instance); });
}

CSprite* Sprite_Get(int32_t index)
{
    const std::vector<CSprite*>& table = SpriteTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

void Sprite_Set(int32_t index, CSprite* sprite)
{
    if (index < 0) return;
    std::vector<CSprite*>& table = SpriteTable();
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1, nullptr);
    table[size_t(index)] = sprite;
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonData* data) : data(data) {}

void CSkeletonInstance::Copy(const CSkeletonInstance* source)
{
    data = source->data;
    frame = source->frame;
}

int32_t CSkeletonInstance::GetDurationFrames(int32_t) const
{
    return data ? data->durationFrames : 0;
}

float Float_PositiveMod(float value, float count)
{
    float r = std::fmod(value, count);
    if (r < 0.0f) r += count;
    // A tiny negative remainder plus count can round up to count itself.
    return r < count ? r : 0.0f;
}

int32_t Collision_Enqueue(CInstance* instance)
{
    return g_InstanceServices.collisionEnqueue ? g_InstanceServices.collisionEnqueue(instance) : 0;
}

void Collision_Remove(CInstance* instance)
{
    if (g_InstanceServices.collisionRemove) g_InstanceServices.collisionRemove(instance);
}

void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous)
{
    if (g_InstanceServices.collisionUpdate) g_InstanceServices.collisionUpdate(instance, previous);
}

int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance)
{
    auto it = std::find(list->begin(), list->end(), instance);
    if (it != list->end()) return int32_t(it - list->begin());
    list->push_back(instance);
    return int32_t(list->size()) - 1;
}

void Instance_RemoveFromRunLists(CInstance* instance)
{
    InstanceRunLists& lists = g_InstanceRunLists;
    Erase(&lists.activationChanged, instance);
    Erase(&lists.depthChanged, instance);
    Erase(&lists.objectChanged, instance);
}
