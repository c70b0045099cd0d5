#include "engine/object/array_iteration.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/merge_sort.h"
#include "engine/object/object_base.h"

namespace {

// Comparator answers besides -1, 0 and 1.
constexpr int32_t kAbortPending = -4;
constexpr int32_t kAbortConvert = -5;

QXObjectBase* SelfObject(CInstance* self) { return reinterpret_cast<QXObjectBase*>(self); }

RValue ObjectValue(QXObjectBase* object)
{
    RValue value;
    value.pObj = object;
    value.kind = object ? VALUE_OBJECT : VALUE_UNDEFINED;
    return value;
}

// The element store of self, or null after the TypeError "NoMessage".
QXObjectBase* StoreOf(CInstance* self)
{
    QXObjectBase* store = Array_GetStore(SelfObject(self));
    if (!store) JS_ThrowTypeError("NoMessage");
    return store;
}

// Element k of self's current store; false for a hole or an index the
// array no longer has.
bool ElementAt(QXObjectBase* array, int64_t k, RValue* out)
{
    QXObjectBase* store = Array_GetStore(array);
    if (!store || k < 0 || k >= int64_t(store->slotCount) || store->slots[k].Kind() == VALUE_UNSET) return false;
    out->AssignValue(store->slots[k]);
    return true;
}

// The callback of an iteration method and its this-value.
class Iteration {
public:
    // False (after the message is thrown) when argument 0 is not callable.
    bool Start(const char* method, int32_t argc, RValue* args, bool withThis)
    {
        m_method = method;
        if (argc < 1 || !JS_IsCallable(args[0])) {
            JS_ThrowTypeError(("Could not call comparison function from Array.prototype." + m_method).c_str());
            return false;
        }
        m_function = args[0];
        if (withThis && argc > 1 && args[1].Kind() == VALUE_OBJECT) m_self = args[1].pObj;
        return true;
    }
    // False when the method must stop (an exception is pending).
    bool Call(RValue* out, int32_t argc, RValue* args)
    {
        if (m_function.Kind() != VALUE_OBJECT || !m_function.pObj || m_function.pObj->kind != OBJECT_KIND_METHOD) {
            JS_ThrowTypeError(("Type error occurred in function called by Array.prototype." + m_method).c_str());
            return false;
        }
        return JS_CallFunction(m_self, m_self, out, m_function.pObj, argc, args) != 2;
    }
    // The three arguments of an element call: element, index, array.
    bool CallElement(RValue* out, const RValue& element, int64_t k, QXObjectBase* array)
    {
        RValue arguments[3] = {element, RValue(), ObjectValue(array)};
        RValue_SetReal(&arguments[1], double(k));
        return Call(out, 3, arguments);
    }

private:
    std::string m_method;
    RValue m_function;
    QXObjectBase* m_self = nullptr;
};

// every (stopOn false) and some (stopOn true).
void Test(const char* method, bool stopOn, RValue* result, CInstance* self, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    Iteration iteration;
    if (!store || !iteration.Start(method, argc, args, true)) return;
    QXObjectBase* array = SelfObject(self);
    const int64_t count = store->slotCount;
    bool answer = !stopOn;
    for (int64_t k = 0; k < count; ++k) {
        RValue element;
        if (!ElementAt(array, k, &element)) continue;
        RValue value;
        if (!iteration.CallElement(&value, element, k, array)) return;
        if (JS_ToBoolean(value) == stopOn) {
            answer = stopOn;
            break;
        }
    }
    RValue_SetBool(result, answer);
}

void Reduce(bool right, RValue* result, CInstance* self, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    Iteration iteration;
    if (!store || !iteration.Start(right ? "reduceRight" : "reduce", argc, args, false)) return;
    QXObjectBase* array = SelfObject(self);
    const int64_t count = store->slotCount;
    const int64_t step = right ? -1 : 1;
    int64_t k = right ? count - 1 : 0;
    RValue accumulator;
    if (argc >= 2) {
        accumulator = args[1];
    } else {
        if (count == 0) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        // The first element as stored; a hole reads as undefined.
        ElementAt(array, k, &accumulator);
        k += step;
    }
    for (; k >= 0 && k < count; k += step) {
        RValue element;
        if (!ElementAt(array, k, &element)) continue;
        RValue arguments[4] = {accumulator, element, RValue(), ObjectValue(array)};
        RValue_SetReal(&arguments[2], double(k));
        RValue next;
        if (!iteration.Call(&next, 4, arguments)) return;
        accumulator = std::move(next);
    }
    RValue_Release(result);
    *result = std::move(accumulator);
}

// The sort's comparison of two snapshot values.
class Comparator {
public:
    explicit Comparator(QXObjectBase* function) : m_function(function) {}

    // Default order: each value's text once, up front; false with the abort
    // code when a conversion fails.
    bool PrepareTexts(QXObjectBase* snapshot, int32_t* abort)
    {
        m_texts.resize(snapshot->slotCount);
        m_last.resize(snapshot->slotCount);
        for (uint32_t i = 0; i < snapshot->slotCount; ++i) {
            const RValue& value = snapshot->slots[i];
            m_last[i] = value.Kind() == VALUE_UNDEFINED || value.Kind() == VALUE_UNSET;
            if (m_last[i]) continue;
            RValue text;
            const int32_t answer = JS_ToString(&text, value);
            if (answer != 0) {
                *abort = answer == 2 ? kAbortPending : kAbortConvert;
                return false;
            }
            const char* chars = RValue_GetString(text);
            m_texts[i] = chars ? chars : "";
        }
        return true;
    }

