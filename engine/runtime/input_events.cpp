#include "engine/runtime/input_events.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "input events";

} // namespace

void InputEvents_Keyboard() { NotBuilt_Report(kModule, "InputEvents_Keyboard"); }
void InputEvents_Joystick() { NotBuilt_Report(kModule, "InputEvents_Joystick"); }
void InputEvents_Mouse() { NotBuilt_Report(kModule, "InputEvents_Mouse"); }
