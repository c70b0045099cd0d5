// The bytecode interpreter's services to the rest of the kernel: the self of
// the running code, the static object of its code entry, the unwinder of
// script exceptions and its current call record. The interpreter is not
// built yet: no code runs through it, so there is no running self, no static
// object and no call record, and every exception takes the no-handler path;
// each routine reports once (NotBuilt_Report). Main thread only.
#pragma once

class QXObjectBase;
struct TryFrameView;

// The name of the running bytecode, or null when none runs.
const char* Interpreter_RunningCodeName();
// The self of the running code (messages only); null when none.
QXObjectBase* Interpreter_RunningSelf();
// While the interpreter runs code: the static object of its code entry.
QXObjectBase* Interpreter_StaticObject();
// Finds the next handler for the current exception. Not built: the
// no-handler path (JS_UnwindWithoutHandler).
void Interpreter_Unwind();
// The current call record; false when none is current.
bool Interpreter_CurrentTryFrame(TryFrameView* view);

#if defined(ENGINE_TESTING_HOOKS)
// Test builds stand in for parts of the interpreter; a set member replaces
// the not-built body. Answers the stand-in it replaces.
struct InterpreterStandIn {
    QXObjectBase* (*runningSelf)() = nullptr;
    void (*unwind)() = nullptr;
    bool (*currentTryFrame)(TryFrameView* view) = nullptr;
};
InterpreterStandIn Interpreter_TestStandIn(const InterpreterStandIn& standIn);
#endif
