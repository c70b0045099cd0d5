// The step's input event phases against its Step-event dispatch, over 1,000
// instances of one object that has mouse enter, mouse leave and left-button
// events and a Step event, scattered over a 1024 x 1024 room with a 16 x 16
// precise (circular mask) sprite. One iteration of the input form is
// IO_QueueKeyboardEvents plus IO_QueueMouseEvents with the left button held
// and the mouse moving (the input update that moves it is left out): two
// passes of precise point tests (enter/leave and the at-cursor left-button
// event) and the raises; the other form is
// Perform_Event of the Step event over the same instances. The event code
// does nothing.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/graphics/present.h"
#include "engine/input/input_latch.h"
#include "engine/run/engine_modules.h"
#include "engine/runtime/input_events.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kObject = 0;
constexpr int32_t kSprite = 0;
constexpr int32_t kSize = 16;
constexpr float kRoomSize = 1024.0f;

DKL_FUNCTION(Nothing)
{
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Bench_Nothing", Nothing, nullptr}};

class InputWorld {
public:
    explicit InputWorld(int32_t count)
    {
        m_savedInfo = CompiledCode_GetInfo();
        m_savedHooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        m_info.functionCount = 1;
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);

        m_mask.assign(size_t(kSize) * kSize, 0);
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                const int32_t dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
                m_mask[size_t(y) * kSize + x] = dx * dx + dy * dy <= kSize * kSize ? 1 : 0;
            }
        }
        m_sprite.width = m_sprite.height = kSize;
        m_sprite.frameCount = 1;
        m_sprite.bboxRight = m_sprite.bboxBottom = kSize - 1;
        m_sprite.collisionKind = SPRITE_COLLISION_PRECISE;
        m_sprite.mask = m_mask.data();
        Sprite_Set(kSprite, &m_sprite);

        m_def.Reset(kObject);
        m_def.spriteIndex = kSprite;
        for (const auto& [type, subtype] : {std::pair{EVENT_MOUSE, 10}, std::pair{EVENT_MOUSE, 11},
                                            std::pair{EVENT_MOUSE, 0}, std::pair{EVENT_STEP, 0}}) {
            CEvent* event = Event_Create(kObject);
            event->code = new CCode(0, false);
            m_def.events.Insert(Event_Key(type, subtype), event);
        }
        Object_SetDef(kObject, &m_def);
        Object_BuildEventLists();
        m_room.width = m_room.height = int32_t(kRoomSize);
        g_RunRoom = &m_room;

        std::mt19937 random(42);
        std::uniform_real_distribution<float> position(0.0f, kRoomSize - kSize);
        for (int32_t i = 0; i < count; ++i) m_room.CreateInstanceAtDepth(position(random), position(random), 0, kObject);

        m_visible = g_Pacing.windowVisible;
        g_Pacing.windowVisible = true;
        IO_Init();
        IO_UpdateFrame();
        IO_OnMouseDown(1, 0, 0);
    }

    ~InputWorld()
    {
        IO_Init();
        g_Pacing.windowVisible = m_visible;
        m_room.Reset();
        g_RunRoom = nullptr;
        Object_SetDef(kObject, nullptr);
        Object_FreeEventLists();
        Sprite_Set(kSprite, nullptr);
        CompiledCode_SetInfo(m_savedInfo);
        g_EngineHooks = m_savedHooks;
    }

private:
    const CompiledCodeInfo* m_savedInfo = nullptr;
    EngineHooks m_savedHooks;
    CompiledCodeInfo m_info;
    std::vector<uint8_t> m_mask;
    CSprite m_sprite;
    CObjectDef m_def;
    CRoom m_room;
    bool m_visible = false;
};

void BM_InputEventPhases(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    InputWorld world(count);
    int32_t step = 0;
    for (auto _ : state) {
        // The mouse walks the room's diagonal, entering and leaving shapes.
        // The input update that moves it is not part of the measure.
        state.PauseTiming();
        const int32_t at = (step++ * 7) % int32_t(kRoomSize);
        IO_OnMouseMove(at, at);
        IO_UpdateFrame();
        state.ResumeTiming();
        IO_QueueKeyboardEvents();
        IO_QueueMouseEvents();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InputEventPhases)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_StepEventDispatch(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    InputWorld world(count);
    for (auto _ : state) Perform_Event(EVENT_STEP, 0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepEventDispatch)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
