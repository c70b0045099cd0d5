// Method values: the collected object (kind 3) a script holds when it stores
// a function. A CScriptRef names a compiled function, a native routine or an
// interpreted script, optionally bound to a self, and carries the script's
// static object; marking it keeps the bound self, the scope and the static
// object alive. A method value owns none of them. Method values are never
// pooled: a free deletes them. Calls go through Method_Call (compiled_code.h),
// which asks the routines below. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/object/object_base.h"

class CScript;

// `instanceof` of a function object: 0 no, 1 yes, 2 the function's
// prototype slot holds no object.
using HasInstanceRoutine = int32_t (*)(QXObjectBase* function, const RValue* value);

class CScriptRef : public QXObjectBase {
public:
    // Registered and stamped, kind 3, every field empty and both values unset.
    CScriptRef(int32_t slotCount, int32_t initialKind);
    ~CScriptRef() override;

    // Newly marked: also queues scope, boundSelf and staticObject.
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;

    // The bound self, or null for an unbound method.
    QXObjectBase* BoundSelf() const;
    // Stores (or with null clears) the bound self, with a write barrier.
    void SetBoundSelf(QXObjectBase* self);

    CScript* script;           // interpreted script, or null
    BuiltinRoutine routine;    // native call routine, or null
    CompiledFunction function; // compiled script function, or null
    RValue scope;              // enclosing scope of an interpreted call; unset when none
    RValue boundSelf;          // object value, or unset when unbound
    QXObjectBase* staticObject; // the script's static struct, or null
    HasInstanceRoutine hasInstanceRoutine;
    BuiltinRoutine constructRoutine;
    const char* scriptName; // not owned; null when nameless
};

// value (released first) becomes an object value holding a new method for
// function, bound to boundSelf when it is not null. The first script (in
// script order) whose compiled function it is gives the method its name, its
// constructor flag (code index sign bit) and its static object, made on first
// use and named after the script.
void Method_Create(RValue* value, CompiledFunction function, QXObjectBase* boundSelf);
// value (released first) becomes a new method with no function and no self.
void Method_CreateUnbound(RValue* value);
// An unbound method that runs a native routine (the "toString" values of the
// shared prototypes).
void Method_CreateNative(RValue* value, BuiltinRoutine routine);

// result: "function", then a blank and the method's name when it has one.
void Method_ToString(RValue* result, QXObjectBase* method);

// Runs the method's code with the given self whatever its bound self, and
// leaves the method unchanged: what `new` does with a constructor that other
// holders share. result is released first. Raises "argument is not a method,
// unable to call" for a method with nothing to run.
RValue* Method_CallWithSelf(QXObjectBase* method, QXObjectBase* self, QXObjectBase* other, RValue* result,
                            int argc, RValue** args);

// What Method_Call asks of a method value: its compiled function and bound
// self (false when it has no compiled function), and the call of a native
// routine or interpreted script on the bound self, else the caller's, on
// contiguous copies of the arguments (released by the caller afterwards).
bool Method_GetCompiled(QXObjectBase* method, CompiledFunction* function, QXObjectBase** boundSelf);
void Method_CallOther(QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* method, int argc,
                      RValue* args);

// Stores a native method value under name (nothing on a closed object).
void Object_AddNativeMethod(QXObjectBase* object, const char* name, BuiltinRoutine routine, int32_t attribute);

// Built-in routines for "toString": the text of self as a method value, and
// the struct text of self (Struct_ToText).
void Method_ToStringRoutine(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void Struct_ToStringRoutine(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Attribute word of the prototypes' "toString": configurable and writable.
constexpr int32_t TOSTRING_ATTRIBUTES = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
