#include "engine/sequence/sequence_table.h"

#include <algorithm>
#include <cstring>

#include "engine/object/gc_object_container.h"
#include "engine/sequence/sequence.h"

CSequenceManager g_SequenceManager;

namespace {

void Drop(CSequence* sequence)
{
    if (Sequence_CollectorInUse()) {
        GC_RemoveRoot(sequence);
    } else {
        delete sequence;
    }
}

} // namespace

CSequence* CSequenceManager::CreateSequence()
{
    if (sequenceCount == int32_t(sequences.size())) sequences.resize(sequences.empty() ? 1 : sequences.size() * 2);
    auto* sequence = new CSequence();
    const auto free = std::find(sequences.begin(), sequences.end(), nullptr);
    if (free == sequences.end()) {
        delete sequence;
        return nullptr;
    }
    *free = sequence;
    sequence->index = int32_t(free - sequences.begin());
    ++sequenceCount;
    if (Sequence_CollectorInUse()) GC_AddRoot(sequence);
    return sequence;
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
    const auto at = std::find(sequences.begin(), sequences.end(), sequence);
    if (!sequence || at == sequences.end()) return;
    *at = nullptr;
    --sequenceCount;
    Drop(sequence);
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
