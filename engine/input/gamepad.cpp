#include "engine/input/gamepad.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "gamepads";

} // namespace

void Gamepad_CreateSlots() { NotBuilt_Report(kModule, "Gamepad_CreateSlots"); }
void Gamepad_Start() { NotBuilt_Report(kModule, "Gamepad_Start"); }
void Gamepad_DevicesChanged() { NotBuilt_Report(kModule, "Gamepad_DevicesChanged"); }
void Gamepad_Update() { NotBuilt_Report(kModule, "Gamepad_Update"); }
void Gamepad_AnnounceConnected() { NotBuilt_Report(kModule, "Gamepad_AnnounceConnected"); }
void Gamepad_Shutdown() { NotBuilt_Report(kModule, "Gamepad_Shutdown"); }
