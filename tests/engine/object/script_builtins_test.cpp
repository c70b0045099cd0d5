// The built-in objects Math, Number, Boolean, the Error types, Function and
// JSON, the comparisons and the parse functions, each reached the way
// scripts reach them: through the objects and prototypes JS_InitPrototypes
// made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/compiled_code.h"
#include "engine/core/global_scope.h"
#include "engine/core/unicode_table.h"
#include "engine/object/boolean_object.h"
#include "engine/object/js_compare.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_parse.h"
#include "engine/object/js_predicates.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/json_object.h"
#include "engine/object/math_object.h"
#include "engine/object/native_functions.h"
#include "engine/object/number_object.h"
#include "engine/object/number_format.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "script_builtins_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ScriptObjectsBuiltinsTest : public ScriptBuiltinsTest {
protected:
    static RValue NumberObject(double value)
    {
        RValue wrapper;
        EXPECT_TRUE(Number_CreateWrapper(&wrapper, Real(value)));
        GC_RegisterRoot(wrapper.pObj);
        return wrapper;
    }
    // Number.prototype[method] called on a Number object of value.
    static RValue NumberMethod(double value, const char* method, std::vector<RValue> args = {})
    {
        return CallNamed(g_JSNumberPrototype, method, NumberObject(value).pObj, std::move(args));
    }
    static double MathCall(const char* name, std::vector<RValue> args)
    {
        const RValue result = CallNamed(Math_GetObject(), name, nullptr, std::move(args));
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL)) << name;
        return result.val;
    }
    static RValue Bool(bool on) { return OfKind(VALUE_BOOL, on ? 0x3FF0000000000000 : 0); }
};

// Same double, NaN included, and the sign of zero.
::testing::AssertionResult SameNumber(double expected, double actual)
{
    if ((std::isnan(expected) && std::isnan(actual)) ||
        (expected == actual && std::signbit(expected) == std::signbit(actual))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

void Seven(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, 7); }

QXObjectBase* g_seenSelf = nullptr;
int32_t g_seenArgc = -1;
void Record(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue*)
{
    g_seenSelf = reinterpret_cast<QXObjectBase*>(self);
    g_seenArgc = argc;
    RValue_SetReal(result, 1);
}

} // namespace

TEST_F(ScriptObjectsBuiltinsTest, RadixText)
{
    EXPECT_EQ(Text(NumberMethod(255, "toString", {Real(16)})), "ff");
    EXPECT_EQ(Text(NumberMethod(0.5, "toString", {Real(2)})), "0.1");
    EXPECT_EQ(Text(NumberMethod(-2.5, "toString", {Real(2)})), "-10.1");
    EXPECT_EQ(Text(NumberMethod(10, "toString", {Real(10)})), "10");
    EXPECT_EQ(Text(NumberMethod(10, "toString")), "10");
    EXPECT_EQ(Text(NumberMethod(0, "toString", {Real(36)})), "0");
    EXPECT_EQ(Text(NumberMethod(0.75, "toString", {Real(16)})), "0.c");
    // Radix 3 has no finite expansion of a binary fraction: 1,100 digits.
    const std::string third = Text(NumberMethod(0.1, "toString", {Real(3)}));
    EXPECT_EQ(third.size(), size_t(2 + NUMBER_RADIX_FRACTION_LIMIT));
    EXPECT_EQ(third.rfind("0.0022002200220022", 0), 0u) << third.substr(0, 20);

    Catch();
    NumberMethod(10, "toString", {Real(1)});
    EXPECT_EQ(Caught(), "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.");
    RValue plain;
    GC_RegisterRoot(JS_CreateObject(&plain));
    EXPECT_EQ(Raised([&] { CallNamed(g_JSNumberPrototype, "toString", plain.pObj); }),
              "Cannot use Number.prototype.toString on an object which is not of type Number.");
}

