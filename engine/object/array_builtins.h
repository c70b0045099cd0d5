// Built-ins that inspect and manipulate values as values: the is_* type
// tests, typeof and instanceof; the array built-ins (element access in plain,
// "pre" and "post" forms, two-level access, creation, copy, resize, push, pop,
// insert, delete, sort, deep equality); method values; weak references; and
// the owner-stamp hook of compiled code. Array built-ins write in place into
// the array object their argument names (arguments are the caller's values);
// routines that switch the current array owner restore it before returning,
// also while an error unwinds. No routine keeps engine-wide state, so a sort
// comparator may sort again. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Enters is_bool ... "@@array_set_owner@@" into the built-in table, in the
// table's documented order (typeof, instanceof and method among them).
void Function_Array_Init();
// Enters weak_ref_create, weak_ref_alive and weak_ref_any_alive.
void Function_WeakRef_Init();

// The text typeof gives for value; never null, static storage.
const char* Value_TypeOf(const RValue& value);
// The text instanceof gives for value, or null where it leaves the result
// undefined (not an object, or an object kind without a class text).
const char* Value_InstanceOf(const RValue& value);

// The function index of a method value: 100000 + script index, a built-in
// table index, or -1; a value that is no method value gives -1.
int32_t Method_GetIndex(const RValue& method);

// Reads element index of the array value (a pointer value to an array value is
// followed) into result; out of range raises "array_get :: Index [%d] out of
// range [%d]"; a value holding no array makes result undefined. Returns result.
RValue* Direct_array_get(RValue* result, RValue* array, int32_t index, bool create);

#define ARRAY_BUILTIN(name) void F_##name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// typeof(x): the kind name of RValue_TypeName ("number", "struct", "method"...).
ARRAY_BUILTIN(Typeof);
// instanceof(x): class name of an object (text) or undefined; an argument
// count other than 1 raises "too many arguments to instanceof".
ARRAY_BUILTIN(Instanceof);

ARRAY_BUILTIN(IsBool);
ARRAY_BUILTIN(IsReal);
ARRAY_BUILTIN(IsNumeric);
ARRAY_BUILTIN(IsString);
ARRAY_BUILTIN(IsArray);
ARRAY_BUILTIN(IsUndefined);
ARRAY_BUILTIN(IsInt32);
ARRAY_BUILTIN(IsInt64);
ARRAY_BUILTIN(IsPtr);
ARRAY_BUILTIN(IsVec3);
ARRAY_BUILTIN(IsVec4);
ARRAY_BUILTIN(IsMatrix);
ARRAY_BUILTIN(IsStruct);
ARRAY_BUILTIN(IsMethod);
ARRAY_BUILTIN(IsNan);
ARRAY_BUILTIN(IsInfinity);

// method(target, function): result receives the method value, or is left
// untouched when the function names nothing callable.
ARRAY_BUILTIN(Method);
ARRAY_BUILTIN(MethodGetIndex);
ARRAY_BUILTIN(MethodGetSelf);

ARRAY_BUILTIN(ArrayLength);
ARRAY_BUILTIN(ArrayLength2d);
ARRAY_BUILTIN(ArrayHeight2d);
ARRAY_BUILTIN(ArrayGet);
ARRAY_BUILTIN(ArraySet);
ARRAY_BUILTIN(ArraySetPre);
ARRAY_BUILTIN(ArraySetPost);
ARRAY_BUILTIN(ArrayGet2D);
ARRAY_BUILTIN(ArraySet2D);
ARRAY_BUILTIN(ArraySet2DPre);
ARRAY_BUILTIN(ArraySet2DPost);
ARRAY_BUILTIN(ArrayEquals);
ARRAY_BUILTIN(ArrayCreate);
ARRAY_BUILTIN(ArrayCopy);
ARRAY_BUILTIN(ArrayResize);
ARRAY_BUILTIN(ArrayPush);
ARRAY_BUILTIN(ArrayPop);
ARRAY_BUILTIN(ArrayInsert);
ARRAY_BUILTIN(ArrayDelete);
ARRAY_BUILTIN(ArraySort);
ARRAY_BUILTIN(ArraySetOwner);

ARRAY_BUILTIN(WeakRefCreate);
ARRAY_BUILTIN(WeakRefAlive);
ARRAY_BUILTIN(WeakRefAnyAlive);
