// Freeing of collected objects. GC_DisposeObject (main thread): the object
// leaves the table, a plain struct's "dispose" runs, the object is emptied and
// pooled (kinds 0, 2, 4; method values are deleted) or deleted by its own
// Free. GC_DisposeObjectDeferred (collector thread, on detached objects):
// strings and arrays are queued on a GC_DeferredList instead of released and
// pooled objects go to per-kind deferred pools, both taken over by the main
// thread once the thread is done. Instances never go to the thread.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

class QXObjectBase;
class RefDynamicArrayOfRValue;

// Work the collector thread leaves for the main thread. Each array doubles
// from 1. The list owns its arrays, not what they name.
struct GC_DeferredList {
    // Released and cleared property cells, ready for the recycled list.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    // Values to release on the main thread; flag 1: a property cell, to be
    // recycled afterwards; 0: an element or slot, only released.
    RValue** values = nullptr;
    uint8_t* valueFlags = nullptr;
    int32_t valueCount = 0;
    int32_t valueCapacity = 0;
    // Arrays to delete once their elements are released.
    RefDynamicArrayOfRValue** arrays = nullptr;
    int32_t arrayCapacity = 0;
    int32_t arrayCount = 0;
    // Slot arrays to free once their values are released.
    void** blocks = nullptr;
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;

    GC_DeferredList() = default;
    GC_DeferredList(const GC_DeferredList&) = delete;
    GC_DeferredList& operator=(const GC_DeferredList&) = delete;
    ~GC_DeferredList();

    void PushCell(RValue* cell, uint8_t flag);
    // cell must be released already; it is cleared and chained.
    void PushRecycledCell(RValue* cell);
    void PushArray(RefDynamicArrayOfRValue* array);
    void PushBlock(void* block);
};

bool GC_IsPooledKind(int32_t kind);

// Main-thread free of one object (see the header paragraph). Null is ignored.
void GC_DisposeObject(QXObjectBase* object, bool deferred);
// Collector-thread free of a detached object.
void GC_DisposeObjectDeferred(QXObjectBase* object, bool deferred, GC_DeferredList* list);
void GC_CallPreFree(QXObjectBase* object);

// Takes the head of kind's free pool, or null.
QXObjectBase* GC_TakePooled(int32_t kind);
// Moves every deferred pool into its free pool; main thread, once the
// collector thread is done with its batch.
void GC_SpliceDeferredPools();
// Deletes every pooled object (shutdown).
void QXObjectBase_FreePools();

// The data file's header option that makes struct "dispose" methods count.
void GC_SetDisposeOption(bool honoured);
bool GC_IsDisposeHonoured();
// The routine that calls a method value with self and no arguments. The
// default goes through Method_Call (self as self and other); a fuller call
// bridge may replace it; null: "dispose" methods are found but not run.
using GCDisposeCall = void (*)(QXObjectBase* self, const RValue& method);
GCDisposeCall GC_SetDisposeCall(GCDisposeCall call);
// Calls method through the installed routine (nothing without one).
void GC_CallDispose(QXObjectBase* self, const RValue& method);
// result: the object's callable "dispose" method, or unset when the option
// is off, the object is not a plain struct without slots, its method has
// already run (OBJFLAG_DISPOSED), or it has none.
void GC_FindDispose(RValue* result, QXObjectBase* object);
