#include "engine/audio/audio.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "audio";

} // namespace

bool Audio_Prepare()
{
    NotBuilt_Report(kModule, "Audio_Prepare");
    return true;
}

bool Audio_LoadDefaultGroup()
{
    NotBuilt_Report(kModule, "Audio_LoadDefaultGroup");
    return true;
}

void Audio_ReportSystemStatus() { NotBuilt_Report(kModule, "Audio_ReportSystemStatus"); }
void Audio_Tick() { NotBuilt_Report(kModule, "Audio_Tick"); }
