#include "engine/store/store.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the store";

} // namespace

void Store_ProcessCallbacks() { NotBuilt_Report(kModule, "Store_ProcessCallbacks"); }
void Store_Shutdown() { NotBuilt_Report(kModule, "Store_Shutdown"); }
