#include "engine/object/array_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "array_builtins_test_support.h"
#include "engine/core/compiled_code.h"
#include "engine/core/operators.h"
#include "engine/object/script_ref.h"

using namespace value_test;

namespace {

RValue R(double value)
{
    return Kind(VALUE_REAL, value);
}

class ArrayBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_owner = Array_GetCurrentOwner();
    }
    void TearDown() override
    {
        Array_SetCurrentOwner(m_owner);
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        g_MathEpsilon = MATH_EPSILON_DEFAULT;
    }

    int64_t m_owner = 0;
};

struct Case {
    const char* name;
    BuiltinRoutine routine;
    std::vector<RValue> args;
    const char* array;  // argument 0 afterwards
    const char* result;
    const char* error;  // "" when nothing is raised
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args = c.args;
        RValue result;
        const std::string error = Raised([&] { result = Call(c.routine, args); });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Describe(args.empty() ? g_UndefinedValue : args[0]), c.array);
        EXPECT_EQ(Describe(result), c.result);
    }
}

} // namespace

TEST_F(ArrayBuiltinsTest, LengthQueries)
{
    RunCases({
        {"length", F_ArrayLength, {Arr({1, 2})}, "[1,2]", "2", ""},
        {"length of empty", F_ArrayLength, {Arr({})}, "[]", "0", ""},
        {"length of a number stays undefined", F_ArrayLength, {R(5)}, "5", "undefined", ""},
        {"length_2d of a row", F_ArrayLength2d, {Arr({Arr({1, 2}), 3}), 0}, "[[1,2],3]", "2", ""},
        {"length_2d of a non-row", F_ArrayLength2d, {Arr({Arr({1, 2}), 3}), 1}, "[[1,2],3]", "0", ""},
        {"length_2d past the end", F_ArrayLength2d, {Arr({Arr({1, 2})}), 5}, "[[1,2]]", "0", ""},
        {"length_2d negative row", F_ArrayLength2d, {Arr({Arr({1, 2})}), -1}, "[[1,2]]", "0", ""},
        {"height_2d", F_ArrayHeight2d, {Arr({1, 2, 3})}, "[1,2,3]", "3", ""},
        {"height_2d with two arguments", F_ArrayHeight2d, {Arr({1, 2, 3}), 1}, "[1,2,3]", "0", ""},
    });
}

TEST_F(ArrayBuiltinsTest, PlainElementAccess)
{
    RunCases({
        {"get", F_ArrayGet, {Arr({1, 2, 3}), 1}, "[1,2,3]", "2", ""},
        {"get past the end", F_ArrayGet, {Arr({1, 2, 3}), 3}, "[1,2,3]", "undefined",
         "array_get :: Index [3] out of range [3]"},
        {"get negative", F_ArrayGet, {Arr({1, 2, 3}), -1}, "[1,2,3]", "undefined",
         "array_get :: Index [-1] out of range [3]"},
        {"get of a number", F_ArrayGet, {R(5), 0}, "5", "undefined",
         "array_get :: argument 0 is not an array 0(00000000)"},
        {"get with one argument", F_ArrayGet, {Arr({1})}, "[1]", "undefined", "array_get :: takes 2 arguments"},
        {"set", F_ArraySet, {Arr({1, 2, 3}), 1, 9}, "[1,9,3]", "undefined", ""},
        {"set grows with zeros", F_ArraySet, {Arr({1, 2, 3}), 5, 9}, "[1,2,3,0,0,9]", "undefined", ""},
        {"set negative", F_ArraySet, {Arr({1, 2, 3}), -1, 9}, "[1,2,3]", "undefined",
         "array_set :: variable Index [-1] out of range [3]"},
        {"set with two arguments", F_ArraySet, {Arr({1}), 0}, "[1]", "undefined", "array_set :: takes 3 arguments"},
        {"set on a number", F_ArraySet, {R(5), 0, 1}, "5", "undefined", "array_set :: argument 0 is not an array"},
        {"set_pre answers the new value", F_ArraySetPre, {Arr({1, 2, 3}), 1, Str("x")}, "[1,\"x\",3]", "\"x\"", ""},
        {"set_pre negative", F_ArraySetPre, {Arr({1}), -2, 0}, "[1]", "undefined",
         "array_set_pre :: variable Index [-2] out of range [1]"},
        {"set_post answers the old value", F_ArraySetPost, {Arr({1, 2, 3}), 1, 9}, "[1,9,3]", "2", ""},
        {"set_post past the end", F_ArraySetPost, {Arr({1, 2, 3}), 5, 9}, "[1,2,3]", "undefined",
         "array_set_post :: variable Index [5] out of range [3]"},
        {"set_post on a number", F_ArraySetPost, {R(5), 0, 9}, "5", "undefined",
         "trying to index a variable which is not an array"},
    });
}

