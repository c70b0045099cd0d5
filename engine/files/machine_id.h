// The machine identifier: a text that stays the same for one machine across
// runs, which machine-bound files (the secure map) digest. Reading it is not
// built yet: OS_GetMachineGuid reports once and answers "NOT SUPPORTED", the
// text a platform without an identifier gives. Main thread only.
#pragma once

// A static text; never null.
const char* OS_GetMachineGuid();
