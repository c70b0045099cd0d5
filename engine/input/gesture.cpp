#include "engine/input/gesture.h"

#include "engine/core/not_built.h"

void Gesture_Shutdown() { NotBuilt_Report("gestures", "Gesture_Shutdown"); }