TEST_F(ArrayBuiltinsTest, TwoLevelAccess)
{
    RunCases({
        {"get_2D", F_ArrayGet2D, {Arr({Arr({1, 2}), Arr({3})}), 0, 1}, "[[1,2],[3]]", "2", ""},
        {"get_2D column out of range", F_ArrayGet2D, {Arr({Arr({1, 2}), Arr({3})}), 1, 5}, "[[1,2],[3]]", "undefined",
         "array_get_2d :: variable Index [5] out of range [1]"},
        {"get_2D row out of range", F_ArrayGet2D, {Arr({Arr({1})}), 2, 0}, "[[1]]", "undefined",
         "array_get_2d :: variable Index [2] out of range [1]"},
        {"get_2D row not an array", F_ArrayGet2D, {Arr({1}), 0, 0}, "[1]", "undefined",
         "array_get_2D :: first referenced entry is not an array"},
        {"get_2D with two arguments", F_ArrayGet2D, {Arr({Arr({1})}), 0}, "[[1]]", "undefined",
         "array_get_2D :: takes 3 arguments"},
        {"get_2D of a number", F_ArrayGet2D, {R(1), 0, 0}, "1", "undefined",
         "array_get_2D :: argument 0 is not an array"},
        {"set_2D", F_ArraySet2D, {Arr({Arr({1, 2})}), 0, 1, 9}, "[[1,9]]", "undefined", ""},
        {"set_2D makes a missing row", F_ArraySet2D, {Arr({Arr({1, 2})}), 2, 1, 5}, "[[1,2],0,[0,5]]", "undefined",
         ""},
        {"set_2D turns a number row into an array", F_ArraySet2D, {Arr({7}), 0, 0, 9}, "[[9]]", "undefined", ""},
        {"set_2D negative column", F_ArraySet2D, {Arr({Arr({1, 2})}), 0, -1, 9}, "[[1,2]]", "undefined",
         "array_set_2d :: variable Index [-1] out of range [2]"},
        {"set_2D negative row", F_ArraySet2D, {Arr({Arr({1, 2})}), -1, 0, 9}, "[[1,2]]", "undefined",
         "array_set_2d :: variable Index [-1] out of range [1]"},
        {"set_2D with three arguments", F_ArraySet2D, {Arr({Arr({1})}), 0, 0}, "[[1]]", "undefined",
         "array_set_2d :: takes 4 arguments"},
        {"set_2D of a number", F_ArraySet2D, {R(1), 0, 0, 0}, "1", "undefined",
         "array_set_2d :: argument 0 is not an array"},
        {"set_2D_pre", F_ArraySet2DPre, {Arr({Arr({1, 2})}), 0, 0, 9}, "[[9,2]]", "9", ""},
        {"set_2D_pre with three arguments", F_ArraySet2DPre, {Arr({Arr({1})}), 0, 0}, "[[1]]", "undefined",
         "array_set_2d_pre :: takes 4 arguments"},
        {"set_2D_post", F_ArraySet2DPost, {Arr({Arr({1, 2})}), 0, 0, 9}, "[[9,2]]", "1", ""},
        {"set_2D_post of a number", F_ArraySet2DPost, {R(1), 0, 0, 0}, "1", "undefined",
         "array_set_2d_post :: argument 0 is not an array"},
        {"set_2D_post column out of range", F_ArraySet2DPost, {Arr({Arr({1})}), 0, 3, 9}, "[[1]]", "undefined",
         "array_set_2d_post :: variable Index [3] out of range [1]"},
    });
}

