// Engine switches that debug_event and show_debug_overlay set while the
// game runs: the interpreter's trace flag, whether a method call on a
// target that is no method value is ignored instead of raised, the copy of
// console output to the system's debug output, and the debug-overlay bit
// of the engine's debug flags. One engine-wide record; the owners read it
// where they act. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t DEBUG_FLAG_OVERLAY = 0x1;

struct DebugSwitches {
    bool vmTrace = false;
    bool ignoreBadCallTargets = false; // "VMBadRefsIgnore"; default raises
    bool copyOutputToDebug = false;    // -outputdebugstring or "OutputDebugOn"
    uint32_t flags = 0;                // DEBUG_FLAG_*
};
extern DebugSwitches g_DebugSwitches;
