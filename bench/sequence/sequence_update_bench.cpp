// The sequence step update (Sequence_UpdateRoom) over N sequence elements,
// each playing a looping sequence whose graphic track has position,
// rotation, scale and colour tracks keyed twice (so every step
// interpolates), against N instances moved and painted by a compiled Step
// event (Perform_Event) doing the same amount of work by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"

namespace {

constexpr int32_t kSprite = 0;

// A real track of subType with keys at 0 and 30 (values per channel).
void AddParameter(CSequenceBaseTrack* owner, int32_t subType, std::vector<float> from, std::vector<float> to)
{
    auto* track = subType == 10 ? static_cast<CSequenceBaseTrack*>(new CSequenceColorTrack())
                                : static_cast<CSequenceBaseTrack*>(new CSequenceRealTrack());
    track->subType = subType;
    for (int k = 0; k < 2; ++k) {
        const std::vector<float>& values = k == 0 ? from : to;
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        for (size_t c = 0; c < values.size(); ++c) {
            CTrackKeyBase* key;
            if (subType == 10) {
                auto* colour = new CColorTrackKey();
                colour->colour = k == 0 ? 0xFFFFFFFFu : 0x80FF8040u;
                key = colour;
            } else {
                auto* real = new CRealTrackKey();
                real->value = values[c];
                key = real;
            }
            key->channel = int32_t(c);
            map->Insert(int32_t(c), key);
        }
        track->GetKeyframeStore()->AddKeyframe(float(30 * k), 30, false, false, map);
    }
    owner->AddSubTrackAtHead(track);
}

class SequenceWorld {
public:
    explicit SequenceWorld(int32_t count)
    {
        m_hooks = g_EngineHooks;
        g_EngineHooks.sequence.evaluateGraphicTrack = Sequence_EvaluateGraphicTrack;
        g_EngineHooks.sequence.releaseTrackInstances = SequenceInstance_ReleaseTrackInstancesNow;
        GameClock_SetFPS(60.0);
        m_sprite.width = m_sprite.height = 16;
        m_sprite.frameCount = 1;
        Sprite_Set(kSprite, &m_sprite);
        Layer_InitPools();

        m_sequence = g_SequenceManager.CreateSequence();
        m_sequence->length = 60;
        m_sequence->loopmode = SEQUENCE_LOOP_REPEAT;
        m_sequence->playbackSpeed = 1;
        m_sequence->playbackSpeedType = 1;
        auto* graphic = new CSequenceGraphicTrack();
        auto* key = new CGraphicTrackKey();
        key->channel = 0;
        key->spriteIndex = kSprite;
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        map->Insert(0, key);
        graphic->keyframes->AddKeyframe(0, 60, false, false, map);
        AddParameter(graphic, 14, {0, 0}, {100, 50});
        AddParameter(graphic, 8, {0}, {360});
        AddParameter(graphic, 15, {1, 1}, {2, 0.5f});
        AddParameter(graphic, 10, {0}, {0});
        m_sequence->AddTrackAtHead(graphic);

        CLayer* layer = Layer_New(&m_room, 0, "seq");
        for (int32_t i = 0; i < count; ++i) {
            CLayerSequenceElement* element = Layer_NewSequenceElement();
            element->sequenceIndex = m_sequence->index;
            element->x = float(i % 64) * 16.0f;
            element->y = float(i / 64) * 16.0f;
            element->headPosition = float(i % 60);
            Layer_AddElement(&m_room, layer, element, true);
        }
    }

    ~SequenceWorld()
    {
        Room_FreeLayers(&m_room);
        g_SequenceManager.DestroySequence(m_sequence);
        Sprite_Set(kSprite, nullptr);
        g_EngineHooks = m_hooks;
    }

    CRoom m_room;

private:
    CSprite m_sprite;
    CSequence* m_sequence = nullptr;
    EngineHooks m_hooks;
};

void BM_SequenceUpdateAll(benchmark::State& state)
{
    SequenceWorld world(int32_t(state.range(0)));
    for (auto _ : state) Sequence_UpdateRoom(&world.m_room);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceUpdateAll)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The hand-written equivalent: position, angle, scales and blend from the
// same two keys, interpolated at the instance's own head.
DKL_FUNCTION(MoveByHand)
{
    CInstance* i = static_cast<CInstance*>(self);
    float t = i->imageIndex + 1.0f;
    if (t >= 60.0f) t -= 60.0f;
    i->imageIndex = t;
    const float f = t < 30.0f ? t / 30.0f : 1.0f;
    i->SetPosition(i->xstart + 100.0f * f, i->ystart + 50.0f * f);
    i->SetImageAngle(360.0f * f);
    i->SetImageXScale(1.0f + f);
    i->SetImageYScale(1.0f - 0.5f * f);
    const auto channel = [&](uint32_t a, uint32_t b) { return uint32_t(float(a) + (float(b) - float(a)) * f); };
    i->imageBlend = channel(255, 0x40) | (channel(255, 0x80) << 8) | (channel(255, 0xFF) << 16);
    i->imageAlpha = 1.0f - 0.5f * f;
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Bench_MoveByHand", MoveByHand, nullptr}};

void BM_InstancesMovedByStepEvent(benchmark::State& state)
{
    const CompiledCodeInfo* savedInfo = CompiledCode_GetInfo();
    CompiledCodeInfo info;
    info.functionCount = 1;
    info.table = kRows;
    CompiledCode_SetInfo(&info);
    CObjectDef def;
    def.Reset(0);
    CEvent* step = Event_Create(0);
    step->code = new CCode(0, false);
    def.events.Insert(Event_Key(EVENT_STEP, 0), step);
    Object_SetDef(0, &def);
    Object_BuildEventLists();
    CRoom room;
    CRoom* savedRoom = g_RunRoom;
    g_RunRoom = &room;
    for (int32_t i = 0; i < state.range(0); ++i) {
        room.CreateInstanceAtDepth(float(i % 64) * 16.0f, float(i / 64) * 16.0f, 0, 0);
    }
    for (auto _ : state) Perform_Event(EVENT_STEP, 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    room.Reset();
    g_RunRoom = savedRoom;
    Object_SetDef(0, nullptr);
    Object_FreeEventLists();
    CompiledCode_SetInfo(savedInfo);
}
BENCHMARK(BM_InstancesMovedByStepEvent)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