TEST_F(ScriptObjectsBuiltinsTest, MathFunctions)
{
    EXPECT_TRUE(SameNumber(-kInf, MathCall("max", {})));
    EXPECT_TRUE(SameNumber(kInf, MathCall("min", {})));
    EXPECT_TRUE(SameNumber(kNaN, MathCall("min", {Real(1), Real(kNaN), Real(0)})));
    EXPECT_TRUE(SameNumber(3, MathCall("max", {Real(1), Str("3"), Real(2)})));
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {"round", {Real(0.5)}, 0},        {"round", {Real(1.5)}, 2},         {"round", {Real(-2.5)}, -2},
        {"round", {Real(2.5)}, 2},        {"round", {Real(kNaN)}, kNaN},     {"round", {Real(1e15 + 0.5)}, 1e15},
        {"pow", {Real(kNaN), Real(0)}, 1}, {"pow", {Real(-8), Real(1.0 / 3)}, kNaN},
        {"pow", {Real(-0.0), Real(-3)}, -kInf}, {"pow", {Real(1), Real(kInf)}, kNaN},
        {"pow", {Real(-kInf), Real(3)}, -kInf}, {"pow", {Real(-kInf), Real(-3)}, -0.0},
        {"pow", {Real(0.5), Real(-kInf)}, kInf}, {"pow", {Real(2), Real(10)}, 1024},
        {"pow", {Real(2)}, kNaN},         {"acos", {Real(2)}, kNaN},        {"abs", {}, kNaN},
        {"atan2", {Real(1), Real(0)}, std::atan2(1.0, 0.0)}, {"floor", {Str("-1.5")}, -2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameNumber(c.expected, MathCall(c.name, c.args))) << c.name << " " << TextOf(c.args.empty() ? RValue() : c.args[0]);
    }
    for (int i = 0; i < 1000; ++i) {
        const double r = MathCall("random", {});
        ASSERT_TRUE(r >= 0 && r < 32767) << r;
    }
    EXPECT_EQ(Get(Math_GetObject(), "PI").val, 3.141592653589793);
    RValue object;
    GC_RegisterRoot(JS_CreateObject(&object));
    object.pObj->prototype = nullptr;
    EXPECT_EQ(Raised([&] { MathCall("abs", {object}); }), "NoMessage");
}

