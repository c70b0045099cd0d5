// Arrays as values: a script array is a collected object holding a vector of
// RValues. The reference count steers copy-on-write only; the collector frees
// arrays. A write through a holder whose array belongs to another owner and is
// shared copies the array first; the owner is the global current-owner stamp.
// The array owns its items block and the values in it. Main thread only: the
// collector thread only empties arrays handed to it, deferring their values.
#pragma once

#include <cstdint>

#include "engine/object/object_base.h"

constexpr int32_t ARRAY_FLAG_IMMUTABLE = 1;

class RefDynamicArrayOfRValue : public QXObjectBase {
public:
    // Kind 5, every field zero, registered and stamped.
    RefDynamicArrayOfRValue();
    // Releases every element, frees the items block.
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
    RValue* items; // memory-manager block of exactly length values, or null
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
