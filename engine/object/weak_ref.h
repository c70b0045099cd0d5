// Weak references as far as the object base needs them: a CWeakRef names an
// object without keeping it alive. It is listed in its target's weakRefs, and
// the target's PreFree clears target when the target is freed. The script
// side ("ref" property, re-targeting) is built on top of this record.
// Main thread only.
#pragma once

#include "engine/object/object_base.h"

class CWeakRef : public QXObjectBase {
public:
    // Registered and stamped, kind 6, no target.
    CWeakRef();

    // Weak references are not pooled: both freeing forms delete the object.
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    QXObjectBase* target;
};
