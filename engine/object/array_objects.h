// "Array" objects: a plain object of class "Array" over the Array prototype
// whose elements live in an element store in internal slot 1, a plain
// object whose slot array holds them (slotCount the length, slotCapacity
// the slots; an unset slot is a hole, every slot past the length unset).
// "length" is an accessor (attributes 6). No store exceeds
// ARRAY_OBJECT_MAX_ELEMENTS slots: beyond, the RangeError "NoMessage" is
// thrown and nothing changes. Get-hook element reads are borrowed views.
// Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

constexpr int64_t ARRAY_OBJECT_MAX_ELEMENTS = int64_t(1) << 24;

// out (released first) becomes a new Array with an empty store of that
// capacity; false (RangeError thrown) beyond the limit.
bool JS_CreateArray(RValue* out, int32_t capacity);
// The element store of an Array or Arguments object; null when it has none.
QXObjectBase* Array_GetStore(QXObjectBase* object);
// A new store of capacity unset slots and length 0.
QXObjectBase* ElementStore_Create(int32_t capacity);
// Makes the slot array hold capacity slots (new ones of kind newKind,
// dropped ones released); false (RangeError thrown) beyond the limit.
bool ElementStore_Resize(QXObjectBase* store, int64_t capacity, uint32_t newKind);

// The Array constructor (call and construct routine) and "isArray".
void F_JS_ArrayConstructor(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ArrayIsArray(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The "length" accessor's routines (self the array).
void F_JS_ArrayLengthGet(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ArrayLengthSet(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Element read of any object value: an Array reads element key (undefined
// outside 0..length-1, a hole unset), any other object its own property
// named by a text key. out (released first) gets a counted copy; false when
// the object was not served.
bool JS_ArrayGetElement(RValue* out, const RValue& object, const RValue& key);
// An Array with a non-negative integral real key stores the element (true);
// any object with a text key gets that property (attributes 0, false).
bool JS_ArrayPutElement(const RValue& object, const RValue& key, const RValue& value);
// Stores a counted copy of value at index (attributes 6), growing the store
// to max(capacity x 3 / 2, index + 1) and filling new gaps with undefined;
// false (RangeError thrown) beyond the limit.
bool JS_ArrayStoreElement(QXObjectBase* store, int64_t index, const RValue& value);

// The Array hooks: digit names (the empty name meaning 0) are elements.
void Array_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name);
int32_t Array_DefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag);
// The methods' store by index text: digits are elements, other names go
// through the define hook chain with the throw flag clear.
bool Array_PutByName(QXObjectBase* object, const RValue& value, const char* name);
