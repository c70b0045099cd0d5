// The script object runtime's services to the rest of the kernel: error
// objects thrown as script exceptions, the object conversion, "Array" and
// "Function" objects, accessor calls, the built-in objects and compiled
// regular expressions. The runtime is not built yet: each routine reports
// once (NotBuilt_Report) and then does the least that keeps its caller
// sound, as stated per routine. Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// A TypeError / ReferenceError object thrown as a script exception. Not
// built: a runtime error with the message text. Either may return (a handler
// was found, or errors are silenced); the caller then stops.
void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);

// F_JS_ToObject: 0 success, 1 failure, 2 the conversion ran script code that
// threw; out is fresh storage. Not built: an object value converts to
// itself, everything else fails.
int32_t JS_ToObject(RValue* out, const RValue& value);

// out becomes a new "Array" object whose element store (key 1) has that
// capacity. Not built: raises "unimplemented function" and answers false.
bool JS_CreateArray(RValue* out, int32_t capacity);
// result becomes the "Function" object of script index (already checked to
// exist). Not built: raises "unimplemented function" and answers false.
bool JS_CreateScriptFunction(RValue* result, int32_t scriptIndex);

// The getter / setter of an accessor object (object kind 2) with self as the
// object; out is unset storage. Not built: the getter answers the accessor
// itself and the setter ignores the write.
void JS_CallGetter(QXObjectBase* self, RValue* out, const RValue& accessor);
void JS_CallSetter(QXObjectBase* self, const RValue& value, const RValue& accessor);

// Builds the built-in objects (Function, global functions, Object, Array,
// String, Math, Boolean, Error types, Number, Date, RegExp, JSON, in that
// order). Not built: nothing is built.
void JS_InitBuiltinObjects();

// Frees a compiled pattern of a RegExp object. Not built: no object ever
// holds one, so there is nothing to free.
void JS_RegExpFree(void* compiled);

#if defined(ENGINE_TESTING_HOOKS)
// Test builds stand in for parts of the runtime; a set member replaces the
// not-built body. Answers the stand-in it replaces.
struct ScriptObjectsStandIn {
    int32_t (*toObject)(RValue* out, const RValue& value) = nullptr;
    void (*callGetter)(QXObjectBase* self, RValue* out, const RValue& accessor) = nullptr;
    void (*callSetter)(QXObjectBase* self, const RValue& value, const RValue& accessor) = nullptr;
};
ScriptObjectsStandIn ScriptObjects_TestStandIn(const ScriptObjectsStandIn& standIn);
#endif
