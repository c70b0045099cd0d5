#include "engine/input/gesture.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "gestures";

} // namespace

void Gesture_Process(int64_t) { NotBuilt_Report(kModule, "Gesture_Process"); }
void Gesture_Shutdown() { NotBuilt_Report(kModule, "Gesture_Shutdown"); }

#define GESTURE_DEFINE_(name, count) NOT_BUILT_BUILTIN(kModule, name)
GESTURE_BUILTINS(GESTURE_DEFINE_)
#undef GESTURE_DEFINE_
