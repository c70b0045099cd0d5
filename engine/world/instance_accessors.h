// Accessor properties of instances: with the header's script-objects option
// (bit 15) every new instance gets an own property (attributes 1) per
// built-in variable that is not a global one, holding an accessor object
// whose getter and setter run that variable on the instance read. One
// accessor per variable is shared by every instance (it holds no
// instance); it lives for one game (rooted, forgotten with the shared
// prototypes at shutdown). Main thread only.
#pragma once

class CInstance;

// Called by the instance constructor while the option is on.
void Instance_AddBuiltinAccessors(CInstance* instance);
