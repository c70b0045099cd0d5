#include "engine/debug/debugger.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the debugger link";

} // namespace

void Debug_QueueMessage(int32_t, const char*) { NotBuilt_Report(kModule, "Debug_QueueMessage"); }
void Debug_ServiceFrame() { NotBuilt_Report(kModule, "Debug_ServiceFrame"); }
void Debugger_Restart() { NotBuilt_Report(kModule, "Debugger_Restart"); }

bool Debugger_IsWaiting()
{
    NotBuilt_Report(kModule, "Debugger_IsWaiting");
    return false;
}

bool Debugger_IsPaused()
{
    NotBuilt_Report(kModule, "Debugger_IsPaused");
    return false;
}

bool Debugger_IsConnected()
{
    NotBuilt_Report(kModule, "Debugger_IsConnected");
    return false;
}

void Debugger_SendError(const char*) { NotBuilt_Report(kModule, "Debugger_SendError"); }
void Debugger_ResetWatches() { NotBuilt_Report(kModule, "Debugger_ResetWatches"); }
