#include "engine/object/array_objects.h"

#include <cmath>
#include <cstring>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"

namespace {

constexpr uint32_t kStoredAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr double kMaxLength = 4294967295.0;

bool IsArray(const QXObjectBase* object)
{
    return object && object->className && std::strcmp(object->className, "Array") == 0;
}

QXObjectBase* ObjectOf(CInstance* instance) { return reinterpret_cast<QXObjectBase*>(instance); }

// A real key as an index, saturated at the int64 range (NaN gives -1).
int64_t SaturatedIndex(double key)
{
    if (std::isnan(key)) return -1;
    if (key >= 9223372036854775807.0) return INT64_MAX;
    if (key <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(key);
}

bool TooLong(int64_t length)
{
    if (length <= ARRAY_OBJECT_MAX_ELEMENTS) return false;
    JS_ThrowRangeError("NoMessage");
    return true;
}

// A new Array of length holes (capacity the same).
QXObjectBase* NewArrayOfLength(RValue* result, int64_t length)
{
    if (TooLong(length) || !JS_CreateArray(result, int32_t(length))) return nullptr;
    QXObjectBase* store = Array_GetStore(result->pObj);
    store->slotCount = uint32_t(length);
    return store;
}

void CopyInto(QXObjectBase* store, int32_t index, const RValue& value, uint32_t attributes)
{
    GCContextScope container(store);
    store->slots[index].AssignValue(value);
    store->slots[index].flags = attributes;
}

void SetView(RValue* out, const RValue& value)
{
    std::memcpy(static_cast<void*>(out), static_cast<const void*>(&value), sizeof(RValue));
}

} // namespace

QXObjectBase* Array_GetStore(QXObjectBase* object)
{
    const RValue* slot = object ? object->GetSlotDirect(1) : nullptr;
    return slot && slot->Kind() == VALUE_OBJECT ? slot->pObj : nullptr;
}

QXObjectBase* ElementStore_Create(int32_t capacity)
{
    QXObjectBase* store = QXObjectBase_Alloc(capacity, VALUE_UNSET, OBJECT_KIND_PLAIN, true);
    store->slotCount = 0;
    store->slotCapacity = uint32_t(capacity > 0 ? capacity : 0);
    return store;
}

bool ElementStore_Resize(QXObjectBase* store, int64_t capacity, uint32_t newKind)
{
    if (TooLong(capacity)) return false;
    const uint32_t old = store->slots ? store->slotCapacity : 0;
    const uint32_t wanted = uint32_t(capacity);
    for (uint32_t i = wanted; i < old; ++i) RValue_Release(&store->slots[i]);
    if (wanted == 0) {
        MemoryManager::Free(store->slots);
        store->slots = nullptr;
    } else {
        store->slots = static_cast<RValue*>(
            MemoryManager::ReAlloc(store->slots, size_t(wanted) * sizeof(RValue), __FILE__, __LINE__));
    }
    for (uint32_t i = old; i < wanted; ++i) {
        store->slots[i].v64 = 0;
        store->slots[i].flags = 0;
        store->slots[i].kind = newKind;
    }
    store->slotCapacity = wanted;
    if (store->slotCount > wanted) store->slotCount = wanted;
    return true;
}

bool JS_CreateArray(RValue* out, int32_t capacity)
{
    if (TooLong(capacity)) return false;
    QXObjectBase* array = JS_CreateObject(out);
    GCContextScope keep(array);
    array->prototype = g_JSArrayPrototype;
    GC_WriteBarrier(array, g_JSArrayPrototype);
    array->className = "Array";
    array->getOwnPropertyHook = Array_GetOwnProperty;
    array->defineOwnPropertyHook = Array_DefineOwnProperty;
    array->AddObject("length", JS_CreateNativeAccessor(F_JS_ArrayLengthGet, F_JS_ArrayLengthSet), kStoredAttributes);
    JS_AddConstructorLink(array, 0);
    QXObjectBase* store = ElementStore_Create(capacity);
    RValue* slot = array->GetSlot(1);
    RValue_Release(slot);
    slot->pObj = store;
    slot->kind = VALUE_OBJECT;
    slot->flags = 0;
    GC_WriteBarrier(array, store);
    return true;
}

void F_JS_ArrayConstructor(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc == 1) {
        const RValue& only = args[0];
        int64_t length = -1;
        bool numeric = true;
        switch (only.Kind()) {
        case VALUE_REAL:
            if (only.val >= 0 && only.val <= kMaxLength && only.val == std::trunc(only.val)) length = int64_t(only.val);
            break;
        case VALUE_INT32: length = only.v32; break;
        case VALUE_INT64:
            if (only.v64 >= 0 && only.v64 <= int64_t(kMaxLength)) length = only.v64;
            break;
        default: numeric = false; break;
        }
        if (numeric) {
            if (length < 0) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            NewArrayOfLength(result, length);
            return;
        }
    }
    QXObjectBase* store = NewArrayOfLength(result, argc);
    if (!store) return;
    for (int32_t i = 0; i < argc; ++i) CopyInto(store, i, args[i], kStoredAttributes);
}

