// Accessor properties of instances: with the header's script-objects option
// (bit 15) every new instance gets one accessor property per per-instance
// built-in variable, so that scripts also reach those variables as
// properties of the instance. Not built yet: the routine reports once and
// adds nothing, so the variables are reached as built-ins only. Main thread
// only.
#pragma once

class CInstance;

// Called by the instance constructor while the option is on.
void Instance_AddBuiltinAccessors(CInstance* instance);
