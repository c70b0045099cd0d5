// Runtime hooks: built-in functions with reserved names ("@@NewDKLArray@@",
// "@@Other@@", "@@new@@", "@@typeof@@", "@@throw@@" ...) through which
// generated code performs language operations that are not plain calls:
// literals, new, delete, typeof, instanceof, for/in, try/catch/finally/throw,
// the values of self, other and global, and the conformance output routines.
// JS_InitRuntimeFunctions enters all 32 of them into the built-in table once
// at start-up. They call the script object runtime (js_*.h, array_objects.h)
// and the interpreter (interpreter.h) directly; the instances a target number
// designates come from the world through g_EngineHooks.kernel. The exception
// state, the try-handler lists and the unhandled-exception handler are
// main-thread globals.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

class CInstance;
class QXObjectBase;

// ---- Registration ----------------------------------------------------------

// Appends the 32 hooks to the built-in function table in their fixed order
// and installs the top-level unhandled-exception hook (g_UnhandledExceptionHook)
// when none is set.
void JS_InitRuntimeFunctions();

// ---- try/catch state -------------------------------------------------------

// The frame-header sentinel of interpreter call records. A header without it
// is an internal fault: the program stops.
constexpr uint32_t VM_FRAME_SENTINEL = 0xAABBCCDDu;

// One active `try` of an interpreter frame; the list runs innermost first.
// Offsets are bytes from the interpreter stack base.
struct TryHandler {
    TryHandler* next;          // older handler
    QXObjectBase* savedSelf;
    QXObjectBase* savedOther;
    int64_t stackDepth;        // just below the hook's two arguments
    int32_t catchTarget;       // code offset, -1 none
    int32_t finallyTarget;     // code offset, -1 none
    int32_t argumentCountWord;
    int64_t stackTop;
};

// The interpreter's current call record as the try hooks see it.
struct TryFrameView {
    uint32_t* sentinel = nullptr;     // the frame header's sentinel word; null: no header
    TryHandler** handlers = nullptr;  // head of the header's handler list
    uint8_t* stackBase = nullptr;
    uint8_t* stackBelowArguments = nullptr; // stack position below the hook's arguments
    uint8_t* stackTop = nullptr;
    int32_t argumentCountWord = 0;
    QXObjectBase** self = nullptr;    // the record's self and other
    QXObjectBase** other = nullptr;
};

// Frees every handler of a list and empties it: the interpreter calls it when
// it pops a frame that still has handlers.
void TryHandler_FreeList(TryHandler** head);

// The script exception state, shared with the unwinder. It lives for the
// whole run (never destroyed at exit).
struct JSExceptionState {
    RValue value;                    // the current exception, a counted copy
    bool pending = false;            // set by every throw, cleared by "@@finish_catch@@"
    bool unwinding = false;          // a handler was chosen and not yet resumed
    void* catchingRecord = nullptr;  // the interpreter call record that catches
    uint8_t* resumeStack = nullptr;
    uint8_t* resumeTop = nullptr;
    int32_t resumeArgumentCountWord = 0;
};
JSExceptionState& JS_GetExceptionState();

// ---- Operations ------------------------------------------------------------

// The JS typeof text of a value ("number", "function", "[[unknown]]" ...).
const char* RuntimeHooks_TypeOfText(const RValue& value);

// The stored unhandled-exception handler (undefined when none).
const RValue& RuntimeHooks_GetUnhandledHandler();
// Runs the stored handler, when it is callable, with the global object as
// self and other and exception as its one argument: the top-level hook of
// the error path. Answers whether it ran; result holds its answer.
bool RuntimeHooks_RunUnhandledHandler(const RValue& exception, RValue* result);
// Clears the handler (its object leaves the roots): shutdown and tests.
void RuntimeHooks_ResetUnhandledHandler();

// For-in walker over the property names of an object and, when asked, of its
// prototype chain (a name that a nearer object shadows is skipped). It keeps
// plain pointers: the loop keeps the walked object alive meanwhile.
class PropertyNameIterator {
public:
    PropertyNameIterator(QXObjectBase* object, bool enumerableOnly, bool walkPrototypes = false,
                         QXObjectBase* startObject = nullptr);
    ~PropertyNameIterator();
    PropertyNameIterator(const PropertyNameIterator&) = delete;
    PropertyNameIterator& operator=(const PropertyNameIterator&) = delete;

    // name (released first) becomes the next name and the answer is true;
    // false at the end, name untouched.
    bool Next(RValue* name);

private:
    enum State : int32_t { kMapEntries = 0, kElements = 1, kDone = 2 };
    // One raw step: a name and a plain (uncounted) view of its value.
    bool RawStep(RValue* name, RValue* value);

    QXObjectBase* m_object;
    int32_t m_state;
    int32_t m_position;
    bool m_enumerableOnly;
    bool m_walkPrototypes;
    QXObjectBase* m_startObject;
    PropertyNameIterator* m_prototypeIterator = nullptr;
    bool m_prototypesDone = false;
};

// ---- The hooks as routines -------------------------------------------------

void F_JS_Print(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Fail(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Typeof(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_New(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Delete(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_TryHook(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_TryUnhook(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ExceptionUnhandledHandler(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Throw(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FinishCatch(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FinishFinally(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ScriptRef(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Instanceof(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_This(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Null(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NullObject(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Other(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Global(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_GetInstance(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_GlobalScope(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewDKLArray(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewArray(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewObject(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewDKLObject(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewProperty(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_CopyStatic(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ForInIterator(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ForInIteratorGetNext(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ForInIteratorDelete(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Variable id of the "statics already copied" marker on a prototype.
constexpr int32_t STATIC_INITIALISED_ID = 99999;
