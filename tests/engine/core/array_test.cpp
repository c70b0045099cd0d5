#include "engine/core/array.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_object.h"
#include "tests/engine/core/object_cleanup.h"

namespace {

constexpr int64_t kOwnerA = 0x1000;
constexpr int64_t kOwnerB = 0x2000;

// Runs as owner A. Every object a test creates (arrays, clones, exception
// structs, property objects) is found in the object table and disposed.
class ArrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedOwner = Array_GetCurrentOwner();
        Array_SetCurrentOwner(kOwnerA);
        Array_ClearIndexError();
        m_contextDepth = GCContext_Depth();
        m_before = object_cleanup::SnapshotObjects();
    }
    void TearDown() override
    {
        EXPECT_EQ(GCContext_Depth(), m_contextDepth);
        object_cleanup::DisposeObjectsSince(m_before);
        Array_SetCurrentOwner(m_savedOwner);
        Array_ClearIndexError();
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
    }

    std::unordered_set<QXObjectBase*> m_before;
    int64_t m_savedOwner = 0;
    int32_t m_contextDepth = 0;
};

// A value holding a new array of reals (count 1) with the given owner.
RValue ArrayOf(std::initializer_list<double> reals, int64_t owner = 0)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int32_t(reals.size()));
    int32_t i = 0;
    for (double real : reals) array->items[i++].val = real;
    array->owner = owner;
    RValue v;
    v.pArray = array;
    v.kind = VALUE_ARRAY;
    return v;
}

RValue Real(double real)
{
    RValue v;
    v.val = real;
    v.kind = VALUE_REAL;
    return v;
}

RValue String(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

RValue ObjectValue(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

RValue NullArray()
{
    RValue v;
    v.pArray = nullptr;
    v.kind = VALUE_ARRAY;
    return v;
}

RValue Unset()
{
    RValue v;
    RValue_SetUnset(&v);
    return v;
}

// The reals of an array value; a non-real element reads as -999.
std::vector<double> Reals(const RValue& v)
{
    std::vector<double> reals;
    if (v.Kind() != VALUE_ARRAY || !v.pArray) return reals;
    for (int32_t i = 0; i < v.pArray->length; ++i) {
        const RValue& item = v.pArray->items[i];
        reals.push_back(item.Kind() == VALUE_REAL ? item.val : -999);
    }
    return reals;
}

// The message of the runtime error that action raises, or "" when none.
std::string RaisedMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const QXDKLException& exception) {
        const RValue& value = exception.value;
        if (value.Kind() != VALUE_OBJECT || !value.pObj) return "<not a struct>";
        const RValue* message = value.pObj->FindSlotByName("message");
        if (!message || message->Kind() != VALUE_STRING) return "<no message>";
        return message->pRefString->Get();
    }
    return "";
}

void ExpectRecord(int32_t index, int32_t length)
{
    EXPECT_TRUE(g_ArrayIndexError.set);
    EXPECT_EQ(g_ArrayIndexError.index, index);
    EXPECT_EQ(g_ArrayIndexError.secondIndex, 0);
    EXPECT_EQ(g_ArrayIndexError.length, length);
    EXPECT_EQ(g_ArrayIndexError.secondLength, -1);
}

// The two writers that share the copy-on-write decision: b[index] = value.
struct Writer {
    const char* name;
    void (*write)(RValue* holder, int32_t index, double value);
};
const Writer kWriters[] = {
    {"Array_SetValue",
     [](RValue* holder, int32_t index, double value) {
         RValue v = Real(value);
         Array_SetValue(holder, &v, nullptr, index);
     }},
    {"Array_GetWritable",
     [](RValue* holder, int32_t index, double value) {
         if (RValue* element = Array_GetWritable(holder, index)) *element = int(value);
     }},
};

