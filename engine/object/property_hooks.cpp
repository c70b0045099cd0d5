#include "engine/object/property_hooks.h"

#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"

namespace {

bool IsAbsent(const RValue& value) { return value.Kind() == VALUE_UNDEFINED || value.Kind() == VALUE_UNSET; }

// A counted copy of value into the entry, with its attribute word.
void StoreEntry(QXObjectBase* object, RValue* entry, const RValue& value, uint32_t attributes)
{
    GCContextScope container(object);
    entry->AssignValue(value);
    entry->flags = attributes;
}

QXObjectBase* ElementStore(QXObjectBase* object)
{
    const RValue* slot = object->GetSlotDirect(1);
    return slot && slot->Kind() == VALUE_OBJECT ? slot->pObj : nullptr;
}

void SetBool(RValue* out, bool value)
{
    out->val = value ? 1.0 : 0.0;
    out->flags = 0;
    out->kind = VALUE_BOOL;
}

} // namespace

RValue* JS_FindOwnSlot(QXObjectBase* object, const char* name)
{
    const int32_t id = Variable_FindName(name);
    return id < 0 ? nullptr : object->GetSlotDirect(id);
}

bool Value_IsDataDescriptor(const RValue& value)
{
    if (value.Kind() == VALUE_UNSET) return false;
    return !(value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_ACCESSOR);
}

bool Name_IsIndex(const char* name, bool allowEmpty, int64_t* index)
{
    if (!name) return false;
    if (!*name && !allowEmpty) return false;
    int64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const int digit = *p - '0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    *index = value;
    return true;
}

void JS_StdGetOwnProperty(QXObjectBase* object, RValue* out, const char* name)
{
    RValue_SetUnset(out);
    if (!object->propertyMap) return;
    const int32_t id = Variable_FindName(name);
    if (id < 0) return;
    RValue** cell = object->propertyMap->Find(id);
    if (cell) std::memcpy(static_cast<void*>(out), static_cast<const void*>(*cell), sizeof(RValue));
}

int32_t JS_StdDefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    RValue current;
    JS_GetOwnViaChain(object, &current, name);
    const uint32_t had = current.Kind() == VALUE_UNSET ? 0 : current.flags;
    const int32_t rejected = throwFlag ? 2 : 0;
    const RValue& wanted = *value;

    if (IsAbsent(current)) {
        if (!object->IsExtensible()) return rejected;
        StoreEntry(object, object->GetSlot(Variable_FindOrAddInstanceName(name)), wanted, wanted.flags);
        return 1;
    }
    if (wanted.Kind() == VALUE_UNSET) return 1;
    if (JS_SameValue(current, wanted) && had == wanted.flags) return 1;

    const bool configurable = (had & RVFLAG_CONFIGURABLE) != 0;
    const bool wantedEnumerable = (wanted.flags & RVFLAG_ENUMERABLE) != 0;
    const bool sameEnumerable = wantedEnumerable == ((had & RVFLAG_ENUMERABLE) != 0);
    if (!configurable && ((wanted.flags & RVFLAG_CONFIGURABLE) || (wantedEnumerable && !sameEnumerable))) {
        return rejected;
    }

    uint32_t attributes = wanted.flags;
    const bool currentData = Value_IsDataDescriptor(current);
    const bool wantedData = Value_IsDataDescriptor(wanted);
    if (currentData != wantedData) {
        if (!configurable) return rejected;
        attributes &= had | ~(RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE);
    } else if (currentData) {
        const bool writable = (had & RVFLAG_WRITABLE) != 0;
        if (!configurable && !writable && ((attributes & RVFLAG_WRITABLE) || !JS_SameValue(current, wanted))) {
            return rejected;
        }
    } else {
        Error_RaiseText("these are both accessors i guess??");
        return rejected;
    }

    const int32_t id = Variable_FindName(name);
    if (id < 0) {
        object->AddValue(name, wanted, int32_t(attributes));
        return 1;
    }
    StoreEntry(object, object->GetSlot(id), wanted, attributes);
    return 1;
}

