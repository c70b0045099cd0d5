// The array built-ins of array_builtins.h and the group's registration.
#include "engine/object/array_builtins.h"

#include "engine/core/string_builtins.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/operators.h"
#include "engine/object/gc.h"
#include "engine/object/merge_sort.h"

namespace {

constexpr const char* kImmutable = "Unable to resize an immutable array";

const RValue& Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i < argc ? args[i] : g_UndefinedValue;
}

QXObjectBase* AsObject(CInstance* instance)
{
    return reinterpret_cast<QXObjectBase*>(instance);
}

bool HoldsArray(const RValue& v)
{
    return v.Kind() == VALUE_ARRAY && v.pArray;
}

// The reference form of the accessor built-ins: a pointer value names the
// caller's array value, so writes reach the caller's variable.
RValue* FollowReference(RValue* v)
{
    if (v->Kind() == VALUE_PTR && v->ptr) return static_cast<RValue*>(v->ptr);
    return v;
}

// Argument 0 of the accessor built-ins, followed; the shared undefined value
// (never written) when it is missing.
RValue* AccessorTarget(int32_t argc, RValue* args)
{
    return argc > 0 ? FollowReference(&args[0]) : const_cast<RValue*>(&g_UndefinedValue);
}

// Makes stamp the current array owner for the scope, also while an error
// unwinds.
class OwnerScope {
public:
    explicit OwnerScope(int64_t stamp) : m_saved(Array_GetCurrentOwner()) { Array_SetCurrentOwner(stamp); }
    ~OwnerScope() { Array_SetCurrentOwner(m_saved); }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

private:
    int64_t m_saved;
};

// Raises format with the recorded index and length when the last access
// recorded an out-of-range index. Answers whether it did.
bool RaiseRecordedIndex(const char* format)
{
    if (!g_ArrayIndexError.set) return false;
    Error_Raise(format, g_ArrayIndexError.index, g_ArrayIndexError.length);
    return true;
}

// Reads element i of v into result with the record cleared first; false
// when the index was out of range (raised; silenced raises return here).
bool ReadElement(RValue* result, RValue* v, QXObjectBase* self, int32_t i, bool create, const char* rangeFormat)
{
    Array_ClearIndexError();
    Variable_GetArrayElement(result, v, self, i, false, create);
    return !RaiseRecordedIndex(rangeFormat);
}

bool WriteElement(RValue* v, const RValue& value, QXObjectBase* self, int32_t i, const char* rangeFormat)
{
    Array_ClearIndexError();
    Array_SetElement(v, &value, self, i);
    return !RaiseRecordedIndex(rangeFormat);
}

// Releases elements [from, to) in place, leaving them real 0.
void ReleaseRange(RefDynamicArrayOfRValue* array, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        RValue_Release(&array->items[i]);
        array->items[i].kind = VALUE_REAL;
    }
}

// ---- Sort ------------------------------------------------------------------

// A strict "a sorts before b" over snapshot elements. Merge sort asks only
// this question and never walks outside its ranges, so a comparison that is
// not consistent, raises, or sorts again inside itself cannot corrupt it.
class SortOrder {
public:
    SortOrder(const RValue& order, bool callable) : m_order(order), m_callable(callable)
    {
        if (!callable) m_ascending = RValue_ToBool(order);
    }

    bool Before(const RValue& a, const RValue& b) const
    {
        if (!m_callable) {
            const int32_t c = RValue_Compare(a, b, g_MathEpsilon, false);
            return m_ascending ? c == -1 : c == 1;
        }
        // Copies: the comparator may write to its arguments.
        RValue first(a);
        RValue second(b);
        RValue* argv[] = {&first, &second};
        RValue answer;
        QXObjectBase* method = m_order.pObj;
        Method_Call(method, method, &answer, 2, m_order, argv);
        return RValue_ToInt32(answer) < 0;
    }

private:
    const RValue& m_order;
    bool m_callable;
    bool m_ascending = true;
};

