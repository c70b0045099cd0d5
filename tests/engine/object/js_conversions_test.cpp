#include "engine/object/js_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/core/unicode_table.h"
#include "engine/object/native_functions.h"
#include "engine/object/number_format.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"
#include "engine/object/struct_text.h"
#include "script_object_fixture.h"

namespace {

using JSConversionsTest = ScriptObjectTest;

void ReturnsSeven(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, 7); }
void ReturnsText(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetString(result, "text"); }

} // namespace

TEST_F(JSConversionsTest, ToNumberOfTexts)
{
    struct Case {
        const char* text;
        uint32_t kind;
        double number; // NaN: expect NaN
    };
    const Case cases[] = {
        {" 0x1F ", VALUE_REAL, 31},
        {"0x1FFFFFFFF", VALUE_INT64, 8589934591.0},
        {"0x", VALUE_REAL, NAN},
        {"1X5", VALUE_REAL, NAN},
        {"12abc", VALUE_REAL, NAN},
        {"Infinityx", VALUE_REAL, NAN},
        {"+Infinity", VALUE_REAL, INFINITY},
        {"-Infinity", VALUE_REAL, -INFINITY},
        {"\t", VALUE_REAL, 0},
        {"", VALUE_REAL, 0},
        {" 2.5e1 ", VALUE_REAL, 25},
        {"\xE2\x80\x83" "7", VALUE_REAL, 7}, // U+2003 (Zs) before the digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RValue out;
        EXPECT_EQ(JS_ToNumber(&out, Str(c.text), false), 0);
        ASSERT_EQ(out.Kind(), c.kind);
        const double number = out.Kind() == VALUE_INT64 ? double(out.v64) : out.val;
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(number));
        } else {
            EXPECT_EQ(number, c.number);
        }
    }
    RValue wide;
    JS_ToNumber(&wide, Str("0x10"), true);
    EXPECT_EQ(wide.Kind(), uint32_t(VALUE_INT64));
}

// Objects convert through "valueOf"; the engine's own numeric readings of
// objects use the same conversion.
TEST_F(JSConversionsTest, ObjectsConvertThroughValueOf)
{
    RValue object;
    JS_CreateObject(&object);
    GC_RegisterRoot(object.pObj);
    object.pObj->AddObject("valueOf", JS_CreateNativeFunction(ReturnsSeven, 0, false), 6);
    object.pObj->AddObject("toString", JS_CreateNativeFunction(ReturnsText, 0, false), 6);
    RValue number;
    EXPECT_EQ(JS_ToNumber(&number, object, false), 0);
    EXPECT_EQ(number.val, 7.0);
    EXPECT_EQ(RValue_ToReal(object), 7.0);
    RValue text;
    EXPECT_EQ(JS_ToString(&text, object), 0);
    EXPECT_EQ(Text(text), "text");
    // Without a hint a "Date" asks "toString" first.
    RValue primitive;
    object.pObj->className = "Date";
    EXPECT_EQ(F_JS_ToPrimitive(&primitive, object, JS_HINT_NONE), 0);
    EXPECT_EQ(Text(primitive), "text");
    // Nothing callable (not even the Object prototype's): failure.
    RValue bare;
    JS_CreateObject(&bare)->prototype = nullptr;
    EXPECT_EQ(JS_ToString(&text, bare), 1);
}

TEST_F(JSConversionsTest, ToStringOfEachKind)
{
    struct Case {
        const char* name;
        RValue value;
        const char* text;
    };
    const Case cases[] = {
        {"-0", Real(-0.0), "0"},
        {"int32 5", OfKind(VALUE_INT32, 5), "5"},
        {"-inf", Real(-INFINITY), "-Infinity"},
        {"nan", Real(NAN), "NaN"},
        {"1.5", Real(1.5), "1.5"},
        {"undefined", RValue(), "undefined"},
        {"null", OfKind(VALUE_NULL), "null"},
        {"false", OfKind(VALUE_BOOL, 0), "false"},
        {"pointer", OfKind(VALUE_PTR), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue out;
        EXPECT_EQ(JS_ToString(&out, c.value), 0);
        EXPECT_EQ(Text(out), c.text);
    }
}

TEST_F(JSConversionsTest, IntegerConversions)
{
    struct Case {
        double in;
        double int32;
        double uint32;
    };
    const Case cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0},
        {4294967297.0, 1, 4294967297.0},
        {-1.5, -1, -1},
        {NAN, 0, 0},
        {INFINITY, 0, 0},
        {1e300, 0, 9223372036854775807.0}, // 1e300 is a multiple of 2^32
        {-4294967296.0 - 5, -5, -4294967301.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        RValue out;
        EXPECT_EQ(JS_ToInt32(&out, Real(c.in)), 0);
        EXPECT_EQ(out.val, c.int32);
        EXPECT_EQ(JS_ToUint32(&out, Real(c.in)), 0);
        EXPECT_EQ(out.val, c.uint32);
    }
    EXPECT_EQ(JS_ToInteger(Real(-2.7)), -2.0);
    EXPECT_EQ(JS_ToInteger(Real(NAN)), 0.0);
}

