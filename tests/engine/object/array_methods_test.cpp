// The Array prototype's methods, called as scripts call them: looked up on
// the Array prototype and run on Arrays (and plain objects for the generic
// ones), with native functions as callbacks and comparators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/array_methods.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/script_ref.h"
#include "script_builtins_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class ArrayMethodsTest : public ScriptBuiltinsTest {
protected:
    static RValue Method(const char* name, const RValue& self, std::vector<RValue> args = {})
    {
        return CallNamed(g_JSArrayPrototype, name, self.pObj, std::move(args));
    }
    static RValue Native(BuiltinRoutine routine)
    {
        RValue function = Value(JS_CreateNativeFunction(routine, 0, false));
        GC_RegisterRoot(function.pObj);
        return function;
    }
    static RValue Hole()
    {
        RValue hole;
        RValue_SetUnset(&hole);
        return hole;
    }
    // [1, 2, 3] and friends from numbers.
    static RValue Numbers(std::vector<double> numbers)
    {
        std::vector<RValue> values;
        for (double n : numbers) values.push_back(Real(n));
        return Array(values);
    }
};

// Callbacks and comparators.
std::vector<RValue> g_calls; // the arguments of each call, flattened
QXObjectBase* g_callSelf = nullptr;
RValue g_emptied;

void Sum(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, args[0].val + args[1].val);
}
void Concatenate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::string text = RValue_GetString(args[0]) ? RValue_GetString(args[0]) : "";
    text += RValue_GetString(args[1]) ? RValue_GetString(args[1]) : "";
    RValue_SetString(result, text.c_str());
}
void Twice(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, args[0].val * 2); }
void IsEven(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetBool(result, int(args[0].val) % 2 == 0);
}
void Remember(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    g_callSelf = reinterpret_cast<QXObjectBase*>(self);
    for (int32_t i = 0; i < argc; ++i) g_calls.push_back(args[i]);
}
void Half(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, 0.5); }
void Descending(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, args[1].val - args[0].val);
}
void Throws(RValue*, CInstance*, CInstance*, int32_t, RValue*) { JS_ThrowTypeError("comparator says no"); }
// Empties g_emptied, then orders ascending.
void Empties(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue zero = RValue(0);
    JS_PutProperty(g_emptied.pObj, zero, "length", false);
    RValue_SetReal(result, args[0].val - args[1].val);
}

} // namespace

TEST_F(ArrayMethodsTest, JoinAndToString)
{
    const RValue numbers = Numbers({1, 2, 3});
    EXPECT_EQ(Text(Method("join", numbers)), "1,2,3");
    EXPECT_EQ(Text(Method("join", numbers, {RValue()})), "1undefined2undefined3");
    EXPECT_EQ(Text(Method("join", numbers, {Str(" - ")})), "1 - 2 - 3");
    EXPECT_EQ(Text(Method("join", Array({Str("a"), Hole(), Str("c")}))), "a,c");
    EXPECT_EQ(Text(Method("join", Array({Str("a"), RValue(), OfKind(VALUE_NULL), Str("d")}))), "a,,,d");
    EXPECT_EQ(Text(Method("toString", numbers)), "1,2,3");
    EXPECT_EQ(Text(Method("toLocaleString", numbers)), "1,2,3");
    const RValue replaced = Numbers({1});
    replaced.pObj->AddReal("join", 4, 7);
    EXPECT_EQ(Text(Method("toString", replaced)), "[object Array]");
}

TEST_F(ArrayMethodsTest, ConcatPopPushShift)
{
    const RValue concatenated = Method("concat", Numbers({1}), {Real(2)});
    EXPECT_EQ(Elements(concatenated), (Texts{"1", "2"}));
    EXPECT_EQ(Array_GetStore(concatenated.pObj)->slots[1].Kind(), uint32_t(VALUE_STRING));
    const RValue holed = Array({Real(1), Hole(), Real(3)});
    EXPECT_EQ(Elements(Method("concat", holed, {holed})), (Texts{"1", "3", "1", "3"}));

    const RValue empty = Array({});
    EXPECT_EQ(Method("pop", empty).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Get(empty.pObj, "length").val, 0.0);
    const RValue numbers = Numbers({1, 2, 3});
    EXPECT_EQ(Method("pop", numbers).val, 3.0);
    EXPECT_EQ(Elements(numbers), (Texts{"1", "2"}));
    EXPECT_EQ(Method("push", numbers, {Real(7)}).val, 3.0);
    EXPECT_EQ(Method("push", numbers, {Real(8), Real(9)}).val, 5.0);
    EXPECT_EQ(Elements(numbers), (Texts{"1", "2", "7", "8", "9"}));
    EXPECT_EQ(Method("shift", numbers).val, 1.0);
    EXPECT_EQ(Elements(numbers), (Texts{"2", "7", "8", "9"}));
    EXPECT_EQ(Elements(Method("reverse", numbers)), (Texts{"9", "8", "7", "2"}));

    // Generic methods work on any object through "length" and indices.
    RValue object;
    GC_RegisterRoot(JS_CreateObject(&object));
    EXPECT_EQ(Method("push", object, {Str("x"), Str("y")}).val, 2.0);
    EXPECT_EQ(Text(Get(object.pObj, "1")), "y");
    EXPECT_EQ(Text(Method("join", object)), "x,y");
    EXPECT_EQ(Text(Method("pop", object)), "y");
    EXPECT_EQ(Get(object.pObj, "length").val, 1.0);
}

