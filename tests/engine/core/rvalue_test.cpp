#include "engine/core/rvalue.h"

#include "engine/core/array.h"
#include "engine/core/memory_manager.h"
#include "engine/object/object_free.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Counts its destructions; may hold a value of its own.
struct Owned : OwnedObject {
    explicit Owned(int* destroyed) : destroyed(destroyed) {}
    ~Owned() override { ++*destroyed; }
    int* destroyed;
    RValue inner;
};

RValue OwnedPointer(Owned* object, bool owned)
{
    RValue v;
    v.ptr = object;
    v.flags = owned ? RVFLAG_OWNED : 0;
    v.kind = VALUE_PTR;
    return v;
}

RValue String(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

// A text long enough to be a large block in every build, so the manager's
// byte total shows when it is freed.
const std::string kLongText(600, 's');

TEST(RValueTest, UndefinedValueAndConstructors)
{
    EXPECT_EQ(g_UndefinedValue.kind, VALUE_UNDEFINED);
    EXPECT_EQ(g_UndefinedValue.flags, 0u);
    EXPECT_EQ(g_UndefinedValue.v64, 0);
    RValue seven(7);
    EXPECT_EQ(seven.kind, VALUE_REAL);
    EXPECT_EQ(seven.val, 7.0);
    RValue v(3);
    RValue_SetUnset(&v);
    EXPECT_EQ(v.kind, VALUE_UNSET);
    EXPECT_EQ(v.v64, 0);
    EXPECT_STREQ(EmptyString, "");
}

// Kinds without references copy all 16 bytes into dirty storage.
TEST(RValueTest, CopyConstructOfPlainKinds)
{
    struct Case {
        const char* name;
        std::function<void(RValue&)> make;
    };
    static int object;
    const Case cases[] = {
        {"real", [](RValue& v) { v.val = -2.5, v.kind = VALUE_REAL; }},
        {"int32", [](RValue& v) { v.v64 = 0, v.v32 = -7, v.kind = VALUE_INT32; }},
        {"int64", [](RValue& v) { v.v64 = INT64_MIN + 3, v.kind = VALUE_INT64; }},
        {"bool", [](RValue& v) { v.val = 1.0, v.kind = VALUE_BOOL; }},
        {"pointer, full width", [](RValue& v) { v.ptr = &object, v.flags = 0, v.kind = VALUE_PTR; }},
        {"iterator", [](RValue& v) { v.ptr = &object, v.kind = VALUE_ITERATOR; }},
        {"undefined", [](RValue& v) { RValue_Release(&v); }},
        {"unset", [](RValue& v) { RValue_SetUnset(&v); }},
        {"null", [](RValue& v) { v.v64 = 0, v.kind = VALUE_NULL; }},
        {"property flags and high kind bits", [](RValue& v) { v.val = 1, v.flags = 7, v.kind = 0x05000000 | VALUE_REAL; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue src;
        c.make(src);
        alignas(RValue) unsigned char storage[sizeof(RValue)];
        std::memset(storage, 0xCD, sizeof storage);
        auto* dst = reinterpret_cast<RValue*>(storage);
        RValue::CopyConstruct(dst, &src);
        EXPECT_EQ(std::memcmp(dst, &src, sizeof(RValue)), 0);
    }
}

TEST(RValueTest, CopyAssignAndReleaseCountStringReferences)
{
    RValue a = String("text");
    RefString* s = a.pRefString;
    EXPECT_EQ(s->refCount, 1);
    {
        RValue b(a);
        EXPECT_EQ(b.pRefString, s);
        EXPECT_EQ(s->refCount, 2);
        RValue c;
        c = b;
        EXPECT_EQ(s->refCount, 3);
    }
    EXPECT_EQ(s->refCount, 1);

    RValue moved(std::move(a));
    EXPECT_EQ(a.kind, VALUE_UNDEFINED);
    EXPECT_EQ(s->refCount, 1);
    RValue target = String("other");
    target = std::move(moved);
    EXPECT_EQ(target.pRefString, s);
    EXPECT_EQ(moved.kind, VALUE_UNDEFINED);
    EXPECT_EQ(s->refCount, 1);
}

TEST(RValueTest, SelfAssignmentChangesNothing)
{
    int destroyed = 0;
    RValue str = String("self");
    RValue ptr = OwnedPointer(new Owned(&destroyed), true);
    RValue real(4);
    for (RValue* v : {&str, &ptr, &real}) {
        unsigned char before[sizeof(RValue)];
        std::memcpy(before, static_cast<void*>(v), sizeof(RValue));
        *v = *v;
        *v = std::move(*v);
        v->AssignValue(*v);
        EXPECT_EQ(std::memcmp(v, before, sizeof(RValue)), 0);
    }
    EXPECT_EQ(str.pRefString->refCount, 1);
    EXPECT_STREQ(str.pRefString->Get(), "self");
    EXPECT_EQ(destroyed, 0);
}

TEST(RValueTest, AssignOverTheSameString)
{
    RValue a = String("shared");
    RValue b = a;
    RefString* s = a.pRefString;
    b = a;
    a = b;
    EXPECT_EQ(s->refCount, 2);
    EXPECT_STREQ(a.pRefString->Get(), "shared");
    EXPECT_STREQ(b.pRefString->Get(), "shared");
}

// The source lives only inside what the assignment releases: it must be
// taken before the owner dies.
TEST(RValueTest, AssignFromInsideTheReleasedContent)
{
    int destroyed = 0;
    auto* holder = new Owned(&destroyed);
    RValue_NewString(&holder->inner, "kept");
    RValue v = OwnedPointer(holder, true);
    v = holder->inner;
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(v.Kind(), VALUE_STRING);
    EXPECT_STREQ(v.pRefString->Get(), "kept");
    EXPECT_EQ(v.pRefString->refCount, 1);

    RValue_SetString(&v, v.pRefString->Get());
    EXPECT_STREQ(v.pRefString->Get(), "kept");
}

TEST(RValueTest, OwnedPointerIsDestroyedExactlyOnce)
{
    struct Case {
        const char* name;
        std::function<void(RValue&)> release; // the value is destroyed afterwards
    };
    const Case cases[] = {
        {"destructor form twice", [](RValue& v) { v.ReleaseContent(), v.ReleaseContent(); }},
        {"release to undefined", [](RValue& v) { RValue_Release(&v); }},
        {"value assigned over", [](RValue& v) { v = RValue(1); }},
        {"int assigned over", [](RValue& v) { v = 5; }},
        {"string assigned over", [](RValue& v) { v = "x"; }},
        {"moved away", [](RValue& v) { RValue other = std::move(v); }},
        // A copy does not own: two owners would delete twice.
        {"copied", [](RValue& v) {
             RValue copy(v);
             EXPECT_EQ(copy.flags & RVFLAG_OWNED, 0u);
             RValue assigned;
             assigned = v;
             EXPECT_EQ(assigned.flags & RVFLAG_OWNED, 0u);
         }},
    };
    for (bool owned : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (owned ? ", owned" : ", not owned"));
            int destroyed = 0;
            auto* object = new Owned(&destroyed);
            {
                RValue v = OwnedPointer(object, owned);
                c.release(v);
            }
            EXPECT_EQ(destroyed, owned ? 1 : 0);
            if (!owned) delete object;
        }
    }
}

TEST(RValueTest, IntAssignmentOverAStringLeavesAReal)
{
    RValue a = String("number soon");
    RValue b = a;
    RefString* s = a.pRefString;
    b.flags = RVFLAG_WRITABLE;
    b = 5;
    EXPECT_EQ(s->refCount, 1);
    EXPECT_EQ(b.kind, VALUE_REAL);
    EXPECT_EQ(b.val, 5.0);
    EXPECT_EQ(b.flags, 0u);
}

TEST(RValueTest, NewStringOfNullHasNoText)
{
    RValue v;
    RValue_NewString(&v, nullptr);
    EXPECT_EQ(v.Kind(), VALUE_STRING);
    ASSERT_NE(v.pRefString, nullptr);
    EXPECT_EQ(v.pRefString->Get(), nullptr);
    EXPECT_EQ(v.pRefString->length, 0);
    EXPECT_EQ(v.pRefString->refCount, 1);

    RValue copy = v;
    EXPECT_EQ(v.pRefString->refCount, 2);
    v = "now text";
    EXPECT_EQ(v.pRefString->length, 8);
    EXPECT_EQ(copy.pRefString->refCount, 1);

    RValue nullString;
    nullString.pRefString = nullptr;
    nullString.kind = VALUE_STRING;
    RValue alsoNull = nullString; // a null RefString reads as no text and holds nothing
    RValue_Release(&alsoNull);
}

TEST(RValueTest, LastReleaseFreesTheText)
{
    MemoryManager::EnablePools();
    uint64_t total = MemoryManager::GetTotalBytes();
    RValue first = String(kLongText.c_str());
    uint64_t withText = MemoryManager::GetTotalBytes();
    EXPECT_GE(withText, total + kLongText.size() + 1);
    EXPECT_EQ(first.pRefString->length, int32_t(kLongText.size()));

    RValue second = first;
    RValue_Release(&first);
    EXPECT_EQ(first.kind, VALUE_UNDEFINED);
    EXPECT_EQ(first.v64, 0);
    EXPECT_EQ(MemoryManager::GetTotalBytes(), withText);
    EXPECT_EQ(second.pRefString->Get(), kLongText);

    RValue_Release(&second);
    EXPECT_EQ(MemoryManager::GetTotalBytes(), total);
}

// A value holding the array, made from a bit copy that holds nothing.
RValue ArrayValue(RefDynamicArrayOfRValue* array)
{
    RValue bits;
    bits.pArray = array;
    bits.kind = VALUE_ARRAY;
    RValue held(bits);
    bits.pArray = nullptr;
    return held;
}

TEST(RValueTest, ArrayCountsAndOwnerStamp)
{
    const int64_t savedOwner = Array_GetCurrentOwner();
    Array_SetCurrentOwner(77);
    auto* array = new RefDynamicArrayOfRValue();
    {
        RValue a = ArrayValue(array);
        EXPECT_EQ(array->refCount, 1);
        EXPECT_EQ(array->owner, 77); // an unowned array is claimed on copy
        RValue b = a;
        EXPECT_EQ(array->refCount, 2);

        // Assigning the array over a holder of the same array keeps the count.
        b = a;
        a = b;
        a = a;
        EXPECT_EQ(array->refCount, 2);
        Array_SetCurrentOwner(78);
        b = 1;
        EXPECT_EQ(array->refCount, 1);
        EXPECT_EQ(array->owner, 77);

        RValue nullArray;
        nullArray.pArray = nullptr;
        nullArray.kind = VALUE_ARRAY;
        RValue copy = nullArray; // a null array takes no count and no stamp
        a = copy;
        EXPECT_EQ(array->refCount, 0);
        EXPECT_EQ(a.pArray, nullptr);
    }
    EXPECT_EQ(array->refCount, 0);
    GC_DisposeObject(array, false);
    Array_SetCurrentOwner(savedOwner);
}

TEST(RValueTest, StringHelpers)
{
    struct Case {
        const char* a;
        const char* b;
        const char* expected; // null: null result
    };
    const Case cases[] = {
        {"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"ab", nullptr, "ab"},
        {"", "", ""},         {nullptr, nullptr, nullptr}, {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        char* joined = String_Concat(c.a, c.b);
        if (!c.expected) {
            EXPECT_EQ(joined, nullptr);
        } else {
            ASSERT_NE(joined, nullptr);
            EXPECT_STREQ(joined, c.expected);
        }
        MemoryManager::Free(joined);
    }
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
    char* copy = String_Duplicate("dup");
    EXPECT_STREQ(copy, "dup");
    MemoryManager::Free(copy);
    String_Release(nullptr);
}

} // namespace