TEST_F(ArrayTest, CopyOnWriteDecision)
{
    struct Case {
        const char* name;
        bool shared;
        int64_t arrayOwner;
        bool copies;
    };
    const Case cases[] = {
        {"shared, other owner: copy", true, kOwnerB, true},
        {"sole holder, other owner: in place", false, kOwnerB, false},
        {"shared, current owner: in place", true, kOwnerA, false},
        {"sole holder, current owner: in place", false, kOwnerA, false},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            RValue a = ArrayOf({1, 2}, c.arrayOwner);
            RefDynamicArrayOfRValue* original = a.pArray;
            RValue b;
            if (c.shared) {
                b = a; // count 2
            } else {
                b = std::move(a); // a gives up its hold: count 1
            }
            writer.write(&b, 0, 5);
            EXPECT_EQ(b.pArray != original, c.copies);
            EXPECT_EQ(Reals(b), (std::vector<double>{5, 2}));
            if (c.copies) {
                EXPECT_EQ(Reals(a), (std::vector<double>{1, 2}));
                EXPECT_EQ(original->refCount, 1);
                EXPECT_EQ(b.pArray->refCount, 1);
                EXPECT_EQ(b.pArray->owner, kOwnerA);
            } else {
                EXPECT_EQ(original->refCount, c.shared ? 2 : 1);
                EXPECT_EQ(original->owner, c.arrayOwner);
            }
        }
    }
}

TEST_F(ArrayTest, WritePastTheEndGrowsWithRealZeros)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        RValue a = ArrayOf({1, 2});
        writer.write(&a, 10, 7);
        EXPECT_EQ(Array_GetLength(a.pArray), 11);
        EXPECT_EQ(Reals(a), (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
        writer.write(&a, 11, 8);
        EXPECT_EQ(Array_GetLength(a.pArray), 12);
        EXPECT_EQ(Array_GetElement(a.pArray, 11)->val, 8);
    }
}

TEST_F(ArrayTest, NegativeIndexIsRecordedAndNothingIsWritten)
{
    RValue a = ArrayOf({1, 2});
    RValue five = Real(5);
    Array_SetElement(&a, &five, nullptr, -1);
    ExpectRecord(-1, 2);
    EXPECT_EQ(Reals(a), (std::vector<double>{1, 2}));

    Array_ClearIndexError();
    EXPECT_EQ(Array_GetWritable(&a, -3), nullptr);
    ExpectRecord(-3, 2);
    Array_ClearIndexError();
    Array_SetValue(&a, &five, nullptr, -2);
    ExpectRecord(-2, 2);
    EXPECT_EQ(Reals(a), (std::vector<double>{1, 2}));
}

// a[5] = a[0]: the source element moves with the block the write grows.
TEST_F(ArrayTest, GrowingWriteOfAnElementOfTheSameArray)
{
    RValue a = ArrayOf({});
    RValue text = String("kept");
    Array_SetElement(&a, &text, nullptr, 0);
    RefString* shared = text.pRefString;
    Array_SetElement(&a, Array_GetElement(a.pArray, 0), nullptr, 5);
    ASSERT_EQ(Array_GetLength(a.pArray), 6);
    EXPECT_EQ(Array_GetElement(a.pArray, 5)->pRefString, shared);
    EXPECT_EQ(shared->refCount, 3);
}

TEST_F(ArrayTest, CloneCountsItsElements)
{
    EXPECT_EQ(Array_Clone(nullptr, kOwnerA), nullptr);
    RValue inner = ArrayOf({9});
    RValue text = String("t");
    RValue outer = ArrayOf({0, 0, 0}, kOwnerB);
    outer.pArray->items[0] = text;
    outer.pArray->items[1] = inner;
    outer.pArray->arrayFlags = ARRAY_FLAG_IMMUTABLE;
    Array_IncRef(outer.pArray);

    RefDynamicArrayOfRValue* clone = Array_Clone(outer.pArray, kOwnerB + 1);
    EXPECT_EQ(outer.pArray->refCount, 1);
    EXPECT_EQ(clone->refCount, 1);
    EXPECT_EQ(clone->owner, kOwnerB + 1);
    EXPECT_EQ(clone->arrayFlags, 0);
    ASSERT_EQ(clone->length, 3);
    EXPECT_EQ(clone->items[0].pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->refCount, 3);
    EXPECT_EQ(clone->items[1].pArray, inner.pArray);
    EXPECT_EQ(inner.pArray->refCount, 3);
    EXPECT_EQ(clone->items[2].Kind(), VALUE_REAL);
    for (int32_t i = 0; i < clone->length; ++i) RValue_Release(&clone->items[i]);
}

