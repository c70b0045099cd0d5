#include "platform/system/assert.h"

#include <cstdio>
#include <cstdlib>

namespace {
AssertHandler g_handler = nullptr;
}

AssertHandler Assert_SetHandler(AssertHandler handler)
{
    AssertHandler old = g_handler;
    g_handler = handler;
    return old;
}

void Assert_Fail(const char* expr, const char* file, int line)
{
    if (g_handler) g_handler(expr, file, line);
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expr, file, line);
    std::abort();
}
