// One whole game step (Run_Step) over 2,000 moving 16 x 16 instances in a
// 1024 x 1024 room: every phase of the step, among them the animation
// advance, the event phases, the motion phase moving every instance by its
// speed, and in each instance's Step event a place_meeting query against the
// collision tree (as the event's code would ask before turning at the
// room's edge), then the collision-event phase. A second form leaves the
// queries out.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/world/instance.h"
#include "engine/runtime/step.h"
#include "engine/runtime/collision_events.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/collision_queries.h"
#include "engine/world/collision_tree.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"

namespace {

constexpr int32_t kObject = 0;
constexpr int32_t kSprite = 0;
constexpr float kRoomSize = 1024.0f;

bool g_Query = true;
int64_t g_Meetings = 0;

// The Step event's code: the turn at the edges and the query.
DKL_FUNCTION(StepWithQuery)
{
    if (!g_Query) return result;
    CInstance* i = static_cast<CInstance*>(self);
    const float nx = i->x + i->hspeed;
    const float ny = i->y + i->vspeed;
    if (nx < 0.0f || nx > kRoomSize - 16.0f) i->SetHSpeed(-i->hspeed);
    if (ny < 0.0f || ny > kRoomSize - 16.0f) i->SetVSpeed(-i->vspeed);
    g_Meetings += Command_PlaceMeeting(i, kObject, i->x + i->hspeed, i->y + i->vspeed) ? 1 : 0;
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Bench_Step", StepWithQuery, nullptr}};

class StepWorld {
public:
    explicit StepWorld(int32_t count)
    {
        m_savedInfo = CompiledCode_GetInfo();
        m_info.functionCount = 1;
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        m_sprite.width = m_sprite.height = 16;
        m_sprite.frameCount = 1;
        m_sprite.bboxRight = m_sprite.bboxBottom = 15;
        Sprite_Set(kSprite, &m_sprite);
        m_def.Reset(kObject);
        m_def.spriteIndex = kSprite;
        CEvent* step = Event_Create(kObject);
        step->code = new CCode(0, false);
        m_def.events.Insert(Event_Key(EVENT_STEP, STEP_SUBTYPE_NORMAL), step);
        Object_SetDef(kObject, &m_def);
        Object_BuildEventLists();
        m_room.width = m_room.height = int32_t(kRoomSize);
        g_RunRoom = &m_room;
        Collision_RebuildTree(true);

        std::mt19937 random(42);
        std::uniform_real_distribution<float> position(0.0f, kRoomSize - 16.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance = m_room.CreateInstanceAtDepth(position(random), position(random), 0, kObject);
            instance->SetHSpeed(speed(random));
            instance->SetVSpeed(speed(random));
        }
    }

    ~StepWorld()
    {
        m_room.Reset();
        g_RunRoom = nullptr;
        Object_SetDef(kObject, nullptr);
        Object_FreeEventLists();
        Sprite_Set(kSprite, nullptr);
        Collision_Shutdown();
        CompiledCode_SetInfo(m_savedInfo);
    }

private:
    const CompiledCodeInfo* m_savedInfo = nullptr;
    CompiledCodeInfo m_info;
    CSprite m_sprite;
    CObjectDef m_def;
    CRoom m_room;
};

void RunSteps(benchmark::State& state, bool query)
{
    const int32_t count = int32_t(state.range(0));
    StepWorld world(count);
    g_Query = query;
    g_Meetings = 0;
    for (auto _ : state) Run_Step();
    state.SetItemsProcessed(state.iterations() * count);
    if (query) {
        state.counters["meetings/step"] =
            benchmark::Counter(double(g_Meetings) / double(state.iterations() ? state.iterations() : 1));
    }
}

void BM_StepMovingWithQueries(benchmark::State& state)
{
    RunSteps(state, true);
}
BENCHMARK(BM_StepMovingWithQueries)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_StepMovingOnly(benchmark::State& state)
{
    RunSteps(state, false);
}
BENCHMARK(BM_StepMovingOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
