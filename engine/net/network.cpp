#include "engine/net/network.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "networking";

} // namespace

void Network_ProcessMessages() { NotBuilt_Report(kModule, "Network_ProcessMessages"); }
void Network_Shutdown() { NotBuilt_Report(kModule, "Network_Shutdown"); }