// Stable merge sort of index permutation order[] by values[].
void MergeSort(std::vector<int32_t>& order, const RValue* values, const SortOrder& sort)
{
    MergeSortOrder(
        order,
        [&](int32_t left, int32_t right) { return sort.Before(values[size_t(right)], values[size_t(left)]); },
        [] { return false; });
}

// ---- Deep equality -------------------------------------------------------------

struct ArrayPair {
    const RefDynamicArrayOfRValue* a;
    const RefDynamicArrayOfRValue* b;
};

// path holds the pairs being compared further up: meeting one again (arrays
// that contain themselves) adds nothing new, so it counts as equal. An array
// is compared with itself element by element too: one holding NaN is unequal.
bool ArraysEqual(const RefDynamicArrayOfRValue* a, const RefDynamicArrayOfRValue* b, std::vector<ArrayPair>& path)
{
    if (a->length != b->length) return false;
    for (const ArrayPair& pair : path) {
        if (pair.a == a && pair.b == b) return true;
    }
    path.push_back({a, b});
    bool equal = true;
    for (int32_t i = 0; equal && i < a->length; ++i) {
        const RValue& x = a->items[i];
        const RValue& y = b->items[i];
        if (HoldsArray(x) && HoldsArray(y)) {
            equal = ArraysEqual(x.pArray, y.pArray, path);
        } else {
            equal = RValue_Compare(x, y, g_MathEpsilon, false) == 0;
        }
    }
    path.pop_back();
    return equal;
}

// ---- Two-level writes ---------------------------------------------------------------

struct Set2DTexts {
    const char* takes;
    const char* notArray;
    const char* notRow;
    const char* range;
};

enum class Set2DResult { None, NewValue, OldValue };

void ArraySet2D(RValue* result, CInstance* self, int32_t argc, RValue* args, const Set2DTexts& texts,
                Set2DResult form)
{
    RValue* target = AccessorTarget(argc, args);
    if (target->Kind() != VALUE_ARRAY) {
        Error_Raise("%s", texts.notArray);
        return;
    }
    if (argc != 4 || !target->pArray) {
        Error_Raise("%s", texts.takes);
        return;
    }
    const int32_t i = QXGI32(args, 1);
    const int32_t j = QXGI32(args, 2);
    const RValue& value = args[3];
    QXObjectBase* selfObject = AsObject(self);

    RValue rowReference;
    {
        // Under the array's own owner the row read never copies the array.
        OwnerScope owner(target->pArray->owner);
        Array_ClearIndexError();
        Variable_GetArrayElement(&rowReference, target, selfObject, i, true, true);
    }
    if (RaiseRecordedIndex(texts.range)) return;
    RValue* row = rowReference.Kind() == VALUE_PTR ? static_cast<RValue*>(rowReference.ptr) : nullptr;
    if (!row || !HoldsArray(*row)) {
        Error_Raise("%s", texts.notRow);
        return;
    }
    if (form == Set2DResult::OldValue && !ReadElement(result, row, selfObject, j, false, texts.range)) return;
    if (!WriteElement(row, value, selfObject, j, texts.range)) return;
    if (form == Set2DResult::NewValue) *result = value;
}

} // namespace

// ---- Length ---------------------------------------------------------------------

void F_ArrayLength(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& a = Arg(argc, args, 0);
    if (HoldsArray(a)) RValue_SetReal(result, a.pArray->length);
}

void F_ArrayLength2d(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t i = argc > 1 ? QXGI32(args, 1) : 0;
    const RValue& a = Arg(argc, args, 0);
    double length = 0;
    if (HoldsArray(a) && i >= 0 && i < a.pArray->length && HoldsArray(a.pArray->items[i])) {
        length = a.pArray->items[i].pArray->length;
    }
    RValue_SetReal(result, length);
}

void F_ArrayHeight2d(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, argc == 1 && HoldsArray(args[0]) ? args[0].pArray->length : 0);
}

// ---- Element access ----------------------------------------------------------------