TEST_F(ScriptObjectsBuiltinsTest, NumberFormats)
{
    struct Case {
        double value;
        const char* method;
        std::vector<RValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {1.005, "toFixed", {Real(2)}, "1.00"},      {1e21, "toFixed", {Real(2)}, "1e+21"},
        {-1e21, "toFixed", {Real(2)}, "-1e+21"},    {2.5, "toFixed", {}, "2"},
        {kNaN, "toFixed", {Real(2)}, "NaN"},        {123456, "toExponential", {}, "1.23456e+05"},
        {1.5, "toExponential", {Real(1)}, "1.5e+00"}, {5, "toPrecision", {Real(3)}, "5.00"},
        {123456, "toPrecision", {Real(2)}, "1.2e+05"}, {-5, "toPrecision", {Real(3)}, "-5.0"},
        {0.25, "toPrecision", {}, "0.25"},          {42, "toLocaleString", {}, "42"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(NumberMethod(c.value, c.method, c.args)), c.expected) << c.method;
    EXPECT_EQ(NumberMethod(7, "valueOf").val, 7.0);

    Catch();
    NumberMethod(5, "toFixed", {Real(21)});
    EXPECT_EQ(Caught(), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
    NumberMethod(5, "toPrecision", {Real(0)});
    EXPECT_EQ(Caught(), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
    Interpreter_TestStandIn(InterpreterStandIn());

    RValue plain;
    GC_RegisterRoot(JS_CreateObject(&plain));
    EXPECT_EQ(Raised([&] { CallNamed(g_JSNumberPrototype, "valueOf", plain.pObj); }), "NoMessage");
}

TEST_F(ScriptObjectsBuiltinsTest, NumberConstructorAndWrappers)
{
    RValue number;
    ASSERT_EQ(F_JS_ToObject(&number, OfKind(VALUE_INT32, 12)), 0);
    ASSERT_EQ(number.Kind(), uint32_t(VALUE_OBJECT));
    GC_RegisterRoot(number.pObj);
    EXPECT_STREQ(number.pObj->className, "Number");
    EXPECT_EQ(number.pObj->prototype, g_JSNumberPrototype);
    EXPECT_EQ(CallNamed(g_JSNumberPrototype, "valueOf", number.pObj).val, 12.0);
    // A Number object converts back through valueOf.
    RValue back;
    EXPECT_EQ(JS_ToNumber(&back, number, false), 0);
    EXPECT_EQ(back.val, 12.0);

    RValue truth;
    ASSERT_EQ(F_JS_ToObject(&truth, Bool(true)), 0);
    GC_RegisterRoot(truth.pObj);
    EXPECT_EQ(truth.pObj->prototype, g_JSBooleanPrototype);
    EXPECT_EQ(Text(CallNamed(g_JSBooleanPrototype, "toString", truth.pObj)), "true");

    const RValue constructor = Get(g_JSNumberPrototype, "constructor");
    ASSERT_TRUE(JS_IsCallable(constructor));
    auto* function = static_cast<CScriptRef*>(constructor.pObj);
    RValue called = Call(function->routine, nullptr, {Str(" 0x10 ")});
    EXPECT_EQ(called.val, 16.0);
    EXPECT_EQ(Call(function->routine, nullptr).val, 0.0);
    EXPECT_EQ(Get(constructor.pObj, "MIN_VALUE").val, 5e-324);
    EXPECT_TRUE(std::isnan(Get(constructor.pObj, "NaN").val));
    RValue made = Call(function->constructRoutine, nullptr, {Str("2.5")});
    EXPECT_EQ(CallNamed(g_JSNumberPrototype, "valueOf", made.pObj).val, 2.5);
}

TEST_F(ScriptObjectsBuiltinsTest, Equality)
{
    struct Case {
        const char* name;
        RValue x, y;
        bool abstract, strict;
    };
    RValue object;
    GC_RegisterRoot(JS_CreateObject(&object));
    object.pObj->AddObject("valueOf", JS_CreateNativeFunction(Seven, 0, false), 6);
    const Case cases[] = {
        {"null == undefined", OfKind(VALUE_NULL), RValue(), true, false},
        {"null != 0", OfKind(VALUE_NULL), Real(0), false, false},
        {"undefined != 0", RValue(), Real(0), false, false},
        {"\"1\" == 1", Str("1"), Real(1), true, false},
        {"true == 1", Bool(true), Real(1), true, true},
        {"NaN != NaN", Real(kNaN), Real(kNaN), false, false},
        {"0 == -0", Real(0), Real(-0.0), true, true},
        {"\"a\" == \"a\"", Str("a"), Str("a"), true, true},
        {"int32 7 == 7", OfKind(VALUE_INT32, 7), Real(7), true, true},
        {"int64 exact", OfKind(VALUE_INT64, (int64_t(1) << 60) + 1), OfKind(VALUE_INT64, int64_t(1) << 60), false,
         false},
        {"object == 7 by valueOf", object, Real(7), true, false},
        {"object == itself", object, object, true, true},
    };
    for (const Case& c : cases) {
        RValue out;
        ASSERT_EQ(JS_AbstractEquals(&out, c.x, c.y), 0) << c.name;
        EXPECT_EQ(out.val, c.abstract ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(JS_StrictEquals(c.x, c.y), c.strict) << c.name;
    }
}

TEST_F(ScriptObjectsBuiltinsTest, RelationalComparison)
{
    struct Case {
        RValue x, y;
        int expected; // 1, 0, or -1 for undefined
    };
    const Case cases[] = {
        {Str("a"), Str("b"), 1},   {Str("ab"), Str("a"), 0}, {Str("a"), Str("ab"), 1}, {Str(""), Str("a"), 1},
        {Str("a"), Str("a"), 0},   {Real(1), Real(kNaN), -1}, {Real(-kInf), Real(0), 1}, {Str("10"), Real(9), 0},
        {Str("\xc3\xa9"), Str("z"), 0},
    };
    for (const Case& c : cases) {
        RValue out;
        ASSERT_EQ(JS_RelationalCompare(&out, c.x, c.y, true), 0);
        if (c.expected < 0) {
            EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED)) << TextOf(c.x);
        } else {
            EXPECT_EQ(out.val, double(c.expected)) << TextOf(c.x) << " < " << TextOf(c.y);
        }
    }
}

TEST_F(ScriptObjectsBuiltinsTest, ParseIntAndParseFloat)
{
    struct Case {
        BuiltinRoutine routine;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {F_JS_parseInt, {Str("  -0x1F")}, -31},  {F_JS_parseInt, {Str("12px")}, 12},
        {F_JS_parseInt, {Str("px")}, kNaN},      {F_JS_parseInt, {Str("10"), Real(37)}, kNaN},
        {F_JS_parseInt, {Str("3000000000")}, 3000000000.0}, {F_JS_parseInt, {Str("ff"), Real(16)}, 255},
        {F_JS_parseInt, {Str("-0")}, 0},        {F_JS_parseInt, {}, kNaN},
        {F_JS_parseInt, {Str("0x"), Real(16)}, kNaN}, {F_JS_parseInt, {Str("z"), Real(36)}, 35},
        {F_JS_parseFloat, {Str("3.5e2abc")}, 350}, {F_JS_parseFloat, {Str("abc")}, kNaN},
        {F_JS_parseFloat, {Str("1e999")}, kNaN},  {F_JS_parseFloat, {Str(" \t-2.5")}, -2.5},
        {F_JS_parseFloat, {Real(1.25)}, 1.25},
    };
    for (const Case& c : cases) {
        const RValue result = Call(c.routine, nullptr, c.args);
        EXPECT_TRUE(SameNumber(c.expected, result.val)) << (c.args.empty() ? "" : TextOf(c.args[0]));
    }
}

TEST_F(ScriptObjectsBuiltinsTest, Predicates)
{
    EXPECT_TRUE(JS_IsWhiteSpace(0xFEFF));
    EXPECT_FALSE(JS_IsWhiteSpace(0x85));
    EXPECT_EQ(Radix_DigitValue('Z', 36), 35);
    EXPECT_EQ(Radix_DigitValue('a', 10), -1);
    EXPECT_EQ(Double_ExponentBits(kInf), DOUBLE_NOT_FINITE);
    EXPECT_EQ(Double_ExponentBits(1.0), 0x3FF00000u);
    EXPECT_TRUE(Variable_IsGlobalBuiltIn("room"));
    EXPECT_TRUE(Variable_IsGlobalBuiltIn("view_yview"));
    EXPECT_FALSE(Variable_IsGlobalBuiltIn("x"));
    EXPECT_FALSE(Variable_IsGlobalBuiltIn("Room"));
}

TEST_F(ScriptObjectsBuiltinsTest, JsonParse)
{
    QXObjectBase* json = JSON_GetObject();
    ASSERT_NE(json, nullptr);
    const RValue parsed = CallNamed(json, "parse", nullptr, {Str("[1, true, null]")});
    ASSERT_EQ(parsed.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_STREQ(parsed.pObj->className, "Array");
    QXObjectBase* store = Array_GetStore(parsed.pObj);
    ASSERT_EQ(store->slotCount, 3u);
    EXPECT_EQ(store->slots[0].Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(store->slots[0].val, 1.0);
    EXPECT_EQ(store->slots[1].Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(store->slots[1].val, 1.0);
    EXPECT_EQ(store->slots[2].Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(store->slots[2].ptr, nullptr);

    const RValue object = CallNamed(json, "parse", nullptr, {Str(" {\"b\": {\"c\": \"d\"}, \"a\": 2} \n")});
    ASSERT_EQ(object.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(object.pObj->prototype, g_JSObjectPrototype);
    EXPECT_EQ(Text(Get(Get(object.pObj, "b").pObj, "c")), "d");
    EXPECT_EQ(JS_FindOwnSlot(object.pObj, "a")->flags, 7u);

    Catch();
    CallNamed(json, "parse", nullptr, {Str("{} x")});
    EXPECT_EQ(Caught(), "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 3 of input");
    CallNamed(json, "parse", nullptr, {Str("[1,")});
    EXPECT_EQ(Caught(), "SyntaxError: JSON.parse - error parsing input data");
}

TEST_F(ScriptObjectsBuiltinsTest, AStructRoundTripsWithoutItsMethods)
{
    RValue value;
    Struct_Create(&value);
    GC_RegisterRoot(value.pObj);
    value.pObj->AddReal("score", 12.5, 7);
    value.pObj->AddString("name", "ship", 7);
    Object_AddNativeMethod(value.pObj, "fire", Seven, 7);
    QXObjectBase* json = JSON_GetObject();
    const RValue text = CallNamed(json, "stringify", nullptr, {value});
    ASSERT_EQ(text.Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(Text(text).find("fire"), std::string::npos) << Text(text);
    const RValue back = CallNamed(json, "parse", nullptr, {text});
    ASSERT_EQ(back.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(back.pObj, "score").val, 12.5);
    EXPECT_EQ(Text(Get(back.pObj, "name")), "ship");
    EXPECT_EQ(Get(back.pObj, "fire").Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(Text(CallNamed(json, "stringify", nullptr, {})), "null");
}

TEST_F(ScriptObjectsBuiltinsTest, BooleanAndErrors)
{
    EXPECT_EQ(Text(CallNamed(g_JSBooleanPrototype, "toString", g_JSBooleanPrototype)), "false");
    EXPECT_EQ(CallNamed(g_JSBooleanPrototype, "valueOf", g_JSBooleanPrototype).Kind(), uint32_t(VALUE_BOOL));
    const RValue constructor = Get(g_JSBooleanPrototype, "constructor");
    auto* function = static_cast<CScriptRef*>(constructor.pObj);
    EXPECT_EQ(Call(function->routine, nullptr, {Str("x")}).val, 1.0);
    EXPECT_EQ(Call(function->routine, nullptr).val, 0.0);
    RValue made = Call(function->constructRoutine, nullptr, {Real(0)});
    EXPECT_EQ(Text(CallNamed(g_JSBooleanPrototype, "toString", made.pObj)), "false");
    EXPECT_EQ(Raised([] { CallNamed(g_JSBooleanPrototype, "toString", g_JSNumberPrototype); }),
              "Boolean.toString : object is not a Boolean");

    RValue message = Str("m");
    RValue error;
    JS_ErrorRoutine(JS_TYPE_ERROR)(&error, nullptr, nullptr, 1, &message);
    GC_RegisterRoot(error.pObj);
    EXPECT_EQ(Text(CallNamed(error.pObj, "toString", error.pObj)), "TypeError: m");
    RValue bare;
    JS_ErrorRoutine(JS_ERROR)(&bare, nullptr, nullptr, 0, nullptr);
    GC_RegisterRoot(bare.pObj);
    EXPECT_EQ(Text(CallNamed(bare.pObj, "toString", bare.pObj)), "Error");
    // The prototypes themselves are not of class "Error".
    EXPECT_EQ(Raised([] { CallNamed(g_JSErrorPrototypes[JS_URI_ERROR], "toString", g_JSErrorPrototypes[JS_URI_ERROR]); }),
              "NoMessage");
    const RValue rangeConstructor = Get(g_JSErrorPrototypes[JS_RANGE_ERROR], "constructor");
    ASSERT_TRUE(JS_IsCallable(rangeConstructor));
    EXPECT_EQ(rangeConstructor.pObj->GetSlotDirect(0)->pObj, g_JSErrorPrototypes[JS_RANGE_ERROR]);
}

TEST_F(ScriptObjectsBuiltinsTest, FunctionApplyAndCall)
{
    RValue record = Value(JS_CreateNativeFunction(Record, 0, false));
    GC_RegisterRoot(record.pObj);
    EXPECT_EQ(Raised([&] { CallNamed(g_JSFunctionPrototype, "apply", record.pObj, {RValue(), Real(5)}); }),
              "Second argument to Function.prototype.apply is not an object");
    EXPECT_EQ(Raised([&] { CallNamed(g_JSFunctionPrototype, "call", g_JSNumberPrototype); }),
              "Using Function.prototype.call on a non-callable object");

    const RValue list = Array({Real(1), Real(2), Real(3)});
    RValue self;
    GC_RegisterRoot(JS_CreateObject(&self));
    CallNamed(g_JSFunctionPrototype, "apply", record.pObj, {self, list});
    EXPECT_EQ(g_seenSelf, self.pObj);
    EXPECT_EQ(g_seenArgc, 3);
    CallNamed(g_JSFunctionPrototype, "apply", record.pObj, {self, OfKind(VALUE_NULL)});
    EXPECT_EQ(g_seenArgc, 0);
    // A primitive this-value becomes its wrapper.
    CallNamed(g_JSFunctionPrototype, "call", record.pObj, {Real(4), Real(1)});
    ASSERT_NE(g_seenSelf, nullptr);
    EXPECT_STREQ(g_seenSelf->className, "Number");
    EXPECT_EQ(g_seenArgc, 1);

    QXObjectBase* global = Global_CreateObject(0);
    CallNamed(g_JSFunctionPrototype, "call", record.pObj, {});
    EXPECT_EQ(g_seenSelf, global);
    EXPECT_EQ(g_seenArgc, 0);
    Global_Free();

    // An argument list longer than a call can take.
    RValue huge;
    GC_RegisterRoot(JS_CreateObject(&huge));
    huge.pObj->AddReal("length", 70000, 7);
    Catch();
    CallNamed(g_JSFunctionPrototype, "apply", record.pObj, {self, huge});
    EXPECT_EQ(Caught(), "RangeError: NoMessage");
}

TEST_F(ScriptObjectsBuiltinsTest, FunctionBindAndToString)
{
    CScriptRef* target = JS_CreateNativeFunction(Record, 3, false);
    GC_RegisterRoot(target);
    RValue self;
    GC_RegisterRoot(JS_CreateObject(&self));
    const RValue two = CallNamed(g_JSFunctionPrototype, "bind", target, {self, Real(10)});
    ASSERT_TRUE(JS_IsCallable(two));
    EXPECT_EQ(Get(two.pObj, "length").val, 2.0);
    const RValue none = CallNamed(g_JSFunctionPrototype, "bind", target, {self, Real(1), Real(2), Real(3), Real(4)});
    EXPECT_EQ(Get(none.pObj, "length").val, 0.0);
    // Binding a bound function keeps both argument lists, the first first.
    const RValue twice = CallNamed(g_JSFunctionPrototype, "bind", two.pObj, {self, Str("b")});
    EXPECT_EQ(Elements(Get(twice.pObj, "[[BoundArgs]]")), (std::vector<std::string>{"10", "b"}));
    EXPECT_EQ(Elements(Get(two.pObj, "[[BoundArgs]]")), (std::vector<std::string>{"10"}));
    // One numeric bound argument is an element, not a length.
    const RValue five = CallNamed(g_JSFunctionPrototype, "bind", target, {self, Real(5)});
    EXPECT_EQ(Elements(Get(five.pObj, "[[BoundArgs]]")), (std::vector<std::string>{"5"}));
    // The bound self wins over the caller's.
    RValue result;
    JS_CallFunction(nullptr, nullptr, &result, two.pObj, 0, nullptr);
    EXPECT_EQ(g_seenSelf, self.pObj);
    EXPECT_EQ(Raised([&] { Get(two.pObj, "caller"); }), "NoMessage");
    EXPECT_EQ(Raised([&] { Get(two.pObj, "arguments"); }), "NoMessage");
    EXPECT_EQ(Raised([&] { CallNamed(g_JSFunctionPrototype, "bind", g_JSObjectPrototype, {}); }),
              "Using Function.prototype.bind on a non-callable object");

    const std::string text = Text(CallNamed(g_JSFunctionPrototype, "toString", target));
    EXPECT_EQ(text.rfind("function 0x", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "() {}");
    EXPECT_EQ(Raised([] { CallNamed(g_JSFunctionPrototype, "toString", g_JSFunctionPrototype); }), "NoMessage");
}

TEST_F(ScriptObjectsBuiltinsTest, ConstructorsAreOnTheGlobalObject)
{
    QXObjectBase* global = Global_CreateObject(0);
    JS_InitPrototypes();
    for (const char* name : {"Function", "Object", "Array", "Math", "Boolean", "Error", "EvalError", "RangeError",
                             "ReferenceError", "SyntaxError", "TypeError", "URIError", "Number", "JSON"}) {
        const RValue* property = global->FindSlotByName(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->Kind(), uint32_t(VALUE_OBJECT)) << name;
        EXPECT_EQ(property->flags, 0u) << name;
    }
    const RValue object = Get(global, "Object");
    EXPECT_EQ(object.pObj->GetSlotDirect(0)->pObj, g_JSObjectPrototype);
    EXPECT_TRUE(JS_IsCallable(Get(object.pObj, "keys")));
    EXPECT_TRUE(JS_IsCallable(Get(Get(global, "Array").pObj, "isArray")));
    EXPECT_EQ(Get(global, "Math").pObj, Math_GetObject());
    Global_Free();
}
