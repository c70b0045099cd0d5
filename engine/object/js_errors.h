// Error objects and script exceptions of the script object runtime: the
// shared body of the seven Error routines, the throws of the runtime's own
// TypeError, ReferenceError, RangeError and SyntaxError, storing a thrown
// value as the current exception (JS_GetExceptionState, runtime_hooks.h) and
// unwinding to a handler. The interpreter finds handlers; without one the
// exception becomes the runtime error "Unable to find a handler for
// exception %s\n%s\n", which does not return unless errors are silenced. A
// throw that found a handler returns: the caller stops. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"
#include "engine/object/js_prototypes.h"

class CInstance;
class QXObjectBase;
struct RValue;

// The JS-semantics option (game header flag bit 15): set, JS_ThrowTypeError
// throws TypeError objects; clear (the default), it raises a runtime error
// with the message.
void JS_SetSemanticsOption(bool on);
bool JS_GetSemanticsOption();

// result becomes a new Error object: class "Error", the kind's prototype,
// "message" (argument 0's text, else ""), "name" and "callstack" ("")
// strings with attributes 0, and the slot-0 "constructor" link.
void JS_CreateError(const char* kindName, QXObjectBase* kindPrototype, RValue* result, CInstance* self,
                    CInstance* other, int32_t argc, RValue* args);
// The constructor-and-call routine of an error kind.
BuiltinRoutine JS_ErrorRoutine(JSErrorKind kind);
// The error prototypes' "toString": "name: message", the name alone for an
// empty message, the message alone for an empty name. Self must be of class
// "Error" (else the TypeError "NoMessage").
void F_JS_ErrorPrototype_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowSyntaxError(const char* message);

// "@@throw@@": a counted copy of value becomes the current exception, the
// pending flag is set and JS_Unwind runs.
void JS_SetExceptionValue(const RValue& value);
// Finds the next handler through the interpreter, else reports.
void JS_Unwind();
// The unwinder's no-handler path: clears the unwinding flag and raises
// "Unable to find a handler for exception %s\n%s\n" with the exception's
// text (JS_ToString, else the engine's text form) and its "callstack" text
// (else "NO CALLSTACK").
void JS_UnwindWithoutHandler();
