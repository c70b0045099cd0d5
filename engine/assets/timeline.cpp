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

int32_t CTimeLine::FindMoment(int32_t step) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (moments[size_t(i)].time == step) return i;
    }
    return -1;
}

void CTimeLine::InsertMoment(int32_t step, int32_t script)
{
    const auto at = std::find_if(moments.begin(), moments.end(), [&](const TimelineMoment& m) { return m.time > step; });
    moments.insert(at, TimelineMoment{step, TimeLine_ScriptEntry(script)});
}

void CTimeLine::SetMomentScript(int32_t moment, int32_t script)
{
    if (moment >= 0 && moment < GetCount()) moments[size_t(moment)].entry = TimeLine_ScriptEntry(script);
}

void CTimeLine::ClearMoment(int32_t step)
{
    const int32_t moment = FindMoment(step);
    if (moment >= 0) moments.erase(moments.begin() + moment);
}

CTimeLine* TimeLine_Get(int32_t index)
{
    const std::vector<CTimeLine*>& table = TimelineTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

int32_t TimeLine_CountExisting()
{
    const std::vector<CTimeLine*>& table = TimelineTable();
    return int32_t(std::count_if(table.begin(), table.end(), [](const CTimeLine* t) { return t != nullptr; }));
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

int32_t TimeLine_FindByName(const char*)
{
    NotBuilt_Report("timeline resources", "TimeLine_FindByName");
    return -1;
}

int32_t TimeLine_Add()
{
    NotBuilt_Report("timeline resources", "TimeLine_Add");
    return -1;
}

bool TimeLine_Delete(int32_t)
{
    NotBuilt_Report("timeline resources", "TimeLine_Delete");
    return false;
}
