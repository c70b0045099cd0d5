#include "engine/core/debug_switches.h"

DebugSwitches g_DebugSwitches;
