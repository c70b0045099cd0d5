#include "engine/sequence/sequence_table.h"

#include <algorithm>
#include <cstring>

#include "engine/object/gc_object_container.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_playback.h"

CSequenceManager g_SequenceManager;

namespace {

template <typename T>
void Drop(T* object)
{
    if (Sequence_CollectorInUse()) {
        GC_RemoveRoot(object);
    } else {
        delete object;
    }
}

// A new object in the first free slot (the table doubling from 1 when
// full); its slot number, -1 (object deleted) when none is free.
template <typename T>
int32_t Place(std::vector<T*>& table, int32_t& count, T* object)
{
    if (count == int32_t(table.size())) table.resize(table.empty() ? 1 : table.size() * 2);
    const auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end()) {
        delete object;
        return -1;
    }
    *free = object;
    ++count;
    if (Sequence_CollectorInUse()) GC_AddRoot(object);
    return int32_t(free - table.begin());
}

template <typename T>
bool Remove(std::vector<T*>& table, int32_t& count, T* object)
{
    const auto at = std::find(table.begin(), table.end(), object);
    if (!object || at == table.end()) return false;
    *at = nullptr;
    --count;
    return true;
}

} // namespace

CSequence* CSequenceManager::CreateSequence()
{
    auto* sequence = new CSequence();
    const int32_t slot = Place(sequences, sequenceCount, sequence);
    if (slot < 0) return nullptr;
    sequence->index = slot;
    return sequence;
}

CSequenceInstance* CSequenceManager::CreateInstance()
{
    auto* instance = new CSequenceInstance();
    const int32_t slot = Place(instances, instanceCount, instance);
    if (slot < 0) return nullptr;
    instance->id = slot;
    return instance;
}

CSequenceInstance* CSequenceManager::GetInstance(int32_t id) const
{
    return id >= 0 && size_t(id) < instances.size() ? instances[size_t(id)] : nullptr;
}

void CSequenceManager::DestroyInstance(CSequenceInstance* instance)
{
    if (!instance || GetInstance(instance->id) != instance) return;
    SequenceInstance_ReleaseTrackInstances(instance);
    SequenceInstance_ReleaseAudio(instance);
    // The releases run no script, but look the slot up again all the same.
    if (Remove(instances, instanceCount, instance)) Drop(instance);
}

CSequence* CSequenceManager::GetSequence(int32_t index) const
{
    return index >= 0 && size_t(index) < sequences.size() ? sequences[size_t(index)] : nullptr;
}

CSequence* CSequenceManager::FindSequence(const char* name) const
{
    if (!name) return nullptr;
    for (CSequence* sequence : sequences) {
        if (sequence && sequence->name && std::strcmp(sequence->name.Get(), name) == 0) return sequence;
    }
    return nullptr;
}

bool CSequenceManager::HasSequence(const CSequence* sequence) const
{
    return sequence && std::find(sequences.begin(), sequences.end(), sequence) != sequences.end();
}

void CSequenceManager::DestroySequence(CSequence* sequence)
{
    if (Remove(sequences, sequenceCount, sequence)) Drop(sequence);
}

void CSequenceManager::FreeAll()
{
    std::vector<CSequence*> dropped = std::move(sequences);
    sequences.clear();
    sequenceCount = 0;
    loadedCount = 0;
    for (CSequence* sequence : dropped) {
        if (sequence) Drop(sequence);
    }
    std::vector<CSequenceInstance*> instancesDropped = std::move(instances);
    instances.clear();
    instanceCount = 0;
    for (CSequenceInstance* instance : instancesDropped) {
        if (instance) Drop(instance);
    }
}

bool Sequence_Exists(int32_t index)
{
    return g_SequenceManager.GetSequence(index) != nullptr;
}

const char* Sequence_GetName(int32_t index)
{
    const CSequence* sequence = g_SequenceManager.GetSequence(index);
    return sequence ? sequence->name.Get() : nullptr;
}

int32_t Sequence_FindIndex(const char* name)
{
    const CSequence* sequence = g_SequenceManager.FindSequence(name);
    return sequence ? sequence->index : -1;
}
