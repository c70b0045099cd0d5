#include "engine/store/platform_services.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the platform services";

} // namespace

void PlatformServices_RunScriptCallbacks() { NotBuilt_Report(kModule, "PlatformServices_RunScriptCallbacks"); }
void PlatformServices_RequestPause() { NotBuilt_Report(kModule, "PlatformServices_RequestPause"); }
void PlatformServices_Shutdown() { NotBuilt_Report(kModule, "PlatformServices_Shutdown"); }
