// The root container: a collected object holding a set of objects that the
// collector treats as reachable. The program's one root container (made by
// the data-file loader) keeps shared prototypes, script static objects and
// resource proxies alive; until it exists GC_AddRoot and GC_RemoveRoot skip
// the set. The container does not own its members. Main thread only.
#pragma once

#include "engine/object/gc_generation.h"
#include "engine/object/object_base.h"

class GCObjectContainer : public QXObjectBase {
public:
    // Registered and stamped, kind 7, an empty member set of capacity 8.
    explicit GCObjectContainer(int32_t slotCount = 0);
    ~GCObjectContainer() override;

    // Newly marked: every member is queued.
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    GCObjectSet* members;
};

GCObjectContainer* GC_GetRootContainer();
void GC_SetRootContainer(GCObjectContainer* container);

// Adds object to the root container's set with a write barrier.
void GC_AddRoot(QXObjectBase* object);
// Takes object out of the set (an instance loses its physics body first)
// and shrinks the set.
void GC_RemoveRoot(QXObjectBase* object);
