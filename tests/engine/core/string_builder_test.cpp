#include "engine/core/string_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/object/object_base.h"

namespace {

RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

RValue OfKind(uint32_t kind, int64_t payload)
{
    RValue v;
    v.v64 = payload;
    v.kind = kind;
    return v;
}

} // namespace

TEST(StringBuilder, TextFormOfPlainValues)
{
    RValue boolTrue = Real(1);
    boolTrue.kind = VALUE_BOOL;
    RValue boolFalse = Real(0);
    boolFalse.kind = VALUE_BOOL;
    RValue text;
    RValue_NewString(&text, "words");
    RValue noText;
    RValue_NewString(&noText, nullptr);
    struct Case {
        const char* name;
        RValue value;
        const char* expected;
    };
    const Case cases[] = {
        {"integral real", Real(3.0), "3"},
        {"negative integral", Real(-12), "-12"},
        {"fraction", Real(2.5), "2.50"},
        {"small negative", Real(-0.004), "-0.00"},
        {"beyond int64", Real(1e20), "100000000000000000000.00"},
        {"2^53", Real(9007199254740992.0), "9007199254740992"},
        {"NaN", Real(std::nan("")), "NaN"},
        {"bool true", boolTrue, "1"},
        {"bool false", boolFalse, "0"},
        {"string", text, "words"},
        {"string without text", noText, ""},
        {"int32", OfKind(VALUE_INT32, -5 & 0xFFFFFFFF), "-5"},
        {"int64", OfKind(VALUE_INT64, -5000000000LL), "-5000000000"},
        {"null", OfKind(VALUE_NULL, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringBuilder builder;
        builder.Append("<");
        builder.AppendValue(c.value);
        builder.Append(">");
        EXPECT_EQ(std::string(builder.text), std::string("<") + c.expected + ">");
        EXPECT_EQ(builder.length, int32_t(std::strlen(builder.text)));
    }
}

TEST(StringBuilder, GrowsByHalfAndKeepsTheText)
{
    StringBuilder builder;
    builder.Append(nullptr);
    EXPECT_EQ(builder.text, nullptr);
    builder.Append("abcd");
    EXPECT_EQ(builder.capacity, 6); // 3/2 of the first need
    EXPECT_EQ(std::string(builder.text), "abcd");
    builder.Append("ef");
    EXPECT_EQ(builder.capacity, 9); // 3/2 of the old capacity
    std::string expected = "abcdef";
    for (int i = 0; i < 100; ++i) {
        builder.Append("0123456789");
        expected += "0123456789";
    }
    EXPECT_EQ(std::string(builder.text), expected);
    EXPECT_GT(builder.capacity, builder.length);
}

TEST(StringBuilder, UndefinedIsRefusedAndNothingIsAppended)
{
    StringBuilder builder;
    builder.Append("x");
    std::string message;
    try {
        builder.AppendValue(RValue());
    } catch (const QXDKLException& exception) {
        const RValue* text = exception.value.pObj->FindSlotByName("message");
        message = text->pRefString->Get();
    }
    EXPECT_EQ(message, "unable to add undefined to a string");
    g_ErrorState.silenced = true;
    EXPECT_FALSE(builder.AppendValue(RValue()));
    EXPECT_TRUE(builder.AppendValue(Real(1.5)));
    g_ErrorState.silenced = false;
    g_ErrorState.raised = false;
    EXPECT_STREQ(builder.text, "x1.50");
}
