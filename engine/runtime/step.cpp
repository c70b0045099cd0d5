#include "engine/runtime/step.h"

#include "engine/core/engine_services.h"
#include "engine/core/timing.h"
#include "engine/graphics/options.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"
#include "engine/run/start.h"

StepHooks g_StepHooks;
FrameDiagnosticsHooks g_FrameDiagnostics;
StepState g_StepState;

namespace {

constexpr uint32_t kBarGarbageCollector = 0xFFFF0000;
constexpr uint32_t kBarInput = 0xFF00FF00;
constexpr uint32_t kBarUpdate = 0xFF0000FF;
constexpr uint32_t kBarDraw = 0xFF00FFFF;
constexpr uint32_t kBarScroll = 0xFF008080;

// A debug overlay bar, closed on every way out of its scope.
class DebugBar {
public:
    DebugBar(const char* name, uint32_t colour)
    {
        if (g_FrameDiagnostics.debugBarBegin) g_FrameDiagnostics.debugBarBegin(name, colour);
    }
    ~DebugBar()
    {
        if (g_FrameDiagnostics.debugBarEnd) g_FrameDiagnostics.debugBarEnd();
    }
    DebugBar(const DebugBar&) = delete;
    DebugBar& operator=(const DebugBar&) = delete;
};

void Call(void (*hook)())
{
    if (hook) hook();
}

void Apply()
{
    Call(g_StepHooks.applyDeferred);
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
    if (g_StepHooks.sequenceStepEvent) g_StepHooks.sequenceStepEvent(subtype);
    if (g_StepHooks.handleStep) g_StepHooks.handleStep(subtype);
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
    CInstance* next = nullptr;
    for (CInstance* instance = g_RunRoom->activeInstances.head; instance; instance = next) {
        next = instance->roomNext;
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        if (PathTimelineState* block = instance->pathTimeline) {
            block->pathPositionPrevious = block->pathPosition;
            if (block->pathIndex >= 0) notes.anyOnPath = true;
        }
        if (instance->instanceFlags & INSTFLAG_TIMELINE_RUNNING) notes.anyTimeline = true;
        if (g_StepHooks.animationAdvance) g_StepHooks.animationAdvance(instance);
    }
    return notes;
}

// Phases 6 to 22, inside the "Update" bar; false when a pending room code
// ended the step.
bool RunUpdatePhases()
{
    const StepHooks& h = g_StepHooks;
    DebugBar bar("Update", kBarUpdate);
    const WalkNotes notes = SavePreviousPositions();
    Call(h.updateLayerAnimations);

    StepEvent(STEP_SUBTYPE_BEGIN);
    if (ApplyAndStop()) return false;

    Call(h.networkMessages);
    Call(h.storeCallbacks);
    if (ApplyAndStop()) return false;

    if (notes.anyTimeline) Call(h.handleTimeline);
    if (ApplyAndStop()) return false;

    Call(h.handleAlarm);
    if (ApplyAndStop()) return false;
    Call(h.keyboardEvents);
    if (ApplyAndStop()) return false;
    Call(h.joystickEvents);
    if (ApplyAndStop()) return false;
    Call(h.mouseEvents);
    if (ApplyAndStop()) return false;

    Call(h.sequencesAdvance);
    StepEvent(STEP_SUBTYPE_NORMAL);
    if (ApplyAndStop()) return false;

    Call(h.dispatchSequenceMessages);
    bool physicsWorld = g_RunRoom && g_RunRoom->physicsWorld;
    if (h.motion) physicsWorld = h.motion(notes.anyOnPath);
    if (ApplyAndStop()) return false;

    Call(h.handleOther);
    if (ApplyAndStop()) return false;
    Call(h.handleAsyncEvents);
    if (ApplyAndStop()) return false;
    if (!physicsWorld) Call(h.handleCollision);
    if (ApplyAndStop()) return false;

    StepEvent(STEP_SUBTYPE_END);
    if (ApplyAndStop()) return false;

    Call(h.particlesUpdate);
    return true;
}

} // namespace

void Run_Step()
{
    const StepHooks& h = g_StepHooks;
    const int64_t now = Timing_Time();
    g_StepState.deltaTime = now - g_StepState.stepTime;
    g_StepState.stepTime = now;

    { DebugBar bar("Garbage Collector", kBarGarbageCollector); }
    Call(h.applyRenderStates);
    Call(h.processPendingSaveLoad);
    {
        DebugBar bar("Input", kBarInput);
        Call(h.inputUpdate);
    }
    if (g_GameOptions.freezeOnLostFocus && h.windowActive && !h.windowActive()) return;

    if (!RunUpdatePhases()) return;

    {
        DebugBar bar("Draw", kBarDraw);
        Call(h.deleteMarkedInstances);
        if (g_RunState.drawingEnabled) {
            Call(h.draw);
            Apply();
        }
    }
    {
        DebugBar bar("Scroll", kBarScroll);
        Call(h.scrollBackgrounds);
        Apply();
        ++g_RunState.stepCount;
    }
    {
        DebugBar bar("Garbage Collector", kBarGarbageCollector);
        Call(h.garbageCollect);
    }
}
