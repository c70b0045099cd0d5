#include "engine/input/input_recording.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "input recording";

} // namespace

bool InputRecording_ReplayFrame()
{
    NotBuilt_Report(kModule, "InputRecording_ReplayFrame");
    return false;
}

void InputRecording_RecordFrame() { NotBuilt_Report(kModule, "InputRecording_RecordFrame"); }
