#include "engine/world/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/world/object_def.h"

namespace {

// One table slot: the timeline (owned unless a caller put it there) and its
// name (a copy for run-time timelines, else a text in the data file).
struct TimelineSlot {
    CTimeLine* timeline = nullptr;
    bool owned = false;
    const char* fileName = nullptr;
    std::string ownName;
    bool ownsName = false;

    const char* Name() const { return ownsName ? ownName.c_str() : fileName; }
    void Release()
    {
        if (owned) delete timeline;
        *this = TimelineSlot{};
    }
};

std::vector<TimelineSlot>& Table()
{
    static std::vector<TimelineSlot> table;
    return table;
}

bool Loaded(int32_t index)
{
    return index >= 0 && size_t(index) < Table().size() && Table()[size_t(index)].timeline;
}

void DeleteEntry(TimelineEntry entry)
{
    if (entry != 0 && !TimelineEntry_IsScript(entry)) delete reinterpret_cast<CEvent*>(entry);
}

} // namespace

CTimeLine::~CTimeLine()
{
    Clear();
}

void CTimeLine::LoadFromChunk(ChunkReader& record)
{
    Clear();
    const uint32_t count = record.ReadU32();
    if (!record.CheckCount(count, 8)) return;
    moments.reserve(count);
    for (uint32_t i = 0; i < count && !record.Failed(); ++i) {
        const int32_t step = record.ReadI32();
        ChunkReader eventRecord = record.At(record.ReadU32());
        eventRecord.ReadI32(); // the word before the action list
        auto event = std::make_unique<CEvent>();
        if (!event->Load(eventRecord)) return;
        moments.push_back({step, reinterpret_cast<TimelineEntry>(event.release())});
    }
}

int32_t CTimeLine::GetTime(int32_t n) const
{
    return n >= 0 && n < GetCount() ? moments[size_t(n)].time : 0;
}

TimelineEntry CTimeLine::GetEvent(int32_t n) const
{
    return n >= 0 && n < GetCount() ? moments[size_t(n)].entry : 0;
}

int32_t CTimeLine::FindMoment(int32_t step) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (moments[size_t(i)].time == step) return i;
    }
    return -1;
}

int32_t CTimeLine::FindNext(float position) const
{
    const auto it = std::find_if(moments.begin(), moments.end(),
                                 [&](const TimelineMoment& m) { return position <= float(m.time); });
    return int32_t(it - moments.begin());
}

int32_t CTimeLine::FindPrev(float position) const
{
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        if (float(moments[size_t(i)].time) <= position) return i;
    }
    return -1;
}

void CTimeLine::InsertMoment(int32_t step, int32_t script)
{
    size_t at = 0;
    if (!moments.empty() && step >= moments.front().time) {
        // From the last moment down to the first at or below the step.
        size_t below = moments.size() - 1;
        while (moments[below].time > step) --below;
        if (moments[below].time == step) return;
        at = below + 1;
    }
    moments.insert(moments.begin() + std::ptrdiff_t(at), {step, TimeLine_ScriptEntry(script)});
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script)
{
    const int32_t n = FindMoment(step);
    if (n < 0) return;
    // A record from the data file is the timeline's: deleted here.
    DeleteEntry(moments[size_t(n)].entry);
    moments[size_t(n)].entry = TimeLine_ScriptEntry(script);
}

void CTimeLine::ClearMoment(int32_t step)
{
    const int32_t n = FindMoment(step);
    if (n < 0) return;
    DeleteEntry(moments[size_t(n)].entry);
    moments.erase(moments.begin() + n);
}

void CTimeLine::Clear()
{
    for (const TimelineMoment& moment : moments) DeleteEntry(moment.entry);
    moments.clear();
}

// ---- The table ----------------------------------------------------------------

void TimeLine_Init()
{
    TimeLine_Free();
}

void TimeLine_LoadChunk(ChunkReader& chunk)
{
    TimeLine_Init();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    std::vector<TimelineSlot>& table = Table();
    table.resize(count);
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        TimelineSlot& slot = table[i];
        slot.fileName = record.ReadStringField();
        slot.timeline = new CTimeLine();
        slot.owned = true;
        slot.timeline->LoadFromChunk(record);
    }
}

int32_t TimeLine_Add()
{
    std::vector<TimelineSlot>& table = Table();
    const int32_t index = int32_t(table.size());
    TimelineSlot slot;
    slot.timeline = new CTimeLine();
    slot.owned = true;
    slot.ownsName = true;
    slot.ownName = "__newtimeline" + std::to_string(index);
    table.push_back(std::move(slot));
    return index;
}

bool TimeLine_Delete(int32_t index)
{
    if (!Loaded(index)) return false;
    std::vector<TimelineSlot>& table = Table();
    table[size_t(index)].Release();
    std::move(table.begin() + index + 1, table.end(), table.begin() + index);
    table.back() = TimelineSlot{};
    return true;
}

CTimeLine* TimeLine_Get(int32_t index)
{
    return Loaded(index) ? Table()[size_t(index)].timeline : nullptr;
}

bool TimeLine_Exists(int32_t index)
{
    return Loaded(index);
}

int32_t TimeLine_Count()
{
    return int32_t(Table().size());
}

int32_t TimeLine_CountExisting()
{
    return int32_t(std::count_if(Table().begin(), Table().end(), [](const TimelineSlot& s) { return s.timeline; }));
}

const char* TimeLine_GetTableName(int32_t index)
{
    if (!Loaded(index)) return "<undefined>";
    const char* name = Table()[size_t(index)].Name();
    return name ? name : "<undefined>";
}

int32_t TimeLine_FindByName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        const char* own = Loaded(i) ? Table()[size_t(i)].Name() : nullptr;
        if (own && std::strcmp(own, name) == 0) return i;
    }
    return -1;
}

void TimeLine_Set(int32_t index, CTimeLine* timeline)
{
    if (index < 0) return;
    std::vector<TimelineSlot>& table = Table();
    if (size_t(index) >= table.size()) {
        if (!timeline) return;
        table.resize(size_t(index) + 1);
    }
    TimelineSlot& slot = table[size_t(index)];
    if (slot.owned) slot.Release();
    slot.timeline = timeline;
    slot.owned = false;
}

bool TimeLine_FindMoment(int32_t timeline, int32_t moment, int32_t* time, TimelineEntry* entry)
{
    const CTimeLine* t = TimeLine_Get(timeline);
    if (!t || moment < 0 || moment >= t->GetCount()) return false;
    *time = t->GetTime(moment);
    *entry = t->GetEvent(moment);
    return true;
}

bool TimeLine_Prepare()
{
    // Event records are bound to their code entries when they are read
    // (CEvent::Load checks the index): nothing is left to prepare.
    return true;
}

void TimeLine_Free()
{
    std::vector<TimelineSlot>& table = Table();
    for (TimelineSlot& slot : table) slot.Release();
    table.clear();
    table.shrink_to_fit();
}

void TimeLine_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, TimeLine_Free);
    Chunk_RegisterHandler("TMLN", ChunkPass::Process, TimeLine_LoadChunk);
}
