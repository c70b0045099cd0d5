// The script call stack: a chain of StackTraceFrame records, one per running
// compiled function (and per built-in call, with line -1), linked through
// `previous` from the innermost frame named by g_StackTraceHead. A frame
// lives on the stack of the function it describes: constructing it pushes it
// and destroying it pops it, so the chain is restored on every exit, also
// when a script exception unwinds through the function. Error reports and
// debug_get_callstack only read the chain. Main thread only.
#pragma once

#include <cstdint>

struct StackTraceFrame;

// The innermost frame, or null when no compiled code runs.
extern StackTraceFrame* g_StackTraceHead;

struct StackTraceFrame {
    StackTraceFrame* previous;
    const char* name; // not owned; compiled names live as long as the program
    int32_t line;     // current source line; below 0 means no line

    explicit StackTraceFrame(const char* functionName, int32_t startLine = 0) noexcept
        : previous(g_StackTraceHead), name(functionName), line(startLine)
    {
        g_StackTraceHead = this;
    }
    ~StackTraceFrame() { g_StackTraceHead = previous; }

    StackTraceFrame(const StackTraceFrame&) = delete;
    StackTraceFrame& operator=(const StackTraceFrame&) = delete;
};

// Number of frames in the chain from the head.
int32_t StackTrace_Count();
