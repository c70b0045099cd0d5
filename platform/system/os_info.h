// What the operating system says about itself and the user: the kernel
// release, the user's locale, the machine identifier file, whether a
// network interface is up, the screen's dots per inch, and the launch of a
// program without a shell. Every call asks the system afresh; nothing is
// cached. Any thread, except Platform_ScreenDpi (the thread that runs video).
#pragma once

#include <string>

// major x 65536 + minor of the kernel release (uname); -1 when unreadable.
double Platform_KernelVersion();

// The user's locale name for messages: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG; "C" when none is set.
std::string Platform_LocaleName();

// The text of /etc/machine-id (else /var/lib/dbus/machine-id) without its
// line end; false when neither can be read or it is empty.
bool Platform_ReadMachineId(std::string* out);

// True when an interface other than loopback is up and holds an address.
bool Platform_IsNetworkUp();

// The first display's dots per inch across or down (SDL); 96 without video
// or when SDL cannot tell.
float Platform_ScreenDpi(bool vertical);

// The full path of program when it is found on PATH, else "".
std::string Platform_FindOnPath(const char* program);

// Starts program (looked up on PATH) with argv (argv[0] the program, null
// ended), no shell, and reaps it on a helper thread so no zombie stays.
// False when it could not be started.
bool Platform_SpawnDetached(const char* program, const char* const* argv);