// A pointer value to the caller's array value: the accessors work on the
// pointed-to value, so the caller's variable sees the write.
TEST_F(ArrayBuiltinsTest, AccessorsFollowTheReferenceForm)
{
    RValue variable = Arr({1, 2});
    RValue reference = Kind(VALUE_PTR);
    reference.ptr = &variable;
    std::vector<RValue> set = {reference, 1, 7};
    Call(F_ArraySet, set);
    std::vector<RValue> get = {reference, 1};
    EXPECT_EQ(Describe(Call(F_ArrayGet, get)), "7");
    std::vector<RValue> set2D = {reference, 0, 0, 3};
    Call(F_ArraySet2D, set2D);
    EXPECT_EQ(Describe(variable), "[[3],7]");

    RValue direct;
    EXPECT_EQ(Describe(*Direct_array_get(&direct, &reference, 1, false)), "7");
    RValue number = R(4);
    EXPECT_EQ(Describe(*Direct_array_get(&direct, &number, 0, false)), "undefined");
    EXPECT_EQ(Raised([&] { Direct_array_get(&direct, &variable, 2, false); }),
              "array_get :: Index [2] out of range [2]");
}

TEST_F(ArrayBuiltinsTest, CreateAndResize)
{
    RunCases({
        {"create 3", F_ArrayCreate, {3}, "3", "[0,0,0]", ""},
        {"create 0 with a value", F_ArrayCreate, {0, 7}, "0", "[]", ""},
        {"create negative", F_ArrayCreate, {-4}, "-4", "[]", ""},
        {"create with a value", F_ArrayCreate, {2, Str("x")}, "2", "[\"x\",\"x\"]", ""},
        {"create 1", F_ArrayCreate, {1, 5}, "1", "[5]", ""},
        {"resize down", F_ArrayResize, {Arr({1, Str("a"), 3}), 1}, "[1]", "undefined", ""},
        {"resize up", F_ArrayResize, {Arr({1, 2, 3}), 5}, "[1,2,3,0,0]", "undefined", ""},
        {"resize to 0", F_ArrayResize, {Arr({1, 2}), 0}, "[]", "undefined", ""},
        {"resize negative keeps", F_ArrayResize, {Arr({1, 2}), -1}, "[1,2]", "undefined", ""},
        {"resize a number", F_ArrayResize, {R(1), 2}, "1", "undefined", "array_resize :: argument 0 is not an array"},
    });
    // Shrinking then growing reads 0 where released elements were.
    std::vector<RValue> args = {Arr({Str("a"), Str("b"), Str("c")}), 1};
    Call(F_ArrayResize, args);
    args[1] = 3;
    Call(F_ArrayResize, args);
    EXPECT_EQ(Describe(args[0]), "[\"a\",0,0]");
}

// array_create stamps the new array with the current owner.
TEST_F(ArrayBuiltinsTest, CreateStampsTheCurrentOwnerAndSetOwnerChangesIt)
{
    std::vector<RValue> stamp = {Kind(VALUE_INT64)};
    stamp[0].v64 = 0x123456789LL;
    Call(F_ArraySetOwner, stamp);
    EXPECT_EQ(Array_GetCurrentOwner(), 0x123456789LL);
    std::vector<RValue> args = {2};
    const RValue made = Call(F_ArrayCreate, args);
    ASSERT_EQ(made.Kind(), VALUE_ARRAY);
    EXPECT_EQ(made.pArray->owner, 0x123456789LL);
}

