// The machine identifier: a text that stays the same for one machine and
// game across runs, which machine-bound files (the secure map) digest and
// os_get_info reports as "udid". The system's machine-id file is never shown:
// the answer is the SHA-1 of its text and the game's name, as a GUID text,
// so each game sees its own identifier. "NOT SUPPORTED" when the system has
// no machine-id file. Main thread only.
#pragma once

// A static text, valid until the next call; never null.
const char* OS_GetMachineGuid();