    // -1, 0, 1 or an abort code.
    int32_t Compare(QXObjectBase* snapshot, uint32_t a, uint32_t b)
    {
        if (!m_function) {
            if (m_last[a]) return 1;
            if (m_last[b]) return -1;
            const int order = m_texts[a].compare(m_texts[b]);
            return order < 0 ? -1 : order > 0 ? 1 : 0;
        }
        RValue arguments[2] = {snapshot->slots[a], snapshot->slots[b]};
        for (RValue& argument : arguments) {
            if (argument.Kind() == VALUE_UNSET) argument = RValue();
        }
        RValue answer;
        if (JS_CallFunction(nullptr, nullptr, &answer, m_function, 2, arguments) == 2) return kAbortPending;
        const uint32_t kind = answer.Kind();
        const double number = kind == VALUE_REAL || kind == VALUE_BOOL ? answer.val : 0;
        // Truncated toward zero: results strictly between -1 and 1 are equal.
        return number <= -1 ? -1 : number >= 1 ? 1 : 0;
    }

private:
    QXObjectBase* m_function;
    std::vector<std::string> m_texts;
    std::vector<bool> m_last;
};

// Stable merge sort of the order (indices into the snapshot); 0, or the
// abort code that stopped it.
int32_t MergeSort(std::vector<uint32_t>* order, QXObjectBase* snapshot, Comparator* comparator)
{
    int32_t abort = 0;
    MergeSortOrder(
        *order,
        [&](uint32_t left, uint32_t right) {
            const int32_t c = comparator->Compare(snapshot, left, right);
            if (c < -1) abort = c;
            return c > 0;
        },
        [&] { return abort != 0; });
    return abort;
}

} // namespace

void F_JS_Array_every(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Test("every", false, result, self, argc, args);
}

void F_JS_Array_some(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Test("some", true, result, self, argc, args);
}

void F_JS_Array_forEach(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    Iteration iteration;
    if (!store || !iteration.Start("forEach", argc, args, true)) return;
    QXObjectBase* array = SelfObject(self);
    const int64_t count = store->slotCount;
    for (int64_t k = 0; k < count; ++k) {
        RValue element;
        if (!ElementAt(array, k, &element)) continue;
        RValue dropped;
        if (!iteration.CallElement(&dropped, element, k, array)) return;
    }
    RValue_Release(result);
}

void F_JS_Array_map(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    Iteration iteration;
    if (!store || !iteration.Start("map", argc, args, true)) return;
    QXObjectBase* array = SelfObject(self);
    const int64_t count = store->slotCount;
    RValue made;
    if (!JS_CreateArray(&made, 0)) return;
    GCContextScope keep(made.pObj);
    QXObjectBase* mapped = Array_GetStore(made.pObj);
    // Every slot starts as a hole: holes of self stay holes at their index.
    if (!ElementStore_Resize(mapped, count, VALUE_UNSET)) return;
    mapped->slotCount = uint32_t(count);
    for (int64_t k = 0; k < count; ++k) {
        RValue element;
        if (!ElementAt(array, k, &element)) continue;
        RValue value;
        if (!iteration.CallElement(&value, element, k, array)) return;
        if (!JS_ArrayStoreElement(mapped, k, value)) return;
    }
    RValue_Release(result);
    *result = std::move(made);
}

void F_JS_Array_filter(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    Iteration iteration;
    if (!store || !iteration.Start("filter", argc, args, true)) return;
    QXObjectBase* array = SelfObject(self);
    const int64_t count = store->slotCount;
    RValue made;
    if (!JS_CreateArray(&made, 0)) return;
    GCContextScope keep(made.pObj);
    QXObjectBase* kept = Array_GetStore(made.pObj);
    for (int64_t k = 0; k < count; ++k) {
        RValue element;
        if (!ElementAt(array, k, &element)) continue;
        RValue value;
        if (!iteration.CallElement(&value, element, k, array)) return;
        if (JS_ToBoolean(value) && !JS_ArrayStoreElement(kept, kept->slotCount, element)) return;
    }
    RValue_Release(result);
    *result = std::move(made);
}

void F_JS_Array_reduce(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Reduce(false, result, self, argc, args);
}

void F_JS_Array_reduceRight(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Reduce(true, result, self, argc, args);
}

void F_JS_Array_sort(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* store = StoreOf(self);
    if (!store) return;
    QXObjectBase* function = nullptr;
    if (argc > 0) {
        if (!JS_IsCallable(args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        function = args[0].pObj;
    }
    // The snapshot holds counted copies and stays on the GC context stack
    // (a root) while comparators run.
    const uint32_t count = store->slotCount;
    QXObjectBase* snapshot = ElementStore_Create(int32_t(count));
    GCContextScope keep(snapshot);
    for (uint32_t i = 0; i < count; ++i) RValue::CopyConstruct(&snapshot->slots[i], &store->slots[i]);
    snapshot->slotCount = count;
    Comparator comparator(function);
    int32_t abort = 0;
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    if (function || comparator.PrepareTexts(snapshot, &abort)) abort = MergeSort(&order, snapshot, &comparator);
    if (abort == kAbortPending) return;
    if (abort == kAbortConvert) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    QXObjectBase* current = Array_GetStore(SelfObject(self));
    if (current && current->slotCount == count) {
        GCContextScope container(current);
        for (uint32_t i = 0; i < count; ++i) current->slots[i].AssignValue(snapshot->slots[order[i]]);
    }
    RValue_Release(result);
    result->pObj = SelfObject(self);
    result->kind = VALUE_OBJECT;
}
