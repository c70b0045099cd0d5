#include "engine/object/interpreter.h"

#include "engine/core/code.h"
#include "engine/core/not_built.h"
#include "engine/object/js_errors.h"
#include "engine/object/vm_context.h"

namespace {

constexpr const char* kModule = "the bytecode interpreter";

#if defined(ENGINE_TESTING_HOOKS)
InterpreterStandIn g_standIn;
#define STAND_IN(member, ...) \
    if (g_standIn.member) return g_standIn.member(__VA_ARGS__)
#else
#define STAND_IN(member, ...)
#endif

} // namespace

const char* Interpreter_RunningCodeName() { return g_VMContext ? g_VMContext->name : nullptr; }

QXObjectBase* Interpreter_RunningSelf()
{
    STAND_IN(runningSelf);
    return g_VMContext ? g_VMContext->self : nullptr;
}

QXObjectBase* Interpreter_StaticObject()
{
    return g_VMContext && g_VMContext->code ? CCode::GetStatic(g_VMContext->code) : nullptr;
}

void Interpreter_Unwind()
{
    STAND_IN(unwind);
    NotBuilt_Report(kModule, "Interpreter_Unwind");
    JS_UnwindWithoutHandler();
}

bool Interpreter_CurrentTryFrame(TryFrameView* view)
{
    STAND_IN(currentTryFrame, view);
    NotBuilt_Report(kModule, "Interpreter_CurrentTryFrame");
    return false;
}

#if defined(ENGINE_TESTING_HOOKS)
InterpreterStandIn Interpreter_TestStandIn(const InterpreterStandIn& standIn)
{
    const InterpreterStandIn previous = g_standIn;
    g_standIn = standIn;
    return previous;
}
#endif