TEST_F(ArrayBuiltinsTest, PushPopInsertDelete)
{
    RunCases({
        {"push", F_ArrayPush, {Arr({1, 2}), 3, 4}, "[1,2,3,4]", "undefined", ""},
        {"push onto empty", F_ArrayPush, {Arr({}), 7}, "[7]", "undefined", ""},
        {"push nothing", F_ArrayPush, {Arr({1})}, "[1]", "undefined", ""},
        {"push onto a number", F_ArrayPush, {R(1), 2}, "1", "undefined", "array_push :: argument 0 is not an array"},
        {"pop", F_ArrayPop, {Arr({1, 2, Str("z")})}, "[1,2]", "\"z\"", ""},
        {"pop empty", F_ArrayPop, {Arr({})}, "[]", "undefined", ""},
        {"pop a number", F_ArrayPop, {R(1)}, "1", "undefined", "array_pop :: argument 0 is not an array"},
        {"insert past the end pads with 0", F_ArrayInsert, {Arr({1, 2}), 5, Str("x")}, "[1,2,0,0,0,\"x\"]",
         "undefined", ""},
        {"insert at the front", F_ArrayInsert, {Arr({1, 2}), 0, 9, 8}, "[9,8,1,2]", "undefined", ""},
        {"insert in the middle", F_ArrayInsert, {Arr({1, 2}), 1, 9}, "[1,9,2]", "undefined", ""},
        {"insert at the end", F_ArrayInsert, {Arr({1, 2}), 2, 9}, "[1,2,9]", "undefined", ""},
        {"insert nothing", F_ArrayInsert, {Arr({1, 2}), 1}, "[1,2]", "undefined", ""},
        {"insert negative", F_ArrayInsert, {Arr({1}), -1, 9}, "[1]", "undefined",
         "array_insert :: base index cannot be negative"},
        {"insert into a number", F_ArrayInsert, {R(1), 0, 9}, "1", "undefined",
         "array_insert :: argument 0 is not an array"},
        {"delete clamps the count", F_ArrayDelete, {Arr({1, 2, 3}), 1, 100}, "[1]", "undefined", ""},
        {"delete at the length", F_ArrayDelete, {Arr({1, 2, 3}), 3, 1}, "[1,2,3]", "undefined", ""},
        {"delete past the length", F_ArrayDelete, {Arr({1, 2, 3}), 4, 1}, "[1,2,3]", "undefined",
         "array_delete :: index is not within the array bounds"},
        {"delete first", F_ArrayDelete, {Arr({Str("a"), 2, 3}), 0, 1}, "[2,3]", "undefined", ""},
        {"delete middle", F_ArrayDelete, {Arr({1, 2, 3, 4}), 1, 2}, "[1,4]", "undefined", ""},
        {"delete negative count keeps", F_ArrayDelete, {Arr({1, 2}), 0, -2}, "[1,2]", "undefined", ""},
        {"delete negative index", F_ArrayDelete, {Arr({1, 2}), -1, 1}, "[1,2]", "undefined",
         "array_delete :: base index cannot be negative"},
        {"delete from a number", F_ArrayDelete, {R(1), 0, 1}, "1", "undefined",
         "array_delete :: argument 0 is not an array"},
    });
}

// After a delete the vacated tail is clear: growing again reads 0 there.
TEST_F(ArrayBuiltinsTest, DeleteClearsTheVacatedTail)
{
    std::vector<RValue> args = {Arr({Str("a"), Str("b"), Str("c")}), 0, 2};
    Call(F_ArrayDelete, args);
    std::vector<RValue> grow = {args[0], 2};
    grow.push_back(R(0));
    grow[2] = Str("d");
    Call(F_ArraySet, grow);
    EXPECT_EQ(Describe(args[0]), "[\"c\",0,\"d\"]");
}

