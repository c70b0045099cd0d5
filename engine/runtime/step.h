// One game step (Run_Step) in its fixed phase order. After each event phase
// the deferred instance changes are applied, and a pending room code ends
// the step there (no later phase, no draw). Every phase is a direct call of
// the module that does its work (input, sequences, the event phases, motion,
// collision, particles, the draw pipeline, the collector); modules not built
// yet answer with their reporting bodies. The step owns only the step clock
// (delta_time), the drawing switch and the walk saving previous positions.
// Test builds can follow the phases as they run (Step_SetTraceListener).
// Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

// Event subtypes of the Step event (3, subtype).
constexpr int32_t STEP_SUBTYPE_NORMAL = 0;
constexpr int32_t STEP_SUBTYPE_BEGIN = 1;
constexpr int32_t STEP_SUBTYPE_END = 2;

struct StepState {
    int64_t stepTime = 0;  // start of the previous step, microseconds
    int64_t deltaTime = 0; // delta_time: between the starts of the last two steps
    // The draw phase runs; the frame loop presents only while it is set.
    bool drawingEnabled = true;
};
extern StepState g_StepState;

// One step; called only by Run_Frame.
void Run_Step();

#ifdef ENGINE_TESTING_HOOKS
// Test builds: the listener hears the name of every step phase (and of the
// frame loop's parts) as it starts, and "[<name>" and "]" around every debug
// overlay bar. Null: nothing is traced.
using StepTraceListener = void (*)(std::string_view phase);
void Step_SetTraceListener(StepTraceListener listener);
void Step_Trace(std::string_view phase);
#else
inline void Step_Trace(std::string_view) {}
#endif

// A debug overlay bar around a part of the frame, closed on every way out.
class FrameBar {
public:
    FrameBar(const char* name, uint32_t colour);
    ~FrameBar();
    FrameBar(const FrameBar&) = delete;
    FrameBar& operator=(const FrameBar&) = delete;
};
