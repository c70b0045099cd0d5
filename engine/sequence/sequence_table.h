// The sequence table: every sequence resource, read from the SEQN chunk or
// made at run time, in a slot that is its index; and the instance table of
// the playing sequence instances, the same way (an instance's id is its
// slot). Empty slots are null, slots are reused and the tables never shrink.
// While the collector is in use the tables root their objects; otherwise
// they delete what they drop. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CSequence;
class CSequenceInstance;

class CSequenceManager {
public:
    // A new empty sequence in the first free slot; the table doubles (from
    // 1) when full. Null only when no slot can be found.
    CSequence* CreateSequence();
    CSequence* GetSequence(int32_t index) const; // null outside the table or for an empty slot
    CSequence* FindSequence(const char* name) const; // first equal name, byte for byte
    bool HasSequence(const CSequence* sequence) const;
    // Empties the sequence's slot, then deletes it (collector off) or
    // un-roots it.
    void DestroySequence(CSequence* sequence);
    // The same on the instance table. DestroyInstance first lets go of the
    // instance's game instances and sounds (SequenceInstance_Release*).
    CSequenceInstance* CreateInstance();
    CSequenceInstance* GetInstance(int32_t id) const;
    void DestroyInstance(CSequenceInstance* instance);
    // Every sequence and instance dropped as the Destroy calls do (without
    // the releases); both tables emptied.
    void FreeAll();

    int32_t SequenceCount() const { return sequenceCount; }
    int32_t SequenceCapacity() const { return int32_t(sequences.size()); }

    std::vector<CSequence*> sequences;
    int32_t sequenceCount = 0;
    int32_t loadedCount = 0; // sequences the SEQN chunk held
    std::vector<CSequenceInstance*> instances;
    int32_t instanceCount = 0;
};

extern CSequenceManager g_SequenceManager;

// The asset lookups of the resource built-ins.
bool Sequence_Exists(int32_t index);
const char* Sequence_GetName(int32_t index); // null for an empty slot or out of range
int32_t Sequence_FindIndex(const char* name); // -1 when none
