// Calls between the script object runtime's function objects (method
// values, object kind 3) and native code: a script (its compiled function,
// else the code runner), a native call routine or a compiled function runs
// on the bound self when there is one. Also accessor getter and setter
// calls, "Function" objects of scripts with their construct routine, and
// the default has-instance rule of `instanceof`. Calls answer 0, or 2 when
// an exception is unwinding afterwards (the caller returns at once).
// Arguments are borrowed. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

int32_t JS_CallFunction(QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* function,
                        int32_t argc, RValue* args);
// JS_CallFunction with self as self and other for an object value holding a
// function object; 1 without calling for anything else.
int32_t JS_CallFunctionValue(QXObjectBase* self, RValue* result, const RValue& function, int32_t argc,
                             RValue* args);
// An object value holding a function object. Array, pointer, vector,
// accessor and iterator values raise "unhandled type for JS_IsCallable %d".
bool JS_IsCallable(const RValue& value);

// The getter (slot 0) or setter (slot 1) of an accessor object, run with
// object as self and other. A missing getter gives undefined; a missing
// setter does nothing. A bridge function's "[[Call_Cpp_Builtin]]" routine
// gets (object, 0, value). out is released first.
void JS_CallGetter(QXObjectBase* object, RValue* out, const RValue& accessor);
void JS_CallSetter(QXObjectBase* object, const RValue& value, const RValue& accessor);

// "@@script_ref@@": result (released first) becomes the "Function" object of
// script index (checked by the caller): "length" the code entry's argument
// count, slot 0 a "FunctionPrototype" object linked back by "constructor".
void JS_CreateScriptFunction(RValue* result, int32_t scriptIndex);
// The construct routine of script functions: result is a new plain object
// over the function's slot-0 prototype, whatever the script returns.
void ScriptFunction_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// 0 no, 1 value's prototype chain reaches function's slot-0 object, 2 slot 0
// holds no object.
int32_t JS_DefaultHasInstance(QXObjectBase* function, const RValue* value);
// Raises the TypeError "NoMessage" (getter and setter of bound functions'
// "caller" and "arguments").
void JS_ThrowTypeErrorAccessor(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
