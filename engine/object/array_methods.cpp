#include "engine/object/array_methods.h"

#include <cstring>
#include <string>
#include <utility>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/object/array_iteration.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_compare.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/object_functions.h"
#include "engine/object/property_hooks.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr uint32_t kCopiedAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr uint32_t kStoredAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

const JSMethodRow kMethods[] = {
    {"toString", F_JS_Array_toString, 0},       {"toLocaleString", F_JS_Array_toLocaleString, 0},
    {"concat", F_JS_Array_concat, 1},           {"join", F_JS_Array_join, 0},
    {"pop", F_JS_Array_pop, 0},                 {"push", F_JS_Array_push, 1},
    {"reverse", F_JS_Array_reverse, 0},         {"shift", F_JS_Array_shift, 0},
    {"slice", F_JS_Array_slice, 2},             {"sort", F_JS_Array_sort, 1},
    {"splice", F_JS_Array_splice, 2},           {"unshift", F_JS_Array_unshift, 1},
    {"indexOf", F_JS_Array_indexOf, 1},         {"lastIndexOf", F_JS_Array_lastIndexOf, 1},
    {"every", F_JS_Array_every, 1},             {"some", F_JS_Array_some, 1},
    {"forEach", F_JS_Array_forEach, 1},         {"map", F_JS_Array_map, 1},
    {"filter", F_JS_Array_filter, 1},           {"reduce", F_JS_Array_reduce, 1},
    {"reduceRight", F_JS_Array_reduceRight, 1},
};

const RValue& Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i >= 0 && i < argc ? args[i] : g_UndefinedValue;
}

QXObjectBase* SelfObject(CInstance* self) { return reinterpret_cast<QXObjectBase*>(self); }

bool IsArray(const QXObjectBase* object)
{
    return object && object->className && std::strcmp(object->className, "Array") == 0;
}

std::string IndexName(int64_t index) { return std::to_string(index); }

// [[Get]] of an index; unset when nothing has it.
RValue Get(QXObjectBase* object, int64_t index)
{
    RValue value;
    JS_GetProperty(object, &value, IndexName(index).c_str());
    return value;
}

bool Exists(QXObjectBase* object, int64_t index)
{
    RValue view;
    JS_GetPropertyRaw(object, &view, IndexName(index).c_str());
    const bool found = view.Kind() != VALUE_UNSET;
    RValue_SetUnset(&view);
    return found;
}

void Put(QXObjectBase* object, int64_t index, const RValue& value)
{
    JS_PutProperty(object, value, IndexName(index).c_str(), false);
}

void Delete(QXObjectBase* object, int64_t index)
{
    RValue gone;
    JS_StdDeleteProperty(object, &gone, IndexName(index).c_str(), true);
}

// "length" as an unsigned 32-bit count; 0 for a self without one.
int64_t LengthOf(QXObjectBase* object)
{
    RValue length;
    JS_GetProperty(object, &length, "length");
    if (length.Kind() == VALUE_UNSET || length.Kind() == VALUE_UNDEFINED) return 0;
    return QXGU32(&length, 0);
}

void PutLength(QXObjectBase* object, int64_t length)
{
    RValue value;
    RValue_SetReal(&value, double(length));
    JS_PutProperty(object, value, "length", false);
}

// The element store of self, or null after the TypeError "NoMessage".
QXObjectBase* StoreOf(CInstance* self)
{
    QXObjectBase* store = Array_GetStore(SelfObject(self));
    if (!store) JS_ThrowTypeError("NoMessage");
    return store;
}

// A start or end argument (fallback when absent or undefined), relative to
// length when negative, clamped to 0..length.
int64_t RelativeIndex(int32_t argc, RValue* args, int32_t i, int64_t fallback, int64_t length)
{
    if (i >= argc || args[i].Kind() == VALUE_UNDEFINED) return fallback;
    const int64_t value = QXGI32(args, i);
    if (value < 0) return length + value > 0 ? length + value : 0;
    return value < length ? value : length;
}

// Appends the text of value; 0, or the conversion's answer (1 after the
// TypeError message).
int32_t AppendText(std::string* text, const RValue& value, const char* message)
{
    RValue converted;
    const int32_t answer = JS_ToString(&converted, value);
    if (answer == 1) JS_ThrowTypeError(message);
    if (answer != 0) return answer;
    *text += QXGS(&converted, 0);
    return 0;
}

// Copies element k of object (when it exists) to index to of the result
// Array, attributes 7 set.
void CopyExisting(QXObjectBase* object, int64_t k, QXObjectBase* target, int64_t to)
{
    if (!Exists(object, k)) return;
    RValue value = Get(object, k);
    if (value.Kind() == VALUE_UNSET) value = RValue();
    value.flags |= kCopiedAttributes;
    JS_DefineViaChain(target, IndexName(to).c_str(), &value, false);
}

void SetLength(RValue* result, int64_t length) { RValue_SetReal(result, double(length)); }

