#include "engine/world/step_counter.h"

int64_t g_StepCount = 0;
