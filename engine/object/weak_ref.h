// Weak references: a CWeakRef (kind 6, class "WeakRef", a generic "Object")
// names an object without keeping it alive. Its own Mark never visits the
// target; the target's Mark queues the weak references in its weakRefs, so a
// weak reference lives at least as long as its target. When the target is
// freed its PreFree clears target, and "ref" then reads as the pointer 0.
// A weak reference freed first takes itself off its target's list, so the
// list never names a freed weak reference. Main thread only (the collector
// thread only deletes weak references the main thread has detached).
#pragma once

#include "engine/object/object_base.h"

class CWeakRef : public QXObjectBase {
public:
    // Registered and stamped, kind 6, no target, the "ref" accessor.
    CWeakRef();

    // Leaves the old target's list when the target changes; the caller
    // enters the new target's list (QXObjectBase::AddWeakRef).
    void SetTarget(QXObjectBase* object);

    // Takes this weak reference off its target's list, then the base PreFree.
    void PreFree() override;
    // Weak references are not pooled: both freeing forms delete the object.
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    QXObjectBase* target; // null once the target is gone
};

// Getter of "ref" (a property routine): with the no-index marker, an object
// value of the target or the pointer 0; any index raises "trying to index a
// property which is not an array".
RValue* WeakRef_GetRef(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args);
