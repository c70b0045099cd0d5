// Timelines: a CTimeLine is its moments in ascending time, each naming what
// runs at that step (an event or a script). The timeline table maps
// timeline indices to timelines it does not own: the data loader or a test
// fills it and keeps the timelines alive until their slots are emptied. The
// step advances instances' timelines through it and the event dispatch runs
// their moments. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// A moment: its step and its entry (a CEvent pointer, or a script index
// shifted left by one with bit 0 set; 0 holds nothing).
struct TimelineMoment {
    int32_t time;
    uintptr_t entry;
};

class CTimeLine {
public:
    std::vector<TimelineMoment> moments; // ascending time

    int32_t GetCount() const { return int32_t(moments.size()); }
    // 0 out of range.
    int32_t GetTime(int32_t n) const;
    uintptr_t GetEvent(int32_t n) const;
    // Index of the first moment whose time is at least position (the count
    // past the last).
    int32_t FindNext(float position) const;
    // Index of the last moment whose time is at most position (-1 none).
    int32_t FindPrev(float position) const;

    // Index of the moment at exactly step; -1 when none.
    int32_t FindMoment(int32_t step) const;
    // A new moment running script (a function id) at step, in step order.
    void InsertMoment(int32_t step, int32_t script);
    void SetMomentScript(int32_t moment, int32_t script);
    // Removes the moment at step, if any; Clear removes every moment.
    void ClearMoment(int32_t step);
    void Clear() { moments.clear(); }
};

// The entry of a moment that runs script (a function id).
constexpr uintptr_t TimeLine_ScriptEntry(int32_t script)
{
    return (uintptr_t(uint32_t(script)) << 1) | 1;
}

// Null for a negative or unknown index or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
// The timeline of that name; -1 when none. Timeline names are not kept
// yet: it reports once and finds none.
int32_t TimeLine_FindByName(const char* name);
// Slots that hold a timeline (the resource report).
int32_t TimeLine_CountExisting();
// Run-time timelines ("__newtimeline%d") and their deletion are not built
// yet: each reports once; Add gives -1 and Delete false.
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);
// Slots in the table (the highest index set + 1).
int32_t TimeLine_Count();
// Whether the slot of index holds a timeline.
bool TimeLine_Exists(int32_t index);
// Puts timeline (not owned) under index; null empties the slot.
void TimeLine_Set(int32_t index, CTimeLine* timeline);
// Moment of timeline: its time and entry; false when the timeline or the
// moment does not exist.
bool TimeLine_FindMoment(int32_t timeline, int32_t moment, int32_t* time, uintptr_t* entry);
// The prepare step: every timeline's actions compiled. Compiling them is not
// built yet (moments hold compiled entries already): it reports that once
// and succeeds.
bool TimeLine_Prepare();
