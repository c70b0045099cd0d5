#include "engine/assets/timeline.h"

#include <algorithm>

#include "engine/core/not_built.h"

namespace {

std::vector<CTimeLine*>& TimelineTable()
{
    static std::vector<CTimeLine*> table;
    return table;
}

} // namespace

int32_t CTimeLine::GetTime(int32_t n) const
{
    return n >= 0 && n < GetCount() ? moments[size_t(n)].time : 0;
}

uintptr_t CTimeLine::GetEvent(int32_t n) const
{
    return n >= 0 && n < GetCount() ? moments[size_t(n)].entry : 0;
}

int32_t CTimeLine::FindNext(float position) const
{
    const auto it = std::find_if(moments.begin(), moments.end(),
                                 [&](const TimelineMoment& m) { return float(m.time) >= position; });
    return int32_t(it - moments.begin());
}

int32_t CTimeLine::FindPrev(float position) const
{
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        if (float(moments[size_t(i)].time) <= position) return i;
    }
    return -1;
}

CTimeLine* TimeLine_Get(int32_t index)
{
    const std::vector<CTimeLine*>& table = TimelineTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

int32_t TimeLine_Count() { return int32_t(TimelineTable().size()); }

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

void TimeLine_Set(int32_t index, CTimeLine* timeline)
{
    if (index < 0) return;
    std::vector<CTimeLine*>& table = TimelineTable();
    if (size_t(index) >= table.size()) {
        if (!timeline) return;
        table.resize(size_t(index) + 1, nullptr);
    }
    table[size_t(index)] = timeline;
}

bool TimeLine_FindMoment(int32_t timeline, int32_t moment, int32_t* time, uintptr_t* entry)
{
    const CTimeLine* t = TimeLine_Get(timeline);
    if (!t || moment < 0 || moment >= t->GetCount()) return false;
    *time = t->GetTime(moment);
    *entry = t->GetEvent(moment);
    return true;
}

bool TimeLine_Prepare()
{
    NotBuilt_Report("timeline compilation", "TimeLine_Prepare");
    return true;
}
