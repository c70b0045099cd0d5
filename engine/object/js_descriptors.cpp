#include "engine/object/js_descriptors.h"

#include <cstring>
#include <utility>

#include "engine/core/compiled_code.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_arguments.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_conversions.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"

namespace {

constexpr uint32_t kDescriptorAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

bool IsAccessorObject(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_ACCESSOR;
}

void Define(QXObjectBase* object, const char* name, RValue value)
{
    value.flags = kDescriptorAttributes;
    JS_DefineViaChain(object, name, &value, false);
}

RValue BoolValue(bool on)
{
    RValue value;
    value.val = on ? 1.0 : 0.0;
    value.kind = VALUE_BOOL;
    return value;
}

RValue ObjectValue(QXObjectBase* object)
{
    RValue value;
    value.pObj = object;
    value.kind = VALUE_OBJECT;
    return value;
}

// A counted copy of the descriptor's field, or unset when it has none.
RValue Field(QXObjectBase* descriptor, const char* name)
{
    RValue view;
    JS_GetPropertyRaw(descriptor, &view, name);
    return JS_TakeView(&view);
}

} // namespace

void JS_GetProperty(QXObjectBase* object, RValue* out, const char* name)
{
    RValue view;
    JS_GetPropertyRaw(object, &view, name);
    RValue_Release(out);
    if (view.Kind() == VALUE_UNSET) {
        RValue_SetUnset(out);
        return;
    }
    // A counted copy before any script runs: the getter may change the object.
    RValue property = JS_TakeView(&view);
    if (!IsAccessorObject(property)) {
        *out = std::move(property);
        return;
    }
    const RValue* getter = property.pObj->GetSlotDirect(0);
    if (getter && getter->Kind() != VALUE_UNSET && getter->Kind() != VALUE_UNDEFINED) {
        JS_CallGetter(object, out, property);
    }
}

void FromPropertyDescriptor(RValue* out, const RValue& property)
{
    if (property.Kind() == VALUE_UNDEFINED || property.Kind() == VALUE_UNSET) {
        RValue_Release(out);
        return;
    }
    const RValue kept(property);
    QXObjectBase* descriptor = JS_CreateObject(out);
    GCContextScope keep(descriptor);
    if (IsAccessorObject(kept)) {
        QXObjectBase* accessor = kept.pObj;
        const RValue* getter = accessor->GetSlotDirect(0);
        const RValue* setter = accessor->GetSlotDirect(1);
        Define(descriptor, "get", ObjectValue(getter && getter->Kind() == VALUE_ACCESSOR ? getter->pObj : nullptr));
        Define(descriptor, "set", ObjectValue(setter && setter->Kind() == VALUE_ACCESSOR ? setter->pObj : nullptr));
    } else {
        RValue value(kept);
        Define(descriptor, "value", value);
        Define(descriptor, "writable", BoolValue(kept.flags & RVFLAG_WRITABLE));
    }
    Define(descriptor, "enumerable", BoolValue(kept.flags & RVFLAG_ENUMERABLE));
    Define(descriptor, "configurable", BoolValue(kept.flags & RVFLAG_CONFIGURABLE));
}

int32_t ToPropertyDescriptor(RValue* out, const RValue& descriptorValue)
{
    if (descriptorValue.Kind() != VALUE_OBJECT || !descriptorValue.pObj) return 1;
    QXObjectBase* descriptor = descriptorValue.pObj;
    RValue_Release(out);
    bool data = false;
    uint32_t attributes = 0;
    RValue value = Field(descriptor, "value");
    if (value.Kind() != VALUE_UNSET) {
        *out = value;
        data = true;
    }
    const RValue enumerable = Field(descriptor, "enumerable");
    if (enumerable.Kind() != VALUE_UNSET && JS_ToBoolean(enumerable)) attributes |= RVFLAG_ENUMERABLE;
    const RValue configurable = Field(descriptor, "configurable");
    if (configurable.Kind() != VALUE_UNSET && JS_ToBoolean(configurable)) attributes |= RVFLAG_CONFIGURABLE;
    const RValue writable = Field(descriptor, "writable");
    if (writable.Kind() != VALUE_UNSET) {
        if (JS_ToBoolean(writable)) attributes |= RVFLAG_WRITABLE;
        data = true;
    }
    const char* names[2] = {"get", "set"};
    for (int32_t slot = 0; slot < 2; ++slot) {
        const RValue routine = Field(descriptor, names[slot]);
        if (routine.Kind() == VALUE_UNSET) continue;
        if ((routine.Kind() != VALUE_UNDEFINED && !JS_IsCallable(routine)) || data) {
            RValue_Release(out);
            return 1;
        }
        if (!IsAccessorObject(*out)) {
            RValue_Release(out);
            out->pObj = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
            out->kind = VALUE_OBJECT;
            GC_WriteBarrier(GCContext_Top(), out->pObj);
        }
        // undefined leaves the slot empty: an accessor without that routine.
        if (routine.Kind() == VALUE_OBJECT) Accessor_SetSlot(out->pObj, slot, routine.pObj);
    }
    out->flags = attributes;
    return 0;
}

bool JS_PutProperty(QXObjectBase* object, const RValue& value, const char* name, bool throwFlag)
{
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue own;
    JS_GetOwnViaChain(object, &own, name);
    if (own.Kind() == VALUE_UNSET || IsAccessorObject(own)) {
        RValue_SetUnset(&own);
        RValue found;
        JS_GetPropertyRaw(object, &found, name);
        const RValue setter = JS_TakeView(&found);
        if (IsAccessorObject(setter)) {
            JS_CallSetter(object, value, setter);
            return true;
        }
        RValue fresh(value);
        fresh.flags = kDescriptorAttributes;
        return JS_DefineViaChain(object, name, &fresh, throwFlag) == 1;
    }
    RValue fresh(value);
    fresh.flags = own.flags;
    RValue_SetUnset(&own);
    const char* className = object->className ? object->className : "";
    if (std::strcmp(className, "Array") == 0) return Array_DefineOwnProperty(object, name, &fresh, throwFlag) == 1;
    if (std::strcmp(className, "Arguments") == 0) {
        Arguments_PutProperty(object, name, fresh);
        return true;
    }
    return JS_DefineViaChain(object, name, &fresh, throwFlag) == 1;
}
