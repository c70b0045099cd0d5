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
};

// Null for a negative or unknown index or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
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