TEST_F(ArrayMethodsTest, SliceSpliceUnshift)
{
    const RValue numbers = Numbers({1, 2, 3});
    EXPECT_EQ(Elements(Method("slice", numbers, {Real(-2)})), (Texts{"2", "3"}));
    EXPECT_EQ(Elements(Method("slice", numbers, {Real(1), Real(-1)})), (Texts{"2"}));
    EXPECT_EQ(Elements(Method("slice", numbers)), (Texts{"1", "2", "3"}));

    const RValue spliced = Numbers({1, 2, 3});
    EXPECT_EQ(Elements(Method("splice", spliced, {Real(1), Real(1), Str("x"), Str("y")})), (Texts{"2"}));
    EXPECT_EQ(Elements(spliced), (Texts{"1", "x", "y", "3"}));
    EXPECT_EQ(Elements(Method("splice", spliced, {Real(0), Real(3)})), (Texts{"1", "x", "y"}));
    EXPECT_EQ(Elements(spliced), (Texts{"3"}));
    // Fewer than two arguments: a missing count is 0.
    EXPECT_EQ(Elements(Method("splice", spliced, {Real(0)})), Texts{});
    EXPECT_EQ(Elements(Method("splice", spliced)), Texts{});
    EXPECT_EQ(Elements(spliced), (Texts{"3"}));

    const RValue shifted = Numbers({1, 2});
    EXPECT_EQ(Method("unshift", shifted, {Real(0)}).val, 3.0);
    EXPECT_EQ(Elements(shifted), (Texts{"0", "1", "2"}));
    EXPECT_EQ(Method("unshift", shifted).val, 3.0);
    const RValue holed = Array({Hole(), Str("b")});
    Method("unshift", holed, {Str("a")});
    EXPECT_EQ(Elements(holed), (Texts{"a", "<hole>", "b"}));
}

TEST_F(ArrayMethodsTest, IndexOfAndLastIndexOf)
{
    const RValue values = Array({Real(1), Str("1"), Real(1), OfKind(VALUE_BOOL, 0x3FF0000000000000)});
    EXPECT_EQ(Method("indexOf", values, {Str("1")}).val, 1.0);
    EXPECT_EQ(Method("indexOf", values, {Real(1), Real(1)}).val, 2.0);
    EXPECT_EQ(Method("indexOf", values, {Real(1), Real(-1)}).val, -1.0);
    EXPECT_EQ(Method("indexOf", values, {Real(5)}).val, -1.0);
    EXPECT_EQ(Method("lastIndexOf", values, {Real(1)}).val, 3.0);
    EXPECT_EQ(Method("lastIndexOf", values, {Real(1), Real(99)}).val, 3.0);
    EXPECT_EQ(Method("lastIndexOf", values, {Str("1"), Real(0)}).val, -1.0);
    EXPECT_EQ(Method("lastIndexOf", values, {Real(1), Real(-1)}).val, -1.0);
    EXPECT_EQ(Method("indexOf", Array({}), {Real(1)}).val, -1.0);
}

TEST_F(ArrayMethodsTest, StoreMethodsRefuseASelfWithoutAStore)
{
    RValue object;
    GC_RegisterRoot(JS_CreateObject(&object));
    const RValue callback = Native(Twice);
    for (const char* method : {"unshift", "indexOf", "lastIndexOf", "sort", "every", "some", "forEach", "map",
                               "filter", "reduce", "reduceRight"}) {
        EXPECT_EQ(Raised([&] { Method(method, object, {callback}); }), "NoMessage") << method;
    }
}

