#include "engine/core/stack_trace.h"

StackTraceFrame* g_StackTraceHead = nullptr;

int32_t StackTrace_Count()
{
    int32_t count = 0;
    for (const StackTraceFrame* frame = g_StackTraceHead; frame; frame = frame->previous) ++count;
    return count;
}