RValue* Direct_array_get(RValue* result, RValue* array, int32_t index, bool create)
{
    RValue* target = FollowReference(array);
    if (!HoldsArray(*target)) {
        RValue_Release(result);
        return result;
    }
    ReadElement(result, target, nullptr, index, create, "array_get :: Index [%d] out of range [%d]");
    return result;
}

void F_ArrayGet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue* target = AccessorTarget(argc, args);
    if (target->Kind() != VALUE_ARRAY) {
        Error_Raise("array_get :: argument 0 is not an array %d(%08x)", target->kind, target->kind);
        return;
    }
    if (!target->pArray || argc < 2) {
        Error_Raise("array_get :: takes 2 arguments");
        return;
    }
    const bool create = argc > 2 && QXGB(args, 2);
    const int32_t i = QXGI32(args, 1);
    ReadElement(result, target, AsObject(self), i, create, "array_get :: Index [%d] out of range [%d]");
}

namespace {

enum class SetResult { None, NewValue };

void ArraySet(RValue* result, CInstance* self, int32_t argc, RValue* args, const char* takes, const char* notArray,
              const char* range, SetResult form)
{
    RValue* target = AccessorTarget(argc, args);
    if (target->Kind() != VALUE_ARRAY) {
        Error_Raise("%s", notArray);
        return;
    }
    if (argc != 3 || !target->pArray) {
        Error_Raise("%s", takes);
        return;
    }
    const int32_t i = QXGI32(args, 1);
    if (!WriteElement(target, args[2], AsObject(self), i, range)) return;
    if (form == SetResult::NewValue) *result = args[2];
}

} // namespace

void F_ArraySet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ArraySet(result, self, argc, args, "array_set :: takes 3 arguments", "array_set :: argument 0 is not an array",
             "array_set :: variable Index [%d] out of range [%d]", SetResult::None);
}

void F_ArraySetPre(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ArraySet(result, self, argc, args, "array_set_pre :: takes 3 arguments",
             "array_set_pre :: argument 0 is not an array", "array_set_pre :: variable Index [%d] out of range [%d]",
             SetResult::NewValue);
}

void F_ArraySetPost(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kRange = "array_set_post :: variable Index [%d] out of range [%d]";
    RValue* target = AccessorTarget(argc, args);
    const int32_t i = argc > 1 ? QXGI32(args, 1) : 0;
    if (!ReadElement(result, target, AsObject(self), i, false, kRange)) return;
    // The read raised for anything but an array; a silenced raise ends here.
    if (!HoldsArray(*target)) return;
    WriteElement(target, Arg(argc, args, 2), AsObject(self), i, kRange);
}

void F_ArrayGet2D(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kRange = "array_get_2d :: variable Index [%d] out of range [%d]";
    RValue* target = AccessorTarget(argc, args);
    if (target->Kind() != VALUE_ARRAY) {
        Error_Raise("array_get_2D :: argument 0 is not an array");
        return;
    }
    if (argc != 3) {
        Error_Raise("array_get_2D :: takes 3 arguments");
        return;
    }
    const int32_t i = QXGI32(args, 1);
    const int32_t j = QXGI32(args, 2);
    QXObjectBase* selfObject = AsObject(self);
    RValue row;
    {
        OwnerScope owner(target->pArray ? target->pArray->owner : Array_GetCurrentOwner());
        if (!ReadElement(&row, target, selfObject, i, false, kRange)) return;
        if (!HoldsArray(row)) {
            Error_Raise("array_get_2D :: first referenced entry is not an array");
            return;
        }
        ReadElement(result, &row, selfObject, j, false, kRange);
    }
}

