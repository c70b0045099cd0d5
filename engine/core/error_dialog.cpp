#include "engine/core/error_dialog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/timing.h"
#include "engine/core/window_pump.h"
#include "platform/system/message_box.h"

bool g_ErrorBreakOnError = false;

namespace {

constexpr int64_t kSettleMicroseconds = 100000;

#ifdef ENGINE_TESTING_HOOKS
const ErrorDialogPlatform* g_TestPlatform = nullptr;
#endif

ErrorBoxButton ShowBox(const char* text, bool offerIgnore)
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_TestPlatform) return g_TestPlatform->show(text, offerIgnore);
#endif
    return Platform_ShowErrorBox(text, offerIgnore);
}

void SetClipboard(const char* text)
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_TestPlatform) {
        g_TestPlatform->setClipboard(text);
        return;
    }
#endif
    Platform_SetClipboardText(text);
}

// True when a debugger traces this process (/proc/self/status TracerPid).
bool IsTraced()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

int32_t ErrorDialog_Show(const char* text, bool offerIgnore)
{
    // An untraced SIGTRAP would end the process instead of stopping it.
    if (g_ErrorBreakOnError && IsTraced()) std::raise(SIGTRAP);
    for (int i = 0; i < 2; ++i) {
        Timing_Sleep(kSettleMicroseconds, false);
        Win_ProcessMessages();
    }
    for (;;) {
        switch (ShowBox(text, offerIgnore)) {
        case ErrorBoxButton::Copy: SetClipboard(text); continue;
        case ErrorBoxButton::Ignore:
            if (offerIgnore) return 0;
            continue;
        case ErrorBoxButton::Abort:
        case ErrorBoxButton::NotShown: return 1;
        }
    }
}

void Memory_OutOfMemory(size_t size)
{
    if (!g_ErrorState.headless) Platform_ShowMessage("Out of Memory!", "Fatal Memory Error");
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(nullptr);
    std::_Exit(255);
}

void Memory_FailureCallback(const char*, int, size_t size)
{
    Memory_OutOfMemory(size);
}

#ifdef ENGINE_TESTING_HOOKS
void ErrorDialog_TestSetPlatform(const ErrorDialogPlatform* platform)
{
    g_TestPlatform = platform;
}
#endif