void JS_StdDeleteProperty(QXObjectBase* object, RValue* out, const char* name, bool throwFlag)
{
    RValue_Release(out);
    int64_t index = 0;
    const char* className = object->className;
    const bool elements = className && (std::strcmp(className, "Array") == 0 || std::strcmp(className, "Arguments") == 0);
    if (elements && Name_IsIndex(name, false, &index)) {
        QXObjectBase* store = ElementStore(object);
        if (!store || !store->slots || index >= int64_t(store->slotCount)) {
            SetBool(out, false);
            return;
        }
        RValue* element = &store->slots[index];
        RValue_Release(element);
        SetBool(out, true);
        return;
    }
    const int32_t id = Variable_FindName(name);
    RValue* entry = id < 0 ? nullptr : object->GetSlotDirect(id);
    if (!entry || entry->Kind() == VALUE_UNSET) {
        SetBool(out, true);
        return;
    }
    if (entry->flags & RVFLAG_CONFIGURABLE) {
        RValue_Release(entry);
        RValue_SetUnset(entry);
        SetBool(out, true);
        return;
    }
    SetBool(out, false);
    if (throwFlag) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
}

void JS_GetOwnViaChain(QXObjectBase* object, RValue* out, const char* name)
{
    for (QXObjectBase* o = object; o; o = o->prototype) {
        if (o->getOwnPropertyHook) {
            o->getOwnPropertyHook(object, out, name);
            return;
        }
    }
    // Structs made by compiled code carry no hooks: their map answers.
    JS_StdGetOwnProperty(object, out, name);
}

int32_t JS_DefineViaChain(QXObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    for (QXObjectBase* o = object; o; o = o->prototype) {
        if (o->defineOwnPropertyHook) return o->defineOwnPropertyHook(object, name, value, throwFlag);
    }
    return JS_StdDefineOwnProperty(object, name, value, throwFlag);
}

RValue JS_TakeView(RValue* view)
{
    RValue copy;
    if (view->Kind() == VALUE_UNSET) {
        RValue_SetUnset(&copy);
    } else {
        copy = *view;
    }
    RValue_SetUnset(view);
    return copy;
}

void JS_GetPropertyRaw(QXObjectBase* object, RValue* out, const char* name)
{
    RValue_SetUnset(out);
    for (QXObjectBase* o = object; o; o = o->prototype) {
        JS_GetOwnViaChain(o, out, name);
        if (out->Kind() != VALUE_UNSET) return;
    }
}

bool JS_CanPut(QXObjectBase* object, const char* name)
{
    RValue own;
    JS_GetOwnViaChain(object, &own, name);
    if (own.Kind() == VALUE_OBJECT && own.pObj && own.pObj->kind == OBJECT_KIND_ACCESSOR) {
        const RValue* setter = own.pObj->GetSlotDirect(1);
        RValue_SetUnset(&own);
        return setter && !IsAbsent(*setter);
    }
    if (!IsAbsent(own)) {
        const bool writable = (own.flags & RVFLAG_WRITABLE) != 0;
        RValue_SetUnset(&own);
        return writable;
    }
    if (!object->prototype) return object->IsExtensible();
    RValue inherited;
    JS_GetPropertyRaw(object->prototype, &inherited, name);
    bool answer = object->IsExtensible();
    if (!IsAbsent(inherited) && Value_IsDataDescriptor(inherited)) answer = (inherited.flags & RVFLAG_WRITABLE) != 0;
    RValue_SetUnset(&inherited);
    return answer;
}

bool JS_SameValue(const RValue& a, const RValue& b)
{
    const uint32_t kind = a.Kind();
    if (kind != b.Kind() || kind > VALUE_NULL) return false;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: return a.val == b.val;
    case VALUE_STRING: {
        const char* x = RValue_GetString(a);
        const char* y = RValue_GetString(b);
        return std::strcmp(x ? x : "", y ? y : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_OBJECT: return a.pObj == b.pObj;
    default: return false;
    }
}
