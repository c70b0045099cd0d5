// The runtime error dialog and the out-of-memory stop. ErrorDialog_Show is
// the modal box of an uncaught error ("Code Error": Abort, Ignore when
// offered, Copy; Copy puts the text on the clipboard and shows the box
// again); a box that cannot be shown answers Abort. Memory_OutOfMemory is
// the memory manager's failure callback: it never returns. The box goes
// through platform/system (SDL); tests replace it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/error_box.h"

// debug_event("BreakOnError"): a debugger that traces the process stops
// (SIGTRAP) before each error dialog; without a tracer nothing happens.
extern bool g_ErrorBreakOnError;

// 1 for Abort, 0 for Ignore. Waits 100 ms and pumps the window messages
// twice before the box, so the window settles behind it.
int32_t ErrorDialog_Show(const char* text, bool offerIgnore);

// "Out of Memory!" in a box titled "Fatal Memory Error" unless headless,
// "Out of Memory allocating %zu bytes\n" on standard output, then exit
// status 255.
[[noreturn]] void Memory_OutOfMemory(size_t size);
// The memory manager's callback form of Memory_OutOfMemory.
[[noreturn]] void Memory_FailureCallback(const char* message, int code, size_t size);

#ifdef ENGINE_TESTING_HOOKS
// The box and the clipboard the dialog uses; null restores the system's.
struct ErrorDialogPlatform {
    ErrorBoxButton (*show)(const char* text, bool offerIgnore);
    bool (*setClipboard)(const char* text);
};
void ErrorDialog_TestSetPlatform(const ErrorDialogPlatform* platform);
#endif