TEST_F(ArrayBuiltinsTest, Copy)
{
    const RValue src = Arr({1, 2});
    const RValue same = Arr({1, 2, 3, 4});
    const RValue other = Arr({1, 2, 3, 4});
    RunCases({
        {"copy into the middle", F_ArrayCopy, {Arr({0, 0, 0, 0}), 1, src, 0, 2}, "[0,1,2,0]", "undefined", ""},
        {"copy past the end grows", F_ArrayCopy, {Arr({9}), 3, src, 0, 2}, "[9,0,0,1,2]", "undefined", ""},
        {"copy skips missing sources", F_ArrayCopy, {Arr({0, 0, 0}), 0, src, -1, 3}, "[0,1,2]", "undefined", ""},
        {"copy count beyond the source", F_ArrayCopy, {Arr({0}), 0, src, 0, 5}, "[1,2]", "undefined", ""},
        {"copy nothing", F_ArrayCopy, {Arr({0}), 0, src, 0, 0}, "[0]", "undefined", ""},
        {"overlap moving up", F_ArrayCopy, {same, 1, same, 0, 3}, "[1,1,2,3]", "undefined", ""},
        {"overlap moving down", F_ArrayCopy, {other, 0, other, 1, 3}, "[2,3,4,4]", "undefined", ""},
        {"copy with four arguments", F_ArrayCopy, {Arr({0}), 0, src, 0}, "[0]", "undefined",
         "array_copy :: takes 5 arguments"},
        {"copy into a number", F_ArrayCopy, {R(1), 0, src, 0, 1}, "1", "undefined",
         "array_copy :: argument 0 is not an array"},
        {"copy from a number", F_ArrayCopy, {Arr({0}), 0, R(1), 0, 1}, "[0]", "undefined",
         "array_copy :: argument 2 is not an array"},
    });
    EXPECT_EQ(Describe(src), "[1,2]");
}

TEST_F(ArrayBuiltinsTest, Equals)
{
    const RValue holdsNan = Arr({1, R(std::nan(""))});
    RunCases({
        {"one array holding NaN against itself", F_ArrayEquals, {holdsNan, holdsNan}, "[1,nan]", "false", ""},
        {"nested reals within epsilon", F_ArrayEquals, {Arr({1, Arr({2})}), Arr({1, Arr({R(2.000001)})})},
         "[1,[2]]", "true", ""},
        {"nested reals beyond epsilon", F_ArrayEquals, {Arr({1, Arr({2})}), Arr({1, Arr({R(2.001)})})}, "[1,[2]]",
         "false", ""},
        {"different lengths", F_ArrayEquals, {Arr({1, 2}), Arr({1, 2, 3})}, "[1,2]", "false", ""},
        {"texts", F_ArrayEquals, {Arr({Str("a"), 1}), Arr({Str("a"), 1})}, "[\"a\",1]", "true", ""},
        {"text against number", F_ArrayEquals, {Arr({Str("a")}), Arr({1})}, "[\"a\"]", "false", ""},
        {"array against number", F_ArrayEquals, {Arr({Arr({})}), Arr({0})}, "[[]]", "false", ""},
        {"empty", F_ArrayEquals, {Arr({}), Arr({})}, "[]", "true", ""},
        {"one argument", F_ArrayEquals, {Arr({})}, "[]", "undefined", "array_equals :: takes 2 arguments"},
        {"first not an array", F_ArrayEquals, {R(1), Arr({})}, "1", "undefined",
         "array_equals :: argument 0 is not an array"},
        {"second not an array", F_ArrayEquals, {Arr({}), R(1)}, "[]", "undefined",
         "array_equals :: argument 1 is not an array"},
    });
    // The epsilon is the engine's current one.
    g_MathEpsilon = 1e-9;
    std::vector<RValue> args = {Arr({1, Arr({2})}), Arr({1, Arr({R(2.000001)})})};
    EXPECT_EQ(Describe(Call(F_ArrayEquals, args)), "false");
}

// Arrays that contain themselves compare without endless recursion.
TEST_F(ArrayBuiltinsTest, EqualsOfSelfContainingArrays)
{
    RValue a = Arr({1, 0});
    RValue b = Arr({1, 0});
    std::vector<RValue> setA = {a, 1, a};
    Call(F_ArraySet, setA);
    std::vector<RValue> setB = {b, 1, b};
    Call(F_ArraySet, setB);
    std::vector<RValue> args = {a, b};
    EXPECT_EQ(Describe(Call(F_ArrayEquals, args)), "true");
    std::vector<RValue> change = {b, 0, 2};
    Call(F_ArraySet, change);
    EXPECT_EQ(Describe(Call(F_ArrayEquals, args)), "false");
}