TEST_F(JSConversionsTest, ToBoolean)
{
    EXPECT_TRUE(JS_ToBoolean(OfKind(VALUE_INT64, -1)));
    EXPECT_FALSE(JS_ToBoolean(Str("")));
    EXPECT_TRUE(JS_ToBoolean(Str("0")));
    EXPECT_FALSE(JS_ToBoolean(Real(NAN)));
    EXPECT_FALSE(JS_ToBoolean(OfKind(VALUE_NULL)));
    EXPECT_TRUE(JS_ToBoolean(ObjectValue(nullptr)));
    EXPECT_EQ(Raised([] { JS_ToBoolean(OfKind(VALUE_PTR)); }), "unhandled type (3) for JS_ToBoolean");
}

TEST_F(JSConversionsTest, NumberFormatLayout)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {5e-324, "5e-324"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[256];
        char* end = Number_Format(buffer, c.value, 0, sizeof buffer);
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(*end, '\0');
    }
    char small[9];
    EXPECT_EQ(Number_Format(small, 1.5, 0, sizeof small), nullptr);
    char precise[64];
    ASSERT_NE(Number_Format(precise, 2.0 / 3.0, 3, sizeof precise), nullptr);
    EXPECT_STREQ(precise, "0.667");
}

TEST_F(JSConversionsTest, NumberTextReadsBackExactly)
{
    std::mt19937_64 random(45);
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0) continue;
        char buffer[256];
        ASSERT_NE(Number_Format(buffer, value, 0, sizeof buffer), nullptr);
        ASSERT_EQ(std::strtod(buffer, nullptr), value) << buffer;
    }
}

TEST_F(JSConversionsTest, DefaultStructTextWarnsOfRecursion)
{
    QXObjectBase* object = NewStruct();
    object->AddObject("me", object, 0);
    RValue text;
    Struct_DefaultToString(&text, reinterpret_cast<CInstance*>(object), nullptr, 0, nullptr);
    EXPECT_EQ(Text(text), "{ me : \"Warning: recursive struct found\" }");
}

TEST_F(JSConversionsTest, WhiteSpaceAndTheUnicodeTable)
{
    EXPECT_TRUE(JS_IsWhiteSpace(0xFEFF));   // Cf
    EXPECT_FALSE(JS_IsWhiteSpace(0x85));    // below 161: the list only
    EXPECT_TRUE(JS_IsWhiteSpace(0x2028));
    EXPECT_TRUE(JS_IsWhiteSpace(0x3000));   // Zs
    EXPECT_FALSE(JS_IsWhiteSpace(0x41));
    EXPECT_FALSE(JS_IsWhiteSpace(0x110000));
    EXPECT_EQ(Unicode_ToUpper('a'), 'A');
    EXPECT_EQ(Unicode_ToLower(0x416), 0x436);
    EXPECT_EQ(Unicode_ToTitle(0x1C6), 0x1C5);
    // Only what Unicode 8.0 assigned.
    EXPECT_EQ(Unicode_Category(0x1E900), UC_Cn);
    EXPECT_EQ(Unicode_ToLower(0x1E900), 0x1E900);
    EXPECT_EQ(Unicode_ToUpper(0x10D0), 0x10D0);
    EXPECT_EQ(Unicode_Category(0x10D0), UC_Ll);
}

TEST_F(JSConversionsTest, SmallGlobalFunctions)
{
    RValue result;
    RValue args[] = {Str("abc")};
    F_JS_IsNaN(&result, nullptr, nullptr, 1, args);
    EXPECT_EQ(result.val, 1.0);
    RValue number[] = {Real(INFINITY)};
    F_JS_IsFinite(&result, nullptr, nullptr, 1, number);
    EXPECT_EQ(result.val, 0.0);
    F_JS_BooleanCall(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(result.val, 0.0);
    RValue five[] = {OfKind(VALUE_INT32, 5)};
    F_JS_StringCall(&result, nullptr, nullptr, 1, five);
    EXPECT_EQ(Text(result), "5");
    EXPECT_EQ(JS_KindsDiffer(VALUE_BOOL, VALUE_INT64), 0);
    EXPECT_EQ(JS_KindsDiffer(VALUE_STRING, VALUE_REAL), 1);
}