void F_JS_ArrayIsArray(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetBool(result, argc > 0 && args[0].Kind() == VALUE_OBJECT && IsArray(args[0].pObj));
}

void F_JS_ArrayLengthGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* store = IsArray(ObjectOf(self)) ? Array_GetStore(ObjectOf(self)) : nullptr;
    RValue_SetReal(result, store ? double(store->slotCount) : 0.0);
}

void F_JS_ArrayLengthSet(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const RValue& value = argc > 0 ? args[0] : g_UndefinedValue;
    // Reals saturate (NaN 0), so 1e300 is too long rather than wrapped.
    int64_t length = 0;
    if (value.Kind() == VALUE_REAL && !(value.val < 0)) {
        length = std::isnan(value.val) ? 0 : value.val >= kMaxLength ? int64_t(kMaxLength) : int64_t(value.val);
    } else {
        length = QXGU32(&value, 0);
    }
    QXObjectBase* store = IsArray(ObjectOf(self)) ? Array_GetStore(ObjectOf(self)) : nullptr;
    if (!store || TooLong(length)) return;
    // Dropped elements go unset; new ones read as undefined.
    if (length != int64_t(store->slotCapacity) && !ElementStore_Resize(store, length, VALUE_UNDEFINED)) return;
    store->slotCount = uint32_t(length);
}

bool JS_ArrayGetElement(RValue* out, const RValue& object, const RValue& key)
{
    if (object.Kind() != VALUE_OBJECT || !object.pObj) return false;
    QXObjectBase* target = object.pObj;
    if (IsArray(target)) {
        RValue_Release(out);
        if (key.Kind() == VALUE_UNDEFINED) return true;
        const int64_t index = key.Kind() == VALUE_REAL ? SaturatedIndex(key.val) : QXGI32(&key, 0);
        QXObjectBase* store = Array_GetStore(target);
        if (store && index >= 0 && index < int64_t(store->slotCount)) {
            RValue::CopyConstruct(out, &store->slots[index]);
        }
        return true;
    }
    const char* name = RValue_GetString(key);
    if (key.Kind() != VALUE_STRING) return false;
    const RValue* property = JS_FindOwnSlot(target, name ? name : "");
    if (!property || property->Kind() == VALUE_UNSET) return false;
    out->AssignValue(*property);
    return true;
}

bool JS_ArrayPutElement(const RValue& object, const RValue& key, const RValue& value)
{
    if (object.Kind() != VALUE_OBJECT || !object.pObj) return false;
    QXObjectBase* target = object.pObj;
    if (IsArray(target) && key.Kind() == VALUE_REAL && key.val >= 0 && key.val == std::trunc(key.val)) {
        QXObjectBase* store = Array_GetStore(target);
        return store && JS_ArrayStoreElement(store, SaturatedIndex(key.val), value);
    }
    if (key.Kind() == VALUE_STRING) {
        const char* name = RValue_GetString(key);
        RValue* property = target->GetSlotByName(name ? name : "");
        GCContextScope container(target);
        property->AssignValue(value);
        property->flags = 0;
    }
    return false;
}

bool JS_ArrayStoreElement(QXObjectBase* store, int64_t index, const RValue& value)
{
    if (index < 0 || TooLong(index + 1)) return false;
    GCContextScope container(store);
    const int64_t capacity = store->slots ? store->slotCapacity : 0;
    if (index >= capacity) {
        const int64_t grown = capacity * 3 / 2 > index + 1 ? capacity * 3 / 2 : index + 1;
        if (!ElementStore_Resize(store, grown < ARRAY_OBJECT_MAX_ELEMENTS ? grown : index + 1, VALUE_UNSET)) {
            return false;
        }
    }
    if (index >= int64_t(store->slotCount)) {
        for (int64_t i = store->slotCount; i < index; ++i) {
            if (store->slots[i].Kind() == VALUE_UNSET) store->slots[i].kind = VALUE_UNDEFINED;
        }
        store->slotCount = uint32_t(index + 1);
    }
    store->slots[index].AssignValue(value);
    store->slots[index].flags = kStoredAttributes;
    return true;
}

void Array_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name)
{
    int64_t index = 0;
    if (!Name_IsIndex(name, true, &index)) {
        JS_StdGetOwnProperty(object, out, name);
        return;
    }
    RValue_SetUnset(out);
    QXObjectBase* store = Array_GetStore(object);
    if (store && index < int64_t(store->slotCount)) {
        SetView(out, store->slots[index]);
    } else {
        out->kind = VALUE_UNDEFINED;
    }
}

int32_t Array_DefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    int64_t index = 0;
    if (!Name_IsIndex(name, true, &index)) return JS_StdDefineOwnProperty(object, name, value, throwFlag);
    QXObjectBase* store = Array_GetStore(object);
    if (store) JS_ArrayStoreElement(store, index, *value);
    return 1;
}

bool Array_PutByName(QXObjectBase* object, const RValue& value, const char* name)
{
    int64_t index = 0;
    if (Name_IsIndex(name, true, &index)) {
        QXObjectBase* store = Array_GetStore(object);
        return store && JS_ArrayStoreElement(store, index, value);
    }
    RValue copy(value);
    return JS_DefineViaChain(object, name, &copy, false) == 1;
}
