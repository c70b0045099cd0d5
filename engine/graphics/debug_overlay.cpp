#include "engine/graphics/debug_overlay.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the debug overlay";

} // namespace

void DebugOverlay_BeginBar(const char*, uint32_t) { NotBuilt_Report(kModule, "DebugOverlay_BeginBar"); }
void DebugOverlay_EndBar() { NotBuilt_Report(kModule, "DebugOverlay_EndBar"); }
