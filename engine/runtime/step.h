// One game step (Run_Step) in its fixed phase order. After each event phase
// the deferred instance changes are applied, and a pending room code ends
// the step there (no later phase, no draw). The work of each phase belongs
// to other subsystems, reached through g_StepHooks that they install; an
// unset hook is a phase that does nothing. The step owns only the step clock
// (delta_time) and the walk saving previous positions. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// Event subtypes of the Step event (3, subtype).
constexpr int32_t STEP_SUBTYPE_NORMAL = 0;
constexpr int32_t STEP_SUBTYPE_BEGIN = 1;
constexpr int32_t STEP_SUBTYPE_END = 2;

struct StepHooks {
    // 2: the graphics state manager marks and applies every render and
    // sampler state again.
    void (*applyRenderStates)() = nullptr;
    // 3: a queued game load.
    void (*processPendingSaveLoad)() = nullptr;
    // 4: this step's keys, buttons, gamepads, virtual buttons, recording or
    // playback, and the platform pause notice.
    void (*inputUpdate)() = nullptr;
    // 5: whether the game window is the active window. Unset: active.
    bool (*windowActive)() = nullptr;
    // 7: one instance's animation advance, after its previous position.
    void (*animationAdvance)(CInstance* instance) = nullptr;
    // 8
    void (*updateLayerAnimations)() = nullptr;
    // The sequences' event of the Step kind (begin 1, normal 0, end 2),
    // run before the instances' event of that kind.
    void (*sequenceStepEvent)(int32_t subtype) = nullptr;
    void (*sequencesAdvance)() = nullptr;         // 16, before the step event
    void (*dispatchSequenceMessages)() = nullptr; // 17, before motion
    // Step events (3, subtype) over the per-event object list.
    void (*handleStep)(int32_t subtype) = nullptr;
    void (*networkMessages)() = nullptr;
    void (*storeCallbacks)() = nullptr;
    void (*handleTimeline)() = nullptr; // only when some instance runs a timeline
    void (*handleAlarm)() = nullptr;
    void (*keyboardEvents)() = nullptr;
    void (*joystickEvents)() = nullptr;
    void (*mouseEvents)() = nullptr; // mouse and gesture events
    // Motion; anyOnPath tells whether some instance holds a path. Answers
    // whether the room has a physics world. Unset: no motion, and the
    // physics world is read from the running room.
    bool (*motion)(bool anyOnPath) = nullptr;
    void (*handleOther)() = nullptr;
    void (*handleAsyncEvents)() = nullptr;
    void (*handleCollision)() = nullptr; // only without a physics world
    void (*particlesUpdate)() = nullptr;
    void (*deleteMarkedInstances)() = nullptr;
    void (*draw)() = nullptr; // only while drawing is enabled
    void (*scrollBackgrounds)() = nullptr;
    void (*garbageCollect)() = nullptr; // one collection step (GC_Collect(-1))
    // Run_ApplyDeferred: the deferred activation, object, depth and
    // particle-depth changes.
    void (*applyDeferred)() = nullptr;
};
extern StepHooks g_StepHooks;

// The debug overlay's bars and the profiler's sections around the frame's
// parts; unset: nothing is measured. Shared by the frame loop and the step.
struct FrameDiagnosticsHooks {
    void (*debugBarBegin)(const char* name, uint32_t colour) = nullptr;
    void (*debugBarEnd)() = nullptr;
    void (*profilerFrameBegin)() = nullptr;
    void (*profilerFrameEnd)() = nullptr;
    void (*profilerPush)(int32_t kind, int32_t id) = nullptr;
    void (*profilerPop)() = nullptr;
    // Microseconds the profiler itself used in the last frame.
    int64_t (*profilerOwnTime)() = nullptr;
};
extern FrameDiagnosticsHooks g_FrameDiagnostics;

struct StepState {
    int64_t stepTime = 0;  // start of the previous step, microseconds
    int64_t deltaTime = 0; // delta_time: between the starts of the last two steps
};
extern StepState g_StepState;

// One step; called only by Run_Frame.
void Run_Step();