// join and toLocaleString: 0 done (text holds the result), else the answer.
template <class Element>
int32_t Join(QXObjectBase* object, const std::string& separator, std::string* text, Element element)
{
    const int64_t length = LengthOf(object);
    bool previousMissing = false;
    for (int64_t i = 0; i < length; ++i) {
        if (i > 0 && !previousMissing) *text += separator;
        const RValue value = Get(object, i);
        previousMissing = value.Kind() == VALUE_UNSET;
        if (previousMissing || value.Kind() == VALUE_UNDEFINED || value.Kind() == VALUE_NULL) continue;
        if (const int32_t answer = element(value); answer != 0) return answer;
    }
    return 0;
}

} // namespace

void Array_AddMethods(QXObjectBase* prototype) { JS_AddMethods(prototype, kMethods, kMethodAttributes); }

void F_JS_Array_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    QXObjectBase* object = SelfObject(self);
    RValue join;
    if (object) JS_GetProperty(object, &join, "join");
    if (object && JS_IsCallable(join)) {
        JS_CallFunction(object, object, result, join.pObj, 0, nullptr);
        return;
    }
    F_JS_ObjectPrototype_toString(result, self, other, argc, args);
}

void F_JS_Array_join(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    std::string separator = ",";
    if (argc > 0) {
        separator.clear();
        if (AppendText(&separator, args[0], "Array.join : toString on seperator caused exception") != 0) return;
    }
    std::string text;
    const int32_t answer = Join(object, separator, &text, [&](const RValue& value) {
        return AppendText(&text, value, "Array.join : toString on element caused exception");
    });
    if (answer == 0) RValue_SetString(result, text.c_str());
}

void F_JS_Array_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    std::string text;
    const int32_t answer = Join(object, ",", &text, [&](const RValue& value) {
        RValue element;
        if (F_JS_ToObject(&element, value) != 0 || !element.pObj) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return 1;
        }
        RValue method;
        JS_GetProperty(element.pObj, &method, "toLocaleString");
        if (!JS_IsCallable(method)) return 0;
        RValue local;
        if (JS_CallFunctionValue(element.pObj, &local, method, 0, nullptr) == 2) return 2;
        return AppendText(&text, local, "Array.toLocaleString : toString on element caused exception");
    });
    if (answer == 0) RValue_SetString(result, text.c_str());
}

void F_JS_Array_concat(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue made;
    if (!JS_CreateArray(&made, 0)) return;
    GCContextScope keep(made.pObj);
    QXObjectBase* store = Array_GetStore(made.pObj);
    RValue selfValue;
    selfValue.pObj = SelfObject(self);
    selfValue.kind = selfValue.pObj ? VALUE_OBJECT : VALUE_UNDEFINED;
    for (int32_t i = -1; i < argc; ++i) {
        const RValue& item = i < 0 ? selfValue : args[i];
        if (item.Kind() == VALUE_OBJECT && IsArray(item.pObj)) {
            QXObjectBase* source = Array_GetStore(item.pObj);
            // The source may be the result's own store no more than self is.
            const uint32_t count = source ? source->slotCount : 0;
            for (uint32_t k = 0; k < count; ++k) {
                if (source->slots[k].Kind() == VALUE_UNSET) continue;
                const RValue element(source->slots[k]);
                if (!JS_ArrayStoreElement(store, store->slotCount, element)) return;
            }
            continue;
        }
        std::string text;
        if (AppendText(&text, item, "Array.concat : toString on element caused exception") != 0) return;
        RValue element;
        RValue_NewString(&element, text.c_str());
        if (!JS_ArrayStoreElement(store, store->slotCount, element)) return;
    }
    RValue_Release(result);
    *result = std::move(made);
}

void F_JS_Array_pop(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    if (length == 0) {
        RValue_Release(result);
        return;
    }
    RValue last = Get(object, length - 1);
    if (last.Kind() == VALUE_UNSET) last = RValue();
    Delete(object, length - 1);
    PutLength(object, length - 1);
    RValue_Release(result);
    *result = std::move(last);
}

void F_JS_Array_push(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    QXObjectBase* store = IsArray(object) && argc == 1 ? Array_GetStore(object) : nullptr;
    if (store) {
        if (JS_ArrayStoreElement(store, store->slotCount, args[0])) SetLength(result, store->slotCount);
        return;
    }
    const int64_t length = LengthOf(object);
    for (int32_t i = 0; i < argc; ++i) Put(object, length + i, args[i]);
    PutLength(object, length + argc);
    SetLength(result, length + argc);
}