TEST_F(ArrayMethodsTest, Sort)
{
    EXPECT_EQ(Elements(Method("sort", Numbers({3, 1, 2}))), (Texts{"1", "2", "3"}));
    EXPECT_EQ(Elements(Method("sort", Numbers({10, 9, 1}))), (Texts{"1", "10", "9"}));
    EXPECT_EQ(Elements(Method("sort", Array({RValue(), Str("b"), RValue(), Str("a")}))),
              (Texts{"a", "b", "undefined", "undefined"}));
    EXPECT_EQ(Elements(Method("sort", Numbers({1, 5, 3}), {Native(Descending)})), (Texts{"5", "3", "1"}));
    // 0.5 truncates to 0: every pair is equal, the order stays.
    EXPECT_EQ(Elements(Method("sort", Numbers({3, 1, 2}), {Native(Half)})), (Texts{"3", "1", "2"}));
    // Equal elements keep their order.
    const RValue mixed = Array({Str("1"), Real(1)});
    Method("sort", mixed);
    QXObjectBase* store = Array_GetStore(mixed.pObj);
    EXPECT_EQ(store->slots[0].Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(store->slots[1].Kind(), uint32_t(VALUE_REAL));
    const RValue sorted = Numbers({2, 1});
    EXPECT_EQ(Method("sort", sorted).pObj, sorted.pObj);

    EXPECT_EQ(Raised([&] { Method("sort", Numbers({1}), {RValue()}); }),
              "Could not call comparison function from Array.prototype.sort");
    const RValue untouched = Numbers({2, 1});
    EXPECT_EQ(Raised([&] { Method("sort", untouched, {Native(Throws)}); }), "comparator says no");
    EXPECT_EQ(Elements(untouched), (Texts{"2", "1"}));
    // With the exception caught, the sort stops with it pending.
    JS_SetSemanticsOption(true);
    Catch();
    Method("sort", untouched, {Native(Throws)});
    EXPECT_EQ(Caught(), "TypeError: comparator says no");
    EXPECT_EQ(Elements(untouched), (Texts{"2", "1"}));
}

TEST_F(ArrayMethodsTest, AComparatorThatEmptiesTheArrayLeavesItEmpty)
{
    std::vector<double> many;
    for (int i = 0; i < 100; ++i) many.push_back(100 - i);
    g_emptied = Numbers(many);
    Method("sort", g_emptied, {Native(Empties)});
    EXPECT_EQ(Get(g_emptied.pObj, "length").val, 0.0);
    EXPECT_EQ(Elements(g_emptied), Texts{});
    g_emptied = RValue();
}

TEST_F(ArrayMethodsTest, IterationMethods)
{
    const RValue numbers = Numbers({1, 2, 3});
    EXPECT_EQ(Method("reduce", numbers, {Native(Sum)}).val, 6.0);
    EXPECT_EQ(Method("reduce", numbers, {Native(Sum), Real(10)}).val, 16.0);
    EXPECT_EQ(Text(Method("reduceRight", Array({Str("a"), Str("b"), Str("c")}), {Native(Concatenate)})), "cba");
    EXPECT_EQ(Raised([&] { Method("reduce", Array({}), {Native(Sum)}); }), "NoMessage");
    EXPECT_EQ(Method("reduce", Array({}), {Native(Sum), Real(4)}).val, 4.0);

    EXPECT_EQ(Method("every", Array({}), {Native(IsEven)}).val, 1.0);
    EXPECT_EQ(Method("some", Array({}), {Native(IsEven)}).val, 0.0);
    EXPECT_EQ(Method("every", numbers, {Native(IsEven)}).val, 0.0);
    EXPECT_EQ(Method("some", numbers, {Native(IsEven)}).val, 1.0);

    const RValue evens = Method("filter", Numbers({1, 2, 3, 4}), {Native(IsEven)});
    EXPECT_EQ(Elements(evens), (Texts{"2", "4"}));
    EXPECT_EQ(Get(evens.pObj, "length").val, 2.0);

    // map keeps holes where they are and does not call there.
    g_calls.clear();
    const RValue holed = Array({Real(1), Hole(), Real(3)});
    const RValue doubled = Method("map", holed, {Native(Twice)});
    EXPECT_EQ(Elements(doubled), (Texts{"2", "<hole>", "6"}));

    // forEach: element, index and the array itself; the this-value is self.
    g_calls.clear();
    RValue thisValue;
    GC_RegisterRoot(JS_CreateObject(&thisValue));
    EXPECT_EQ(Method("forEach", holed, {Native(Remember), thisValue}).Kind(), uint32_t(VALUE_UNDEFINED));
    ASSERT_EQ(g_calls.size(), 6u);
    EXPECT_EQ(g_calls[0].val, 1.0);
    EXPECT_EQ(g_calls[1].val, 0.0);
    EXPECT_EQ(g_calls[2].pObj, holed.pObj);
    EXPECT_EQ(g_calls[4].val, 2.0);
    EXPECT_EQ(g_callSelf, thisValue.pObj);
    g_calls.clear();

    EXPECT_EQ(Raised([&] { Method("every", numbers, {Real(1)}); }),
              "Could not call comparison function from Array.prototype.every");
    EXPECT_EQ(Raised([&] { Method("reduceRight", numbers); }),
              "Could not call comparison function from Array.prototype.reduceRight");
}
