#include "engine/object/weak_ref.h"

#include "engine/core/error.h"
#include "engine/object/builtin_class.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_table.h"
#include "engine/object/property_object.h"

namespace {

// The index a read without an index passes: the int32 0x80000000 widened
// with its sign.
constexpr int64_t kNoIndex = INT32_MIN;

} // namespace

CWeakRef::CWeakRef() : QXObjectBase(0, VALUE_UNSET), target(nullptr)
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    kind = OBJECT_KIND_WEAKREF;
    JS_InitGenericObject(this);
    className = "WeakRef";
    AddObject("ref", Property_Create(this, WeakRef_GetRef, nullptr), 0);
}

void CWeakRef::SetTarget(QXObjectBase* object)
{
    if (target && target != object) target->RemoveWeakRef(this);
    target = object;
}

void CWeakRef::PreFree()
{
    if (target) {
        target->RemoveWeakRef(this);
        target = nullptr;
    }
    QXObjectBase::PreFree();
}

void CWeakRef::Free(bool deferred)
{
    QXObjectBase::Free(deferred);
    delete this;
}

void CWeakRef::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    QXObjectBase::FreeDeferred(deferred, list);
    delete this;
}

RValue* WeakRef_GetRef(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args)
{
    const int64_t index = argc > 0 && args && args[0] ? args[0]->v64 : kNoIndex;
    if (index != kNoIndex) {
        Error_Raise("trying to index a property which is not an array");
        return result;
    }
    auto* weakRef = static_cast<CWeakRef*>(self);
    RValue_Release(result);
    if (weakRef && weakRef->target) {
        result->pObj = weakRef->target;
        result->kind = VALUE_OBJECT;
    } else {
        result->ptr = nullptr;
        result->kind = VALUE_PTR;
    }
    result->flags = 0;
    return result;
}
