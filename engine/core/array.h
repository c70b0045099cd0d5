// Arrays as values: a script array is a collected object holding a vector of
// RValues. The reference count steers copy-on-write only; the collector frees
// arrays. A write through a holder whose array belongs to another owner and is
// shared copies the array first, and a shared array is never grown in place;
// the owner is the global current-owner stamp. The items block holds at least
// length values: growth reallocates to half again the block's size, so that
// appends are amortised constant time; values past length are not live and
// are zeroed when the length grows over them. The array owns its items
// block and the values in it. Main thread only: the collector thread only
// empties arrays handed to it, deferring their values.
#pragma once

#include <cstdint>

#include "engine/object/object_base.h"

constexpr int32_t ARRAY_FLAG_IMMUTABLE = 1;

// The array index that means "no index given", in every variable read and write.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;

class RefDynamicArrayOfRValue : public QXObjectBase {
public:
    // Kind 5, every field zero, registered and stamped.
    RefDynamicArrayOfRValue();
    // Releases every element (leaving it undefined), frees the items block.
    ~RefDynamicArrayOfRValue() override;

    // Newly marked: every element value is queued.
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Empties and deletes the array.
    void Free(bool deferred) override;
    // With a list, string and array elements and the array itself wait on it
    // for the main thread; without one the array is deleted now.
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    int32_t refCount; // holders; steers copy-on-write only
    int32_t arrayFlags; // ARRAY_FLAG_IMMUTABLE
    RValue* items; // memory-manager block of at least length values, or null
    int64_t owner; // stamp of the owner that may write in place; 0 = none
    uint32_t arrayVisitMark; // recursion guard of the text form
    int32_t length;
};

void Array_IncRef(RefDynamicArrayOfRValue* array);
void Array_DecRef(RefDynamicArrayOfRValue* array);
// When the array has no owner yet, the current array owner claims it.
void Array_StampOwner(RefDynamicArrayOfRValue* array);
// The current array owner: compiled functions set it from their self.
void Array_SetCurrentOwner(int64_t stamp);
int64_t Array_GetCurrentOwner();

int32_t Array_GetLength(const RefDynamicArrayOfRValue* array);
// Address of element i; no bounds check.
RValue* Array_GetElement(RefDynamicArrayOfRValue* array, int32_t i);

// A new empty array: count 1, owner 0. Storing it is the caller's barrier.
RefDynamicArrayOfRValue* Array_New();
// A new mutable array with count 1, the given owner and counted copies of
// every element; the source loses the count of the holder the copy replaces.
// Null gives null.
RefDynamicArrayOfRValue* Array_Clone(RefDynamicArrayOfRValue* array, int64_t owner);
// Grows to length elements (nothing when already that long): the items block
// is reallocated (geometrically) when it is too small and the new elements
// are real 0.
void Array_Grow(RefDynamicArrayOfRValue* array, int64_t length);
void Array_FreeItems(RValue* items);

// The last out-of-range index of the element routines. They only record it
// (and read or write nothing); the routines that consult it raise.
struct ArrayIndexError {
    bool set;
    int32_t index;
    int32_t secondIndex; // always 0
    int32_t length;
    int32_t secondLength; // always -1
};
extern ArrayIndexError g_ArrayIndexError;
void Array_RecordIndexError(int32_t index, int32_t length);
void Array_ClearIndexError();

// Container of the barrier for arrays that a holder receives while the GC
// context stack is empty: the global object once it exists; null skips it.
extern QXObjectBase* g_ArrayFallbackContainer;

// Element i of v for an in-place write. A shared array of another owner is
// first replaced by a copy for the current owner; a non-array v becomes a new
// array owned by the current owner; the array grows to cover i. Immutable
// array: raises "Unable to write to immutable array", null. Negative i:
// records the out-of-range index, null; nothing may be written.
RValue* Array_GetWritable(RValue* v, int32_t i);
// Assignment of newValue to element i of v (or to v itself for
// ARRAY_INDEX_NONE), with copy-on-write and property-object setters.
void Array_SetValue(RValue* v, const RValue* newValue, QXObjectBase* self, int32_t i);
// Writes element i of the array v holds, growing it as needed, with no
// copy-on-write; a negative i is recorded and nothing is written.
void Array_SetElement(RValue* v, const RValue* newValue, QXObjectBase* self, int32_t i);

// Reads v (ARRAY_INDEX_NONE) or its element i into result; answers found.
// write: a non-array v becomes an array, and the element read becomes an
// array handed back as a pointer value to it (for a nested write).
// write + create: the array is made the current owner's and grown to cover i.
// A negative or missing index is recorded; result is then real 0.
bool Variable_GetArrayElement(RValue* result, RValue* v, QXObjectBase* self, int32_t i, bool write, bool create);

// Element i of an array argument of a built-in, or null when v holds no
// array or i is out of range. An unset v raises "ARRAY argument is unset".
RValue* Arg_GetArrayElement(const RValue* v, int32_t i);

