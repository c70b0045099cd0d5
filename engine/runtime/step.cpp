#include "engine/runtime/step.h"

#include <string>

#include "engine/core/engine_services.h"
#include "engine/core/timing.h"
#include "engine/graphics/debug_overlay.h"
#include "engine/graphics/options.h"
#include "engine/graphics/render_state.h"
#include "engine/input/input_latch.h"
#include "engine/net/network.h"
#include "engine/object/gc_collector.h"
#include "engine/particles/particle_system.h"
#include "engine/runtime/collision_events.h"
#include "engine/runtime/game_save.h"
#include "engine/runtime/input_events.h"
#include "engine/runtime/motion.h"
#include "engine/runtime/room_switch.h"
#include "engine/runtime/step_phases.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/store/store.h"
#include "engine/world/instance.h"
#include "engine/world/layer_animation.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"
#include "engine/world/step_counter.h"

StepState g_StepState;

namespace {

constexpr uint32_t kBarGarbageCollector = 0xFFFF0000;
constexpr uint32_t kBarInput = 0xFF00FF00;
constexpr uint32_t kBarUpdate = 0xFF0000FF;
constexpr uint32_t kBarDraw = 0xFF00FFFF;
constexpr uint32_t kBarScroll = 0xFF008080;

#ifdef ENGINE_TESTING_HOOKS
StepTraceListener g_TraceListener = nullptr;
#endif

void Apply()
{
    Step_Trace("apply");
    Run_ApplyDeferred();
}

bool Pending()
{
    return g_RoomPending != ROOM_PENDING_NONE;
}

// Apply, then whether the step must end here.
bool ApplyAndStop()
{
    Apply();
    return Pending();
}

void StepEvent(int32_t subtype)
{
    static constexpr const char* kSequenceNames[] = {"sequenceStep0", "sequenceStep1", "sequenceStep2"};
    static constexpr const char* kStepNames[] = {"step0", "step1", "step2"};
    Step_Trace(kSequenceNames[subtype]);
    SequenceManager_BroadcastEvent(g_RunRoom, EVENT_STEP, subtype);
    Step_Trace(kStepNames[subtype]);
    HandleStep(subtype);
}

struct WalkNotes {
    bool anyTimeline = false;
    bool anyOnPath = false;
};

// Previous positions and the animation advance of every active instance.
WalkNotes SavePreviousPositions()
{
    WalkNotes notes;
    if (!g_RunRoom) return notes;
    InstanceList_Walk(&g_RunRoom->activeInstances, [&notes](CInstance* instance) {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        if (PathTimelineState* block = instance->pathTimeline) {
            block->pathPositionPrevious = block->pathPosition;
            if (block->pathIndex >= 0) notes.anyOnPath = true;
        }
        if (instance->instanceFlags & INSTFLAG_TIMELINE_RUNNING) notes.anyTimeline = true;
        Instance_AnimationStep(instance);
    });
    return notes;
}

// Phases 6 to 22, inside the "Update" bar; false when a pending room code
// ended the step.
bool RunUpdatePhases()
{
    FrameBar bar("Update", kBarUpdate);
    const WalkNotes notes = SavePreviousPositions();
    Step_Trace("layerAnimation");
    Layer_UpdateAnimations();

    StepEvent(STEP_SUBTYPE_BEGIN);
    if (ApplyAndStop()) return false;

    Step_Trace("network");
    Network_ProcessMessages();
    Step_Trace("store");
    Store_ProcessCallbacks();
    if (ApplyAndStop()) return false;

    if (notes.anyTimeline) {
        Step_Trace("timeline");
        HandleTimeline();
    }
    if (ApplyAndStop()) return false;

    Step_Trace("alarm");
    HandleAlarm();
    if (ApplyAndStop()) return false;
    Step_Trace("keyboard");
    IO_QueueKeyboardEvents();
    if (ApplyAndStop()) return false;
    Step_Trace("joystick");
    InputEvents_Joystick();
    if (ApplyAndStop()) return false;
    Step_Trace("mouse");
    IO_QueueMouseEvents();
    if (ApplyAndStop()) return false;

    Step_Trace("sequencesAdvance");
    Sequence_UpdateAll();
    StepEvent(STEP_SUBTYPE_NORMAL);
    if (ApplyAndStop()) return false;

    Step_Trace("sequenceMessages");
    Sequence_DispatchQueuedEvents();
    Step_Trace("motion");
    const bool physicsWorld = Instance_Motion(notes.anyOnPath);
    if (ApplyAndStop()) return false;

    Step_Trace("other");
    HandleOther();
    if (ApplyAndStop()) return false;
    Step_Trace("async");
    HandleAsyncEvents();
    if (ApplyAndStop()) return false;
    // A physics world raises its own contacts.
    if (!physicsWorld) {
        Step_Trace("collision");
        HandleCollision();
    }
    if (ApplyAndStop()) return false;

    StepEvent(STEP_SUBTYPE_END);
    if (ApplyAndStop()) return false;

    Step_Trace("particles");
    ParticleSystem_UpdateAll();
    return true;
}

void DeleteMarkedInstances()
{
    Step_Trace("deleteMarked");
    if (g_RunRoom) g_RunRoom->DeleteMarkedInstances();
}

void ScrollBackgrounds()
{
    Step_Trace("scroll");
    if (g_RunRoom) g_RunRoom->ScrollBackgrounds();
}

} // namespace

FrameBar::FrameBar(const char* name, uint32_t colour)
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_TraceListener) Step_Trace(std::string("[") + name);
#endif
    DebugOverlay_BeginBar(name, colour);
}

FrameBar::~FrameBar()
{
    DebugOverlay_EndBar();
    Step_Trace("]");
}

#ifdef ENGINE_TESTING_HOOKS
void Step_SetTraceListener(StepTraceListener listener)
{
    g_TraceListener = listener;
}

void Step_Trace(std::string_view phase)
{
    if (g_TraceListener) g_TraceListener(phase);
}
#endif

void Run_Step()
{
    const int64_t now = Timing_Time();
    g_StepState.deltaTime = now - g_StepState.stepTime;
    g_StepState.stepTime = now;

    { FrameBar bar("Garbage Collector", kBarGarbageCollector); }
    Step_Trace("renderStates");
    g_RenderStateManager.ForceApplyAll();
    Step_Trace("saveLoad");
    GameSave_ProcessPending();
    {
        FrameBar bar("Input", kBarInput);
        Step_Trace("input");
        IO_UpdateFrame();
    }
    if (g_GameOptions.freezeOnLostFocus && !IO_WindowHasFocus()) return;

    if (!RunUpdatePhases()) return;

    {
        FrameBar bar("Draw", kBarDraw);
        DeleteMarkedInstances();
        if (g_StepState.drawingEnabled) {
            Step_Trace("draw");
            Run_Draw();
            Apply();
        }
    }
    {
        FrameBar bar("Scroll", kBarScroll);
        ScrollBackgrounds();
        Apply();
        ++g_StepCount;
    }
    {
        FrameBar bar("Garbage Collector", kBarGarbageCollector);
        Step_Trace("gc");
        GC_Collect(-1);
    }
}