TEST_F(ArrayTest, ElementWriteTurnsANonArrayIntoAnArray)
{
    using Write = std::function<void(RValue*)>;
    const struct {
        const char* name;
        Write write;
    } writers[] = {
        {"Array_SetValue",
         [](RValue* v) {
             RValue seven = Real(7);
             Array_SetValue(v, &seven, nullptr, 3);
         }},
        {"Array_GetWritable", [](RValue* v) { *Array_GetWritable(v, 3) = 7; }},
        {"Variable_GetArrayElement",
         [](RValue* v) {
             RValue pointer;
             EXPECT_TRUE(Variable_GetArrayElement(&pointer, v, nullptr, 3, true, true));
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        RValue v = String("abc");
        RValue other = v;
        RefString* text = v.pRefString;
        ASSERT_EQ(text->refCount, 2);
        writer.write(&v);
        EXPECT_EQ(text->refCount, 1);
        ASSERT_EQ(v.Kind(), VALUE_ARRAY);
        EXPECT_EQ(Array_GetLength(v.pArray), 4);
        EXPECT_EQ(v.pArray->refCount, 1);
        EXPECT_EQ(v.pArray->owner, kOwnerA);
    }
}

TEST_F(ArrayTest, ImmutableArrays)
{
    struct Case {
        const char* name;
        bool shared;
        int64_t arrayOwner;
        bool copies; // else raises
    };
    const Case cases[] = {
        {"shared with another owner: the copy is written", true, kOwnerB, true},
        {"sole holder", false, kOwnerB, false},
        {"shared, current owner", true, kOwnerA, false},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            RValue a = ArrayOf({1, 2}, c.arrayOwner);
            a.pArray->arrayFlags = ARRAY_FLAG_IMMUTABLE;
            RValue b;
            if (c.shared) {
                b = a;
            } else {
                b = std::move(a);
            }
            RefDynamicArrayOfRValue* original = b.pArray;
            const std::string message = RaisedMessage([&] { writer.write(&b, 0, 5); });
            EXPECT_EQ(message, c.copies ? "" : "Unable to write to immutable array");
            EXPECT_EQ(Reals(b), (std::vector<double>{c.copies ? 5.0 : 1.0, 2}));
            EXPECT_EQ(original->items[0].val, 1);
            EXPECT_EQ(b.pArray->arrayFlags, c.copies ? 0 : ARRAY_FLAG_IMMUTABLE);
        }
    }
    RValue sole = ArrayOf({1});
    sole.pArray->arrayFlags = ARRAY_FLAG_IMMUTABLE;
    RValue five = Real(5);
    EXPECT_EQ(RaisedMessage([&] { Array_SetElement(&sole, &five, nullptr, 3); }),
              "Unable to write to immutable array");
    EXPECT_EQ(Array_GetLength(sole.pArray), 1);

    // Silenced: the routine returns and nothing is written.
    g_ErrorState.silenced = true;
    EXPECT_EQ(Array_GetWritable(&sole, 4), nullptr);
    Array_SetValue(&sole, &five, nullptr, 0);
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(Reals(sole), (std::vector<double>{1}));
}

TEST_F(ArrayTest, WholeValueAssignment)
{
    // Array holder, no index: plain assignment that stamps an unowned array.
    RValue holder = ArrayOf({1});
    RValue unowned = ArrayOf({2, 3});
    Array_SetValue(&holder, &unowned, nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(holder.pArray, unowned.pArray);
    EXPECT_EQ(unowned.pArray->owner, kOwnerA);
    EXPECT_EQ(unowned.pArray->refCount, 2);

    // An owned array keeps its owner; a non-array holder is overwritten.
    RValue owned = ArrayOf({4}, kOwnerB);
    RValue real = Real(1);
    Array_SetValue(&real, &owned, nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(real.pArray, owned.pArray);
    EXPECT_EQ(owned.pArray->owner, kOwnerB);
    Array_SetValue(&holder, &holder, nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(unowned.pArray->refCount, 2);
}

TEST_F(ArrayTest, VariableGetArrayElementReads)
{
    struct Case {
        int32_t index;
        bool found;
        double value;
    };
    const Case cases[] = {{0, true, 1}, {1, true, 2}, {2, false, 0}, {5, false, 0}, {-1, false, 0}};
    RValue a = ArrayOf({1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Array_ClearIndexError();
        RValue result = String("old");
        EXPECT_EQ(Variable_GetArrayElement(&result, &a, nullptr, c.index, false, false), c.found);
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, c.value);
        if (c.found) {
            EXPECT_FALSE(g_ArrayIndexError.set);
        } else {
            ExpectRecord(c.index, 2);
        }
    }
    EXPECT_EQ(Array_GetLength(a.pArray), 2);

    // No index: the whole array, stamped when unowned.
    RValue whole;
    EXPECT_TRUE(Variable_GetArrayElement(&whole, &a, nullptr, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(whole.pArray, a.pArray);
    EXPECT_EQ(a.pArray->refCount, 2);
    EXPECT_EQ(a.pArray->owner, kOwnerA);

    // A null array has length 0.
    RValue none = NullArray();
    RValue result;
    EXPECT_FALSE(Variable_GetArrayElement(&result, &none, nullptr, 3, false, false));
    ExpectRecord(3, 0);
}

TEST_F(ArrayTest, VariableGetArrayElementForWrite)
{
    // Write + create on a shared array of another owner: the copy is grown,
    // the other holder keeps its length.
    RValue a = ArrayOf({1, 2}, kOwnerB);
    RValue b = a;
    RValue pointer;
    EXPECT_TRUE(Variable_GetArrayElement(&pointer, &b, nullptr, 5, true, true));
    EXPECT_EQ(Array_GetLength(a.pArray), 2);
    EXPECT_EQ(a.pArray->refCount, 1);
    ASSERT_NE(b.pArray, a.pArray);
    EXPECT_EQ(Array_GetLength(b.pArray), 6);
    EXPECT_EQ(b.pArray->owner, kOwnerA);
    // The element read for a write is an array, handed back by address.
    ASSERT_EQ(pointer.Kind(), VALUE_PTR);
    EXPECT_EQ(pointer.flags, 0u);
    EXPECT_EQ(pointer.ptr, Array_GetElement(b.pArray, 5));
    EXPECT_EQ(Array_GetElement(b.pArray, 5)->Kind(), VALUE_ARRAY);

    // Write without create: no growth; an existing element becomes an array.
    RValue c = ArrayOf({1, 2});
    EXPECT_FALSE(Variable_GetArrayElement(&pointer, &c, nullptr, 2, true, false));
    ExpectRecord(2, 2);
    EXPECT_EQ(pointer.Kind(), VALUE_REAL);
    EXPECT_TRUE(Variable_GetArrayElement(&pointer, &c, nullptr, 1, true, false));
    RValue* row = Array_GetElement(c.pArray, 1);
    ASSERT_EQ(row->Kind(), VALUE_ARRAY);
    RefDynamicArrayOfRValue* rowArray = row->pArray;
    EXPECT_TRUE(Variable_GetArrayElement(&pointer, &c, nullptr, 1, true, false));
    EXPECT_EQ(row->pArray, rowArray); // an array element is kept
}

TEST_F(ArrayTest, VariableGetArrayElementOfANonArray)
{
    RValue text = String("abc");
    RValue result;
    EXPECT_EQ(RaisedMessage([&] { Variable_GetArrayElement(&result, &text, nullptr, 0, false, false); }),
              "trying to index a variable which is not an array");

    // Without an index, or silenced: the whole value is read.
    EXPECT_TRUE(Variable_GetArrayElement(&result, &text, nullptr, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(result.pRefString, text.pRefString);
    g_ErrorState.silenced = true;
    RValue copy;
    EXPECT_TRUE(Variable_GetArrayElement(&copy, &text, nullptr, 2, false, false));
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(copy.pRefString, text.pRefString);
    g_ErrorState.silenced = false;

    // An accessor object may be indexed.
    QXObjectBase* accessor = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, false);
    RValue accessorValue = ObjectValue(accessor);
    RValue read;
    EXPECT_EQ(RaisedMessage([&] { Variable_GetArrayElement(&read, &accessorValue, nullptr, 1, false, false); }), "");
    EXPECT_EQ(read.pObj, accessor);
}

TEST_F(ArrayTest, IndexOperator)
{
    struct Case {
        RValue (*make)();
        int32_t index;
        const char* message; // "" reads element index
    };
    const Case cases[] = {
        {[] { return ArrayOf({1, 2}); }, 0, ""},
        {[] { return ArrayOf({1, 2}); }, 1, ""},
        {[] { return ArrayOf({1, 2}); }, 2, "index out of bounds request 2 maximum size is 2"},
        {[] { return ArrayOf({1, 2}); }, 5, "index out of bounds request 5 maximum size is 2"},
        {[] { return ArrayOf({1, 2}); }, -1, "index out of bounds request -1 maximum size is 2"},
        {[] { return ArrayOf({}); }, 0, "index out of bounds request 0 maximum size is 0"},
        {[] { return Real(1); }, 0, "trying to index variable that is not an array"},
        {[] { return String("ab"); }, 0, "trying to index variable that is not an array"},
        {NullArray, 0, "trying to index variable that is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " / " + std::to_string(c.index));
        const RValue v = c.make();
        RValue* element = nullptr;
        EXPECT_EQ(RaisedMessage([&] { element = v[c.index]; }), c.message);
        if (*c.message == '\0') {
            EXPECT_EQ(element, Array_GetElement(v.pArray, c.index));
            EXPECT_EQ(v.pArray->owner, kOwnerA);
        }
    }
    g_ErrorState.silenced = true;
    const RValue a = ArrayOf({1});
    EXPECT_EQ(a[1], nullptr);
    EXPECT_EQ(Real(0)[0], nullptr);
}

TEST_F(ArrayTest, BuiltinArrayArgument)
{
    const RValue a = ArrayOf({1, 2});
    const RValue real = Real(1);
    const RValue none = NullArray();
    struct Case {
        const RValue* v;
        int32_t index;
        bool found;
    };
    const Case cases[] = {{&a, 0, true}, {&a, 1, true}, {&a, 2, false}, {&a, -1, false},
                          {&real, 0, false}, {&none, 0, false}};
    for (const Case& c : cases) {
        RValue* element = Arg_GetArrayElement(c.v, c.index);
        EXPECT_EQ(element, c.found ? Array_GetElement(a.pArray, c.index) : nullptr) << c.index;
    }
    const RValue unset = Unset();
    EXPECT_EQ(RaisedMessage([&] { Arg_GetArrayElement(&unset, 0); }), "ARRAY argument is unset");
}

// What the property routines were last called with.
struct PropertyCall {
    int calls = 0;
    QXObjectBase* self = nullptr;
    QXObjectBase* other = nullptr;
    int argc = 0;
    double value = 0; // setter: the real assigned
    int64_t index = 0;
};
PropertyCall g_lastCall;

RValue* RecordingGetter(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args)
{
    g_lastCall = {g_lastCall.calls + 1, self, other, argc, 0, args[0]->v64};
    EXPECT_EQ(args[0]->Kind(), VALUE_INT64);
    *result = 42;
    return result;
}

RValue* RecordingSetter(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args)
{
    g_lastCall = {g_lastCall.calls + 1, self, other, argc, args[0]->val, args[1]->v64};
    EXPECT_EQ(args[1]->Kind(), VALUE_INT64);
    return result;
}

TEST_F(ArrayTest, PropertyObjectsRunTheirRoutines)
{
    QXObjectBase* holder = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* self = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* bound = Property_Create(holder, RecordingGetter, RecordingSetter);
    QXObjectBase* unbound = Property_Create(nullptr, RecordingGetter, RecordingSetter);

    struct Case {
        const char* name;
        QXObjectBase* property;
        QXObjectBase* self;
        QXObjectBase* runsOn;
        int32_t index;
    };
    const Case cases[] = {
        {"bound, indexed", bound, self, holder, 3},
        {"bound, no index", bound, nullptr, holder, ARRAY_INDEX_NONE},
        {"unbound runs on self", unbound, self, self, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue v = ObjectValue(c.property);
        RValue seven = Real(7);
        g_lastCall = PropertyCall();
        Array_SetValue(&v, &seven, c.self, c.index);
        EXPECT_EQ(g_lastCall.calls, 1);
        EXPECT_EQ(g_lastCall.self, c.runsOn);
        EXPECT_EQ(g_lastCall.other, c.runsOn);
        EXPECT_EQ(g_lastCall.argc, 1);
        EXPECT_EQ(g_lastCall.value, 7);
        EXPECT_EQ(g_lastCall.index, c.index);
        EXPECT_EQ(v.pObj, c.property); // the property object stays

        RValue result;
        EXPECT_TRUE(Variable_GetArrayElement(&result, &v, c.self, ARRAY_INDEX_NONE, false, false));
        EXPECT_EQ(g_lastCall.calls, 2);
        EXPECT_EQ(g_lastCall.self, c.runsOn);
        EXPECT_EQ(g_lastCall.argc, 1);
        EXPECT_EQ(g_lastCall.index, ARRAY_INDEX_NONE);
        EXPECT_EQ(result.val, 42);
    }

    // Any other value is plainly copied both ways.
    RValue plain = Real(1);
    RValue two = Real(2);
    Property_Set(&plain, &two, nullptr, 0);
    EXPECT_EQ(plain.val, 2);
    Property_Set(&plain, &plain, nullptr, 0);
    RValue copy;
    Property_Get(&copy, &plain, nullptr, 0);
    EXPECT_EQ(copy.val, 2);
}

TEST_F(ArrayTest, PropertyObjectErrors)
{
    QXObjectBase* holder = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    RValue readOnly = ObjectValue(Property_Create(holder, RecordingGetter, nullptr));
    RValue writeOnly = ObjectValue(Property_Create(holder, nullptr, RecordingSetter));
    RValue unbound = ObjectValue(Property_Create(nullptr, RecordingGetter, RecordingSetter));
    const char* const nullSelf = "Dynamically bound property called with NULL self";
    RValue value = Real(1);
    RValue result;
    const struct {
        const char* expected;
        std::function<void()> action;
    } cases[] = {
        {"Unable to set property", [&] { Property_Set(&readOnly, &value, holder, 0); }},
        {"Unable to get property", [&] { Property_Get(&result, &writeOnly, holder, 0); }},
        {nullSelf, [&] { Property_Set(&unbound, &value, nullptr, 0); }},
        {nullSelf, [&] { Property_Get(&result, &unbound, nullptr, 0); }},
    };
    g_lastCall = PropertyCall();
    for (const auto& c : cases) EXPECT_EQ(RaisedMessage(c.action), c.expected);
    EXPECT_EQ(g_lastCall.calls, 0);
}

} // namespace

namespace {

// Appends one element at a time: the length stays exact, the block is
// reallocated a logarithmic number of times, and a shrink followed by growth
// shows real zeros, never what the longer use left in the block.
TEST_F(ArrayTest, AppendsOneByOneGrowTheBlockGeometricallyAndTheLengthExactly)
{
    RValue a = ArrayOf({});
    int32_t moves = 0;
    const RValue* last = nullptr;
    for (int32_t i = 0; i < 20000; ++i) {
        const RValue value = RValue::MakeReal(i);
        Array_SetElement(&a, &value, nullptr, i);
        ASSERT_EQ(Array_GetLength(a.pArray), i + 1);
        if (a.pArray->items != last) ++moves;
        last = a.pArray->items;
    }
    EXPECT_LE(moves, 40);
    EXPECT_EQ(Array_GetElement(a.pArray, 19999)->val, 19999.0);

    a.pArray->length = 3; // as array_resize shrinks: the block stays
    Array_Grow(a.pArray, 6);
    EXPECT_EQ(Reals(a), (std::vector<double>{0, 1, 2, 0, 0, 0}));
}

} // namespace
