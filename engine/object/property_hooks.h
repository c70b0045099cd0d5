// The standard property hooks of script objects (get own property, define
// own property, which is also the put path, and delete), the routines that
// find a hook along the prototype chain, the put-permission test and the
// same-value test. Attribute bits live in a stored value's flags word:
// enumerable 1, configurable 2, writable 4. Get hooks hand out a borrowed
// 16-byte view (never released by the caller, valid until the object
// changes); the define hooks store counted copies with the object on the GC
// context stack. Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// out: a borrowed view of the own property, or unset. A name that has no
// variable id reads as unset without allocating one; an object without a
// property map stays without one.
void JS_StdGetOwnProperty(QXObjectBase* object, RValue* out, const char* name);
// 1 done; a rejection answers 2 with throwFlag, else 0. Raises "these are
// both accessors i guess??" when an accessor replaces an accessor.
int32_t JS_StdDefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag);
// out: bool, whether the property is gone. Digit names of "Array" and
// "Arguments" objects set the element undefined (no hole is made). A
// non-configurable property stays; with throwFlag that raises the TypeError
// "Trying to delete a non-configurable variable in a strict mode script.".
void JS_StdDeleteProperty(QXObjectBase* object, RValue* out, const char* name, bool throwFlag);

// The first get hook of object or its prototype chain, called with object
// itself; the standard one when none (structs of compiled code have none).
void JS_GetOwnViaChain(QXObjectBase* object, RValue* out, const char* name);
// The first define hook of the chain, called with object; the standard one
// when none.
int32_t JS_DefineViaChain(QXObjectBase* object, const char* name, RValue* value, bool throwFlag);
// A counted copy of a borrowed view (unset stays unset); the view is left
// unset, so nothing releases it.
RValue JS_TakeView(RValue* view);

// [[Get]] without running accessors: the first object of the chain (from
// object) whose hook finds the name; a borrowed view, unset when none.
void JS_GetPropertyRaw(QXObjectBase* object, RValue* out, const char* name);
// Whether a put of name on object may proceed (accessor with a setter,
// writable data, else the extensible bit).
bool JS_CanPut(QXObjectBase* object, const char* name);
// False for different kinds and for kinds above null (two bools included);
// numbers by their payload as doubles, texts by bytes, undefined and null
// always, objects by identity.
bool JS_SameValue(const RValue& a, const RValue& b);

// The own cell of name (slot array or map), without making an id, a map or
// a cell; null when there is none.
RValue* JS_FindOwnSlot(QXObjectBase* object, const char* name);

// True for a value that is neither unset nor an object value holding an
// accessor object (object kind 2).
bool Value_IsDataDescriptor(const RValue& value);
// A non-empty run of decimal digits, or (allowEmpty) the empty text; index
// receives the number it spells, saturated at INT64_MAX.
bool Name_IsIndex(const char* name, bool allowEmpty, int64_t* index);
