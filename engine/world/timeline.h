// Timelines: a CTimeLine is its moments in ascending step order (at most
// one per step), each naming what runs at that step: an event record (a
// CEvent the timeline owns) or a script index. The timeline table maps
// timeline indices to timelines and their names; timelines read from the
// TMLN chunk or added at run time are owned by the table (names of loaded
// ones point into the data file, run-time names are owned copies); a test
// or caller may also put a timeline it keeps alive in a slot (TimeLine_Set).
// Every lookup by a bad index answers null, false, 0 or "<undefined>". The
// step advances instances' timelines through it and the event dispatch runs
// their moments. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CEvent;
class ChunkReader;

// A moment's entry: a CEvent pointer (bit 0 clear), or a script index s
// stored as s * 2 + 1; 0 holds nothing. Pointer-sized, so a pointer is never
// cut down.
using TimelineEntry = uintptr_t;
constexpr TimelineEntry TimeLine_ScriptEntry(int32_t script)
{
    return (TimelineEntry(uint32_t(script)) << 1) | 1u;
}
constexpr bool TimelineEntry_IsScript(TimelineEntry entry)
{
    return (entry & 1u) != 0;
}

// A moment: its step and its entry.
struct TimelineMoment {
    int32_t time;
    TimelineEntry entry;
};

class CTimeLine {
public:
    CTimeLine() = default;
    // Deletes the event records it holds.
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    std::vector<TimelineMoment> moments; // ascending time

    // Reads a timeline record at the reader (name already read): M, then M
    // {step, event record offset}; the moments are taken in file order. A
    // bad count, offset or code index faults the reader.
    void LoadFromChunk(ChunkReader& record);
    int32_t GetCount() const { return int32_t(moments.size()); }
    // 0 out of range.
    int32_t GetTime(int32_t n) const;
    TimelineEntry GetEvent(int32_t n) const;
    // The moment at exactly step, -1 when none.
    int32_t FindMoment(int32_t step) const;
    // Index of the first moment whose time is at least position (the count
    // past the last, 0 with no moments).
    int32_t FindNext(float position) const;
    // Index of the last moment whose time is at most position (-1 none).
    int32_t FindPrev(float position) const;
    // A moment of the script at step, in order; nothing when one exists.
    void InsertMoment(int32_t step, int32_t script);
    // The existing moment at step runs the script (an event record it held
    // is deleted); nothing without one.
    void SetMomentScript(int32_t step, int32_t script);
    // Removes the moment at exactly step (deleting its event record).
    void ClearMoment(int32_t step);
    // Drops every moment.
    void Clear();
};

// ---- The table --------------------------------------------------------------

// Frees the table and names and makes empty ones.
void TimeLine_Init();
// The TMLN chunk: N, then N record offsets (0: empty slot); each record is
// {name offset, M, M moments}. Counts and offsets are bounded by the
// reader; a bad one faults the chunk (the file is refused).
void TimeLine_LoadChunk(ChunkReader& chunk);
// A new empty timeline at index count, named "__newtimeline<index>".
int32_t TimeLine_Add();
// Deletes a loaded timeline; later slots move down one, the last becomes
// empty and the slot count stays. False when the index is not loaded.
bool TimeLine_Delete(int32_t index);
// Null for a negative or unknown index or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_Exists(int32_t index);
int32_t TimeLine_Count();
int32_t TimeLine_CountExisting();
// "<undefined>" when the index is not loaded.
const char* TimeLine_GetTableName(int32_t index);
// The first loaded slot with exactly that name, -1 when none.
int32_t TimeLine_FindByName(const char* name);
// Puts timeline (not owned) under index; null empties the slot.
void TimeLine_Set(int32_t index, CTimeLine* timeline);
// Moment of timeline: its time and entry; false when the timeline or the
// moment does not exist.
bool TimeLine_FindMoment(int32_t timeline, int32_t moment, int32_t* time, TimelineEntry* entry);
// The start-up preparation of the loaded timelines' moments: their event
// records were bound to their code when read, so it always succeeds.
bool TimeLine_Prepare();
// Both arrays freed (game end and shutdown).
void TimeLine_Free();
// Registers the TMLN reader and the table's reset with the loader.
void TimeLine_Install();