void F_JS_Array_reverse(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    for (int64_t lower = 0; lower < length / 2; ++lower) {
        const int64_t upper = length - 1 - lower;
        const RValue lowerValue = Get(object, lower);
        const RValue upperValue = Get(object, upper);
        const bool lowerExists = Exists(object, lower);
        const bool upperExists = Exists(object, upper);
        if (lowerExists && upperExists) {
            Put(object, lower, upperValue);
            Put(object, upper, lowerValue);
        } else if (lowerExists) {
            Put(object, upper, lowerValue);
            Delete(object, lower);
        } else if (upperExists) {
            Put(object, lower, upperValue);
            Delete(object, upper);
        }
    }
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
}

void F_JS_Array_shift(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    if (length == 0) {
        PutLength(object, 0);
        RValue_Release(result);
        return;
    }
    RValue first = Get(object, 0);
    if (first.Kind() == VALUE_UNSET) first = RValue();
    for (int64_t k = 1; k < length; ++k) {
        if (Exists(object, k)) {
            Put(object, k - 1, Get(object, k));
        } else {
            Delete(object, k - 1);
        }
    }
    Delete(object, length - 1);
    PutLength(object, length - 1);
    RValue_Release(result);
    *result = std::move(first);
}

void F_JS_Array_slice(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    const int64_t start = RelativeIndex(argc, args, 0, 0, length);
    const int64_t end = RelativeIndex(argc, args, 1, length, length);
    RValue made;
    if (!JS_CreateArray(&made, 0)) return;
    GCContextScope keep(made.pObj);
    for (int64_t k = start; k < end; ++k) CopyExisting(object, k, made.pObj, k - start);
    RValue_Release(result);
    *result = std::move(made);
}

void F_JS_Array_splice(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = SelfObject(self);
    if (!object) return;
    const int64_t length = LengthOf(object);
    const int64_t start = RelativeIndex(argc, args, 0, 0, length);
    int64_t deleteCount = argc > 1 && args[1].Kind() != VALUE_UNDEFINED ? QXGI32(args, 1) : 0;
    if (deleteCount < 0) deleteCount = 0;
    if (deleteCount > length - start) deleteCount = length - start;
    const int64_t itemCount = argc > 2 ? argc - 2 : 0;
    RValue made;
    if (!JS_CreateArray(&made, 0)) return;
    GCContextScope keep(made.pObj);
    for (int64_t k = 0; k < deleteCount; ++k) CopyExisting(object, start + k, made.pObj, k);
    const auto move = [&](int64_t from, int64_t to) {
        if (Exists(object, from)) {
            Put(object, to, Get(object, from));
        } else {
            Delete(object, to);
        }
    };
    if (itemCount < deleteCount) {
        for (int64_t k = start; k < length - deleteCount; ++k) move(k + deleteCount, k + itemCount);
        for (int64_t k = length; k > length - deleteCount + itemCount; --k) Delete(object, k - 1);
    } else if (itemCount > deleteCount) {
        for (int64_t k = length - deleteCount; k > start; --k) move(k + deleteCount - 1, k + itemCount - 1);
    }
    for (int64_t i = 0; i < itemCount; ++i) Put(object, start + i, args[2 + i]);
    PutLength(object, length - deleteCount + itemCount);
    RValue_Release(result);
    *result = std::move(made);
}

void F_JS_Array_unshift(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    if (!store) return;
    const int64_t count = store->slotCount;
    if (argc <= 0) {
        SetLength(result, count);
        return;
    }
    const int64_t length = count + argc;
    if (!ElementStore_Resize(store, length, VALUE_UNSET)) return;
    // Raw moves: the values keep their counts, holes stay holes.
    std::memmove(static_cast<void*>(store->slots + argc), static_cast<const void*>(store->slots),
                 size_t(count) * sizeof(RValue));
    GCContextScope container(store);
    for (int32_t i = 0; i < argc; ++i) {
        RValue::CopyConstruct(&store->slots[i], &args[i]);
        store->slots[i].flags = kStoredAttributes;
    }
    store->slotCount = uint32_t(length);
    SetLength(result, length);
}

void F_JS_Array_indexOf(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    if (!store) return;
    RValue_SetReal(result, -1);
    const uint32_t count = store->slotCount;
    if (count == 0) return;
    const RValue& wanted = Arg(argc, args, 0);
    const uint32_t start = argc > 1 ? uint32_t(QXGI32(args, 1)) : 0;
    for (uint32_t i = start; i < store->slotCount && i < count; ++i) {
        if (JS_StrictEquals(store->slots[i], wanted)) {
            RValue_SetReal(result, i);
            return;
        }
    }
}

void F_JS_Array_lastIndexOf(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    if (!store) return;
    RValue_SetReal(result, -1);
    const int64_t count = store->slotCount;
    int64_t start = count - 1;
    if (argc > 1) {
        const int64_t given = QXGI32(args, 1);
        if (given < start) start = given;
    }
    const RValue& wanted = Arg(argc, args, 0);
    for (int64_t i = start; i >= 0; --i) {
        if (i < int64_t(store->slotCount) && JS_StrictEquals(store->slots[i], wanted)) {
            RValue_SetReal(result, double(i));
            return;
        }
    }
}