namespace {

// Comparator routines (called through native method values).
int g_comparisons = 0;

void Descending(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ++g_comparisons;
    *result = Kind(VALUE_REAL, args[1].val - args[0].val);
}

// Orders [key, tag] pairs by key only.
void ByKey(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    *result = Kind(VALUE_REAL, args[0].pArray->items[0].val - args[1].pArray->items[0].val);
}

// Claims every element sorts before every other.
void Inconsistent(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    args[0] = Str("clobbered");
    *result = Kind(VALUE_REAL, -1);
}

void Throws(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Error_Raise("comparator failed");
}

RValue* g_sortedInside = nullptr;

// Sorts another array (descending) before answering ascending.
void SortsInside(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue inner;
    Method_CreateNative(&inner, Descending);
    std::vector<RValue> nested = {*g_sortedInside, inner};
    Call(F_ArraySort, nested);
    *result = Kind(VALUE_REAL, args[0].val - args[1].val);
}

// Pops the array being sorted on every comparison.
void PopsWhileSorting(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::vector<RValue> pop = {*g_sortedInside};
    Call(F_ArrayPop, pop);
    *result = Kind(VALUE_REAL, args[0].val - args[1].val);
}

RValue NativeMethod(BuiltinRoutine routine)
{
    RValue method;
    Method_CreateNative(&method, routine);
    return method;
}

} // namespace

TEST_F(ArrayBuiltinsTest, Sort)
{
    const RValue pairs = Arr({Arr({1, Str("a")}), Arr({0, Str("b")}), Arr({1, Str("c")}), Arr({0, Str("d")})});
    RunCases({
        {"descending", F_ArraySort, {Arr({1, 3, 2}), Kind(VALUE_BOOL, 0)}, "[3,2,1]", "undefined", ""},
        {"ascending", F_ArraySort, {Arr({3, 1, 2}), Kind(VALUE_BOOL, 1)}, "[1,2,3]", "undefined", ""},
        {"ascending by a number flag", F_ArraySort, {Arr({2, 1}), 1}, "[1,2]", "undefined", ""},
        {"texts ascending", F_ArraySort, {Arr({Str("b"), Str("c"), Str("a")}), 1}, "[\"a\",\"b\",\"c\"]",
         "undefined", ""},
        {"within epsilon keeps order", F_ArraySort, {Arr({R(1.000001), 1, 0}), 1}, "[0,1,1]", "undefined", ""},
        {"comparator b - a", F_ArraySort, {Arr({1, 3, 2, 5, 4}), NativeMethod(Descending)}, "[5,4,3,2,1]",
         "undefined", ""},
        {"comparator is stable", F_ArraySort, {pairs, NativeMethod(ByKey)},
         "[[0,\"b\"],[0,\"d\"],[1,\"a\"],[1,\"c\"]]", "undefined", ""},
        {"empty", F_ArraySort, {Arr({}), 1}, "[]", "undefined", ""},
        {"one element", F_ArraySort, {Arr({4}), NativeMethod(Descending)}, "[4]", "undefined", ""},
        {"a number", F_ArraySort, {R(1), 1}, "1", "undefined", "array_delete :: argument 0 is not an array"},
    });
}

