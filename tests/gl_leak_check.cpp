// Mesa's software rasterizer keeps worker threads alive until the process
// exits, and LeakSanitizer's exit-time tracer can crash while stopping them.
// A test process that started the GL driver therefore skips the exit-time
// leak check; every other test process keeps it.
#include "tests/gl_leak_check.h"

#include <atomic>

namespace {
std::atomic<bool> g_glStarted{false};
}

void Test_MarkGlDriverStarted()
{
    g_glStarted.store(true);
}

extern "C" int __lsan_is_turned_off()
{
    return g_glStarted.load() ? 1 : 0;
}