void F_ArraySet2D(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    static constexpr Set2DTexts kTexts = {
        "array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
        "array_set_2D :: first referenced entry is not an array", "array_set_2d :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, kTexts, Set2DResult::None);
}

void F_ArraySet2DPre(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    static constexpr Set2DTexts kTexts = {"array_set_2d_pre :: takes 4 arguments",
                                          "array_set_2d_pre :: argument 0 is not an array",
                                          "array_set_2D_pre :: first referenced entry is not an array",
                                          "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, kTexts, Set2DResult::NewValue);
}

void F_ArraySet2DPost(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    static constexpr Set2DTexts kTexts = {"array_set_2d_post :: takes 4 arguments",
                                          "array_set_2d_post :: argument 0 is not an array",
                                          "array_set_2D_post :: first referenced entry is not an array",
                                          "array_set_2d_post :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, kTexts, Set2DResult::OldValue);
}

// ---- Whole arrays -----------------------------------------------------------------

void F_ArrayEquals(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        Error_Raise("array_equals :: takes 2 arguments");
        return;
    }
    if (!HoldsArray(args[0])) {
        Error_Raise("array_equals :: argument 0 is not an array");
        return;
    }
    if (!HoldsArray(args[1])) {
        Error_Raise("array_equals :: argument 1 is not an array");
        return;
    }
    std::vector<ArrayPair> path;
    const bool equal = ArraysEqual(args[0].pArray, args[1].pArray, path);
    RValue_Release(result);
    result->val = equal ? 1.0 : 0.0;
    result->kind = VALUE_BOOL;
}

void F_ArrayCreate(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t n = argc > 0 ? QXGI32(args, 0) : 0;
    RValue_Release(result);
    RefDynamicArrayOfRValue* array = Array_New();
    array->owner = Array_GetCurrentOwner();
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    QXObjectBase* container = GCContext_Top();
    GC_WriteBarrier(container ? container : g_ArrayFallbackContainer, array);
    if (n <= 0) return;
    if (argc < 2) {
        Array_Grow(array, n);
        return;
    }
    // The last element first, so the array grows once.
    for (int32_t i = n - 1; i >= 0; --i) Array_SetElement(result, &args[1], AsObject(self), i);
}

void F_ArrayCopy(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 5) {
        Error_Raise("array_copy :: takes 5 arguments");
        return;
    }
    if (!HoldsArray(args[0])) {
        Error_Raise("array_copy :: argument 0 is not an array");
        return;
    }
    if (!HoldsArray(args[2])) {
        Error_Raise("array_copy :: argument 2 is not an array");
        return;
    }
    const int64_t destIndex = QXGI32(args, 1);
    const int64_t srcIndex = QXGI32(args, 3);
    const int64_t count = QXGI32(args, 4);
    const RefDynamicArrayOfRValue* src = args[2].pArray;
    // Only offsets k whose source element si + k exists take part.
    const int64_t first = std::max<int64_t>(0, -srcIndex);
    const int64_t last = std::min<int64_t>(count - 1, int64_t(src->length) - 1 - srcIndex);
    if (last < first) return;
    // The source range is copied out first: dest may be src, with the
    // ranges overlapping in either direction.
    std::vector<RValue> copies(src->items + (srcIndex + first), src->items + (srcIndex + last + 1));
    for (int64_t k = last; k >= first; --k) {
        const int64_t at = destIndex + k;
        if (at < 0 || at > INT32_MAX) continue;
        Array_SetElement(&args[0], &copies[size_t(k - first)], AsObject(self), int32_t(at));
    }
}

namespace {

// Argument 0 as a mutable array, or null after raising notArray or the
// immutable text.
RefDynamicArrayOfRValue* ResizableArray(int32_t argc, RValue* args, const char* notArray)
{
    if (argc < 1 || !HoldsArray(args[0])) {
        Error_Raise("%s", notArray);
        return nullptr;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (array->arrayFlags & ARRAY_FLAG_IMMUTABLE) {
        Error_Raise("%s", kImmutable);
        return nullptr;
    }
    return array;
}

} // namespace

void F_ArrayResize(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RefDynamicArrayOfRValue* array = ResizableArray(argc, args, "array_resize :: argument 0 is not an array");
    if (!array) return;
    const int32_t n = argc > 1 ? QXGI32(args, 1) : array->length;
    // A negative size has no meaning: the array stays as it is.
    if (n < 0) return;
    if (n > array->length) {
        Array_Grow(array, n);
        return;
    }
    ReleaseRange(array, n, array->length);
    array->length = n;
}

void F_ArrayPush(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || !HoldsArray(args[0])) {
        Error_Raise("array_push :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    OwnerScope owner(array->owner);
    const int64_t base = array->length;
    for (int32_t k = argc - 1; k >= 1; --k) {
        const int64_t at = base + k - 1;
        if (at > INT32_MAX) continue;
        Array_SetElement(&args[0], &args[k], AsObject(self), int32_t(at));
    }
}

void F_ArrayPop(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RefDynamicArrayOfRValue* array = ResizableArray(argc, args, "array_pop :: argument 0 is not an array");
    RValue_Release(result);
    if (!array || array->length == 0) return;
    RValue* last = &array->items[array->length - 1];
    *result = *last;
    RValue_Release(last);
    --array->length;
}

void F_ArrayInsert(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t i = argc > 1 ? QXGI32(args, 1) : 0;
    if (i < 0) {
        Error_Raise("array_insert :: base index cannot be negative");
        return;
    }
    RefDynamicArrayOfRValue* array = ResizableArray(argc, args, "array_insert :: argument 0 is not an array");
    if (!array) return;
    const int32_t count = argc - 2;
    if (count <= 0) return;
    const int32_t oldLength = array->length;
    Array_Grow(array, int64_t(std::max(oldLength, i)) + count);
    if (i < oldLength) {
        // Moved raw: the moved values keep their counts, and the slots they
        // left are cleared without a release.
        std::memmove(static_cast<void*>(array->items + i + count), array->items + i,
                     size_t(oldLength - i) * sizeof(RValue));
        std::memset(static_cast<void*>(array->items + i), 0, size_t(count) * sizeof(RValue));
    }
    OwnerScope owner(array->owner);
    for (int32_t k = count - 1; k >= 0; --k) {
        Array_SetElement(&args[0], &args[2 + k], AsObject(self), i + k);
    }
}

void F_ArrayDelete(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t i = argc > 1 ? QXGI32(args, 1) : 0;
    const int32_t requested = argc > 2 ? QXGI32(args, 2) : 0;
    if (i < 0) {
        Error_Raise("array_delete :: base index cannot be negative");
        return;
    }
    RefDynamicArrayOfRValue* array = ResizableArray(argc, args, "array_delete :: argument 0 is not an array");
    if (!array) return;
    const int32_t length = array->length;
    if (i > length) {
        Error_Raise("array_delete :: index is not within the array bounds");
        return;
    }
    // A negative count has no meaning: nothing is deleted.
    const int32_t count = std::clamp(requested, 0, length - i);
    if (count == 0) return;
    ReleaseRange(array, i, i + count);
    std::memmove(static_cast<void*>(array->items + i), array->items + i + count,
                 size_t(length - i - count) * sizeof(RValue));
    std::memset(static_cast<void*>(array->items + length - count), 0, size_t(count) * sizeof(RValue));
    array->length = length - count;
}

void F_ArraySort(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || !HoldsArray(args[0])) {
        Error_Raise("array_delete :: argument 0 is not an array");
        return;
    }
    const RValue& order = Arg(argc, args, 1);
    const bool callable = order.Kind() == VALUE_OBJECT && order.pObj && order.pObj->kind == OBJECT_KIND_METHOD;
    const SortOrder sort(order, callable);
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (array->arrayFlags & ARRAY_FLAG_IMMUTABLE) {
        Error_Raise("%s", kImmutable);
        return;
    }
    // Sorted from a counted snapshot: the comparator may change or resize
    // the array meanwhile without touching what is being sorted. The
    // snapshot is an array of its own on the GC context stack, so a
    // collection inside the comparator keeps what only the snapshot holds.
    const int32_t length = array->length;
    RValue held;
    held.pArray = Array_New();
    held.kind = VALUE_ARRAY;
    RefDynamicArrayOfRValue* snapshot = held.pArray;
    GCContext_Push(snapshot);
    struct PopOnExit {
        ~PopOnExit() { GCContext_Pop(1); }
    } pop;
    if (length > 0) Array_Grow(snapshot, length);
    for (int32_t i = 0; i < length; ++i) snapshot->items[i] = array->items[i];
    std::vector<int32_t> permutation(size_t(length), 0);
    for (int32_t i = 0; i < length; ++i) permutation[size_t(i)] = i;
    MergeSort(permutation, snapshot->items, sort);
    // A comparator that changed the array's length or made it immutable
    // keeps its changes; the sorted order is not written over them.
    if (array->length != length || (array->arrayFlags & ARRAY_FLAG_IMMUTABLE)) return;
    GCContext_Push(array);
    for (int32_t i = 0; i < length; ++i) array->items[i] = snapshot->items[permutation[size_t(i)]];
    GCContext_Pop(1);
}

void F_ArraySetOwner(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc > 0) Array_SetCurrentOwner(Arg_GetInt64(args, 0));
}

// ---- Registration ----------------------------------------------------------------

void Function_Array_Init()
{
    static constexpr BuiltinTableRow kEntries[] = {
        {"is_bool", F_IsBool, 1},
        {"is_real", F_IsReal, 1},
        {"is_numeric", F_IsNumeric, 1},
        {"is_string", F_IsString, 1},
        {"is_array", F_IsArray, 1},
        {"is_undefined", F_IsUndefined, 1},
        {"is_int32", F_IsInt32, 1},
        {"is_int64", F_IsInt64, 1},
        {"is_ptr", F_IsPtr, 1},
        {"is_vec3", F_IsVec3, 1},
        {"is_vec4", F_IsVec4, 1},
        {"is_matrix", F_IsMatrix, 1},
        {"is_struct", F_IsStruct, 1},
        {"qxAsm", F_qxAsm, 1},
        {"method", F_Method, 2},
        {"method_get_index", F_MethodGetIndex, 1},
        {"method_get_self", F_MethodGetSelf, 1},
        {"is_method", F_IsMethod, 1},
        {"is_nan", F_IsNan, 1},
        {"is_infinity", F_IsInfinity, 1},
        {"typeof", F_Typeof, 1},
        {"instanceof", F_Instanceof, 1},
        {"array_length", F_ArrayLength, 1},
        {"array_length_1d", F_ArrayLength, 1},
        {"array_length_2d", F_ArrayLength2d, 2},
        {"array_height_2d", F_ArrayHeight2d, 1},
        {"array_get", F_ArrayGet, 2},
        {"array_set", F_ArraySet, 3},
        {"array_set_pre", F_ArraySetPre, 3},
        {"array_set_post", F_ArraySetPost, 3},
        {"array_get_2D", F_ArrayGet2D, 2},
        {"array_set_2D", F_ArraySet2D, 3},
        {"array_set_2D_pre", F_ArraySet2DPre, 3},
        {"array_set_2D_post", F_ArraySet2DPost, 3},
        {"array_equals", F_ArrayEquals, 2},
        {"array_create", F_ArrayCreate, -1},
        {"array_copy", F_ArrayCopy, 5},
        {"array_resize", F_ArrayResize, 2},
        {"array_push", F_ArrayPush, -1},
        {"array_pop", F_ArrayPop, 1},
        {"array_insert", F_ArrayInsert, -1},
        {"array_delete", F_ArrayDelete, 3},
        {"array_sort", F_ArraySort, 2},
        {"@@array_set_owner@@", F_ArraySetOwner, 1},
    };
    Function_AddTable(kEntries);
}

void Function_WeakRef_Init()
{
    Function_Add("weak_ref_create", F_WeakRefCreate, 1, false);
    Function_Add("weak_ref_alive", F_WeakRefAlive, 1, false);
    Function_Add("weak_ref_any_alive", F_WeakRefAnyAlive, -1, false);
}