// The comparison cannot break the sort: a comparator that lies or writes to
// its arguments still leaves a permutation, one that raises leaves the array
// as it was, and one that sorts again or resizes the array is harmless.
TEST_F(ArrayBuiltinsTest, SortSurvivesHostileComparators)
{
    std::vector<RValue> lying = {Arr({5, 1, 4, 2, 3, 9, 0, 7}), NativeMethod(Inconsistent)};
    Call(F_ArraySort, lying);
    std::vector<int> seen;
    for (int32_t i = 0; i < lying[0].pArray->length; ++i) seen.push_back(int(lying[0].pArray->items[i].val));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 9}));

    std::vector<RValue> throwing = {Arr({3, 1, 2}), NativeMethod(Throws)};
    EXPECT_EQ(Raised([&] { Call(F_ArraySort, throwing); }), "comparator failed");
    EXPECT_EQ(Describe(throwing[0]), "[3,1,2]");

    RValue inner = Arr({1, 3, 2});
    g_sortedInside = &inner;
    std::vector<RValue> nested = {Arr({2, 3, 1}), NativeMethod(SortsInside)};
    Call(F_ArraySort, nested);
    EXPECT_EQ(Describe(nested[0]), "[1,2,3]");
    EXPECT_EQ(Describe(inner), "[3,2,1]");

    RValue shrinking = Arr({4, 1, 3, 2});
    g_sortedInside = &shrinking;
    std::vector<RValue> popping = {shrinking, NativeMethod(PopsWhileSorting)};
    Call(F_ArraySort, popping);
    EXPECT_LT(shrinking.pArray->length, 4); // the pops stand; nothing written past the end
    g_sortedInside = nullptr;

    // The comparison count of a merge sort stays n log n.
    g_comparisons = 0;
    std::vector<RValue> big = {Arr({}), NativeMethod(Descending)};
    Array_Grow(big[0].pArray, 1024);
    for (int32_t i = 0; i < 1024; ++i) big[0].pArray->items[i].val = double(i);
    Call(F_ArraySort, big);
    EXPECT_LE(g_comparisons, 1024 * 10);
    EXPECT_EQ(big[0].pArray->items[0].val, 1023.0);
    EXPECT_EQ(big[0].pArray->items[1023].val, 0.0);
}

// An immutable array refuses every change of length or order; element
// writes report the write-specific text.
TEST_F(ArrayBuiltinsTest, ImmutableArrays)
{
    struct ImmutableCase {
        const char* name;
        BuiltinRoutine routine;
        std::vector<RValue> extra;
        const char* error;
    };
    const ImmutableCase cases[] = {
        {"resize", F_ArrayResize, {1}, "Unable to resize an immutable array"},
        {"insert", F_ArrayInsert, {0, 9}, "Unable to resize an immutable array"},
        {"delete", F_ArrayDelete, {0, 1}, "Unable to resize an immutable array"},
        {"sort", F_ArraySort, {1}, "Unable to resize an immutable array"},
        {"pop", F_ArrayPop, {}, "Unable to resize an immutable array"},
        {"push", F_ArrayPush, {9}, "Unable to write to immutable array"},
        {"set", F_ArraySet, {0, 9}, "Unable to write to immutable array"},
        {"copy", F_ArrayCopy, {0, Arr({7}), 0, 1}, "Unable to write to immutable array"},
    };
    for (const ImmutableCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args = {Arr({2, 1})};
        args[0].pArray->arrayFlags |= ARRAY_FLAG_IMMUTABLE;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Raised([&] { Call(c.routine, args); }), c.error);
        EXPECT_EQ(Describe(args[0]), "[2,1]");
    }
}

// push and insert write under the array's own owner, so a shared array is
// changed in place (every holder sees it) and the caller's owner comes back.
TEST_F(ArrayBuiltinsTest, PushAndInsertWriteInPlaceAndRestoreTheOwner)
{
    Array_SetCurrentOwner(11);
    RValue shared = Arr({1});
    shared.pArray->owner = 22;
    RValue holder = shared; // a second holder
    std::vector<RValue> push = {shared, 2};
    Call(F_ArrayPush, push);
    std::vector<RValue> insert = {shared, 0, 0};
    Call(F_ArrayInsert, insert);
    EXPECT_EQ(Describe(holder), "[0,1,2]");
    EXPECT_EQ(Array_GetCurrentOwner(), 11);

    // An error raised while the array's owner is current still restores it.
    std::vector<RValue> get2D = {Arr({1}), 0, 0};
    get2D[0].pArray->owner = 33;
    EXPECT_EQ(Raised([&] { Call(F_ArrayGet2D, get2D); }), "array_get_2D :: first referenced entry is not an array");
    EXPECT_EQ(Array_GetCurrentOwner(), 11);
}
