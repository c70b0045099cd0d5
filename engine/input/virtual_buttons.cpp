#include "engine/input/virtual_buttons.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "virtual buttons";

} // namespace

void VirtualButtons_Update() { NotBuilt_Report(kModule, "VirtualButtons_Update"); }
void VirtualButtons_RoomReset() { NotBuilt_Report(kModule, "VirtualButtons_RoomReset"); }
void VirtualButtons_Draw() { NotBuilt_Report(kModule, "VirtualButtons_Draw"); }
