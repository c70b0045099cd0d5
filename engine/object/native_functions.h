// The factories of the script object runtime's objects: plain "Object"s of
// the standard shape (Object prototype, extensible, standard hooks), native
// function objects (Function prototype, call routine, default has-instance
// routine, "length"), bridge functions running a built-in variable's getter
// or setter, accessor objects (kind 2: slot 0 getter, slot 1 setter, held
// with the value kind accessor) and the slot-0 "constructor" link. New
// objects are collected like any other: the caller stores or roots them.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/builtin_variables.h"
#include "engine/core/function_table.h"

class CScriptRef;
class QXObjectBase;
struct RValue;

// object becomes a plain object of className: the Object prototype (none
// before the built-in objects are made), extensible, the standard hooks.
void JS_SetupPlainObject(QXObjectBase* object, const char* className = "Object");
// out (released first) becomes an object value holding a new struct made
// into a plain "Object".
QXObjectBase* JS_CreateObject(RValue* out);
// JS_CreateObject as a construct routine (result = a new plain "Object").
void JS_CreateObjectRoutine(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// function becomes an object of the standard function shape: class
// "Function", the Function prototype, extensible, the standard hooks and the
// default has-instance routine.
void JS_SetupFunctionObject(CScriptRef* function);
// A native function of that call routine and "length" (a real, attributes
// 0); a constructor's construct routine is JS_CreateObjectRoutine.
CScriptRef* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t length, bool constructor);
// A bare method value (no class, prototype or hooks, no call routine) whose
// "[[Call_Cpp_Builtin]]" pointer property is routine: a BuiltinGetter or
// BuiltinSetter that the accessor calls run with (object, 0, value).
CScriptRef* JS_CreateBridgeFunction(void* routine, int32_t length);
// Accessor objects over built-in variable routines (bridge functions) or
// over native routines (native functions of "length" 0); a null routine
// leaves its slot unset.
QXObjectBase* JS_CreateAccessor(BuiltinGetter getter, BuiltinSetter setter);
QXObjectBase* JS_CreateNativeAccessor(BuiltinRoutine getter, BuiltinRoutine setter);
// Stores function into an accessor's slot (0 getter, 1 setter) with the
// value kind accessor and the write barrier; null stores no object.
void Accessor_SetSlot(QXObjectBase* accessor, int32_t slot, QXObjectBase* function);

// Internal slot 0 of object becomes a new plain object of className whose
// "constructor" (attributes 6) is object; the slot holds it with
// slotAttributes. Answers the new object.
QXObjectBase* JS_AddConstructorLink(QXObjectBase* object, uint32_t slotAttributes,
                                    const char* className = "Object");

// One native method of a built-in object.
struct JSMethodRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t length;
};
// Stores a native function per row, in row order, with attributes.
void JS_AddMethods(QXObjectBase* object, const JSMethodRow* rows, size_t count, int32_t attributes);
template <size_t Count>
void JS_AddMethods(QXObjectBase* object, const JSMethodRow (&rows)[Count], int32_t attributes)
{
    JS_AddMethods(object, rows, Count, attributes);
}
// A native function of those call and construct routines and "length"
// whose internal slot 0 holds prototype (slotAttributes) and whose
// prototype's "constructor" is the new function (constructorAttributes).
CScriptRef* JS_CreateConstructor(BuiltinRoutine call, BuiltinRoutine construct, int32_t length,
                                 QXObjectBase* prototype, uint32_t slotAttributes, int32_t constructorAttributes);
