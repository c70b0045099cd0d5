#include "engine/core/operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/conversions.h"
#include "engine/core/value_fixture.h"

using namespace value_test;

namespace {

class OperatorTest : public ValueTest {};

// Kind name and text form, e.g. "int32 3", or "!" and the raised message.
std::string Describe(const RValue& v)
{
    std::string text;
    const std::string raised = RaisedBy([&] {
        TextWriterScope scope(16);
        RValue_ToString(&scope.writer, v);
        text = scope.writer.start;
    });
    if (raised != "<nothing raised>") return "!" + raised;
    return std::string(RValue_TypeName(v)) + " " + text;
}

TEST_F(OperatorTest, CompoundOperators)
{
    struct Case {
        char op;
        RValue left, right;
        const char* expected;
    };
    const Case cases[] = {
        {'+', Real(1), Real(2), "number 3"},
        {'+', Bool(1), Real(2), "bool 1"}, // kind unchanged: a bool holding 3
        {'+', Real(1), Str("12"), "number 13"},
        {'+', Real(1), Int64(1LL << 40), "number 1099511627777"},
        {'+', Real(1), Str("abc"), "!unable to convert string \"abc\" to number"},
        {'+', Real(1), RValue(), "!REAL argument is undefined"},
        {'+', Str("ab"), Str("cd"), "string abcd"},
        {'+', Str(nullptr), Str("cd"), "string cd"},
        {'+', Str("ab"), Real(1), "!unable to add a number to string"},
        {'+', Int32(7), Real(0.5), "number 7.50"},
        {'+', Int32(7), Int32(2), "int32 9"},
        {'+', Int32(INT32_MAX), Int32(1), "int32 -2147483648"},
        {'+', Int32(7), Int64(0x100000002), "int32 9"},
        {'+', Int64(5), Int32(2), "int64 7"},
        {'+', Int64(5), Real(0.5), "number 5.50"},
        {'+', Int64(INT64_MAX), Int64(1), "int64 -9223372036854775808"},
        {'+', RValue(), Real(1), "!unable to add undefined to a string"},
        {'+', Real(1), OfKind(VALUE_UNSET), "!REAL argument is unset"},
        {'+', OfKind(VALUE_UNSET), Real(1), "!STRING argument is unset"},
        {'+', ArrayOf({Real(1)}), Real(1), "!invalid type for += lhs=[ 1 ] (type=2), rhs=1 (type=0)"},
        {'+', Ptr(0), Str("x"), "!invalid type for += lhs=null (type=3), rhs=x (type=1)"},
        {'-', Real(5), Int32(2), "number 3"},
        {'-', Str("5"), Real(2), "number 3"},
        {'-', Str("x"), Real(2), "!unable to convert string \"x\" to number"},
        {'-', Int32(7), Int32(9), "int32 -2"},
        {'-', Int32(INT32_MIN), Int32(1), "int32 2147483647"},
        {'-', Int64(7), Real(0.5), "number 6.50"},
        {'-', OfKind(VALUE_VEC3), Real(1), "!invalid type for -= lhs= (type=4), rhs=1 (type=0)"},
        {'*', Real(3), Str("ab"), "string ababab"},
        {'*', Real(0), Str("ab"), "string "},
        {'*', Real(-1), Str("ab"), "string "},
        {'*', Int32(2), Str("ab"), "string abab"},
        {'*', Int64(2), Str("ab"), "string abab"},
        {'*', Bool(1), Str("ab"), "string ab"},
        {'*', Real(2), Str(nullptr), "string "},
        {'*', Str("ab"), Real(3), "!invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {'*', Real(1.5), Real(2), "number 3"},
        {'*', Int32(INT32_MAX), Int32(2), "int32 -2"},
        {'*', Int32(3), Int64(4), "int64 12"},
        {'*', Int32(3), Real(1.5), "number 4.50"},
        {'*', Int64(3), Int32(-4), "int64 -12"},
        {'*', Int64(INT64_MAX), Int64(2), "int64 -2"},
        {'*', Int64(3), Real(0.5), "number 1.50"},
        {'/', Int32(7), Int32(2), "int32 3"},
        {'/', Int32(-7), Int32(2), "int32 -3"},
        {'/', Real(7), Int32(2), "number 3.50"},
        {'/', Int32(7), Int64(2), "int64 3"},
        {'/', Int32(7), Real(2), "number 3.50"},
        {'/', Int64(7), Int32(2), "int64 3"},
        {'/', Str("9"), Real(2), "number 4.50"},
        {'/', Real(1), Real(0), "number inf"},
        {'/', Real(1), Ptr(16), "!invalid type for /= lhs=1 (type=0), rhs=0x10 (type=3)"},
        {'/', Int64(1), Ptr(16), "!invalid type for /= lhs=1 (type=10), rhs=0x10 (type=3)"},
        {'/', Int32(7), Int32(0), "!DoDiv :: Divide by zero"},
        {'/', Int32(7), Int64(0), "!DoDiv :: Divide by zero"},
        {'/', Int64(7), Int64(0), "!DoDiv :: Divide by zero"},
        {'/', Int64(7), Int32(0), "!DoDiv :: Divide by zero"},
        {'/', Int32(INT32_MIN), Int32(-1), "int32 -2147483648"},
        {'/', Int64(INT64_MIN), Int32(-1), "int64 -9223372036854775808"},
        {'/', Int32(INT32_MIN), Int64(-1), "int64 2147483648"},
        {'/', RValue(), Real(2), "!unable to add undefined to a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.op) + "= " + Describe(c.left) + " , " + Describe(c.right));
        RValue left = c.left;
        const std::string before = Describe(left);
        const std::string raised = RaisedBy([&] {
            switch (c.op) {
            case '+': left += c.right; break;
            case '-': left -= c.right; break;
            case '*': left *= c.right; break;
            case '/': left /= c.right; break;
            }
        });
        if (raised != "<nothing raised>") {
            EXPECT_EQ("!" + raised, c.expected);
            EXPECT_EQ(Describe(left), before); // the left keeps its value
        } else {
            EXPECT_EQ(Describe(left), c.expected);
        }
    }
}

TEST_F(OperatorTest, ExactResults)
{
    RValue b = Bool(1);
    b += Real(2);
    EXPECT_EQ(b.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(b.val, 3.0);
    RValue half = Real(7);
    half /= Int32(2);
    EXPECT_EQ(half.val, 3.5);
    RValue sum = Real(0.1);
    sum += Real(0.2);
    EXPECT_NE(sum.val, 0.3); // the tolerance, not the sum, makes them equal
    EXPECT_TRUE(sum == Real(0.3));
}

TEST_F(OperatorTest, CompoundOperatorsWithPlainOperands)
{
    struct Case {
        const char* name;
        std::function<void(RValue&)> apply;
        RValue left;
        const char* expected;
    };
    const Case cases[] = {
        {"real += int", [](RValue& v) { v += 2; }, Real(1.5), "number 3.50"},
        {"int32 += int", [](RValue& v) { v += 2; }, Int32(7), "int32 9"},
        {"int64 += int", [](RValue& v) { v += -2; }, Int64(1LL << 40), "int64 1099511627774"},
        {"string += int", [](RValue& v) { v += 2; }, Str("a"), "!unable to add a number to string"},
        {"array += int", [](RValue& v) { v += 2; }, ArrayOf({}), "!invalid type for += lhs=[  ] (type=2), rhs=2 (type=0)"},
        {"int32 += double", [](RValue& v) { v += 1.5; }, Int32(7), "number 8.50"},
        {"int64 += double", [](RValue& v) { v += 0.5; }, Int64(2), "number 2.50"},
        {"array += double", [](RValue& v) { v += 2.5; }, ArrayOf({}),
         "!invalid type for += lhs=[  ] (type=2), rhs=2.50 (type=0)"},
        {"real += numeric text", [](RValue& v) { v += "12"; }, Real(1), "number 13"},
        {"string += text", [](RValue& v) { v += "b"; }, Str("a"), "string ab"},
        {"undefined += int", [](RValue& v) { v += 2; }, RValue(), "!unable to add undefined to a string"},
    };
    for (const Case& c : cases) {
        RValue left = c.left;
        const std::string raised = RaisedBy([&] { c.apply(left); });
        EXPECT_EQ(raised == "<nothing raised>" ? Describe(left) : "!" + raised, c.expected) << c.name;
    }
}

TEST_F(OperatorTest, PostIncrement)
{
    struct Case {
        RValue value;
        const char* after;
    };
    const Case cases[] = {
        {Real(1), "number 2"},
        {Bool(1), "number 2"},
        {Str("4"), "number 5"},
        {Int32(INT32_MAX), "int32 -2147483648"},
        {Int64(9), "int64 10"},
        {RValue(), "!unable to add undefined to a string"},
        {ArrayOf({}), "!invalid type for ++ lhs=[  ] (type=2), rhs=[  ] (type=2)"},
        {Str("x"), "!unable to convert string \"x\" to number"},
    };
    for (const Case& c : cases) {
        RValue value = c.value;
        const std::string before = Describe(value);
        RValue old;
        const std::string raised = RaisedBy([&] { old = value++; });
        if (raised != "<nothing raised>") {
            EXPECT_EQ("!" + raised, c.after);
            EXPECT_EQ(Describe(value), before);
        } else {
            EXPECT_EQ(Describe(value), c.after);
            EXPECT_EQ(Describe(old), before);
        }
    }
}

TEST_F(OperatorTest, BinaryOperatorsLeaveTheirOperands)
{
    const RValue five = Real(5);
    const RValue text = Str("ab");
    EXPECT_EQ(Describe(five + Real(1)), "number 6");
    EXPECT_EQ(Describe(five + 1), "number 6");
    EXPECT_EQ(Describe(five + 0.5), "number 5.50");
    EXPECT_EQ(Describe(2 + five), "number 7");
    EXPECT_EQ(Describe(0.5 + five), "number 5.50");
    EXPECT_EQ(Describe(five - 1), "number 4");
    EXPECT_EQ(Describe(10 - five), "number 5");
    EXPECT_EQ(Describe(five * 2), "number 10");
    EXPECT_EQ(Describe(2 * text), "string abab");
    EXPECT_EQ(Describe(1.5 * five), "number 7.50");
    EXPECT_EQ(Describe(five / 2.0), "number 2.50");
    EXPECT_EQ(Describe(text + text), "string abab");
    EXPECT_EQ(Describe(five), "number 5");
    EXPECT_EQ(Describe(text), "string ab");
    EXPECT_EQ(Describe(Int32(7) / 2.0), "number 3.50");
}

// --- Comparison ------------------------------------------------------------------------

TEST_F(OperatorTest, CompareTable)
{
    QXObjectBase* object = NewStruct();
    const RValue shared = ArrayOf({Real(1)});
    struct Case {
        const char* name;
        RValue a, b;
        int32_t equality, ordering; // results with ordering false and true
    };
    const Case cases[] = {
        {"equal reals", Real(1), Real(1), 0, 0},
        {"within epsilon", Real(1), Real(1.000005), 0, 0},
        {"beyond epsilon", Real(1), Real(1.00002), -1, -1},
        {"greater", Real(2), Real(1), 1, 1},
        {"bool and real", Bool(1), Real(1), 0, 0},
        {"NaN", Real(NAN), Real(NAN), 1, 1},
        {"same infinities", Real(INFINITY), Real(INFINITY), 0, 0},
        {"opposite infinities", Real(-INFINITY), Real(INFINITY), -1, -1},
        {"2^24 + 1 in single precision", Int32(16777217), Real(16777216), 0, 0},
        {"real against int32", Real(2.5), Int32(3), -1, -1},
        {"int64 as a double", Int64(1), Real(1.000001), 0, 0},
        {"bool against int32", Bool(1), Int32(1), 0, 0},
        {"bool against int64", Bool(0), Int64(1), -1, -1},
        {"int32 against int32", Int32(INT32_MAX), Int32(-1), 1, 1},
        {"int32 against int64", Int32(-1), Int64(1LL << 40), -1, -1},
        {"byte order", Str("abc"), Str("abd"), -1, -1},
        {"case-sensitive", Str("ABC"), Str("abc"), -1, -1},
        {"high bytes unsigned", Str("\xC3\xA9"), Str("z"), 1, 1},
        {"empty and no text", Str(""), Str(nullptr), 0, 0},
        {"no text against text", Str(nullptr), Str("a"), 1, 1},
        {"text against no text", Str("a"), Str(nullptr), 1, 1},
        {"real against numeric text", Real(5), Str("5"), 0, 0},
        {"no epsilon for texts", Real(5), Str("5.000001"), -1, -1},
        {"text against real", Str("6"), Real(5), 1, 1},
        {"bool against text", Bool(1), Str("true"), 0, 0},
        {"bool against number text", Bool(0), Str("0.7"), -1, -1},
        {"int32 against low word of text", Int32(5), Str("4294967301"), 0, 0},
        {"int64 against text", Int64(4294967301), Str("4294967301"), 0, 0},
        {"same array", shared, shared, 0, 0},
        {"equal contents", ArrayOf({Real(1)}), ArrayOf({Real(1)}), 1, 1},
        {"array against undefined", shared, RValue(), 1, 1},
        {"no array against undefined", OfKind(VALUE_ARRAY), RValue(), 0, 0},
        {"undefined pair", RValue(), RValue(), 0, 0},
        {"undefined against number", RValue(), Real(1), -2, -2},
        {"number against undefined", Int32(1), RValue(), -2, -2},
        {"undefined against object", RValue(), Object(object), -2, -2},
        {"same pointer", Ptr(16), Ptr(16), 0, 0},
        {"lower pointer on the left", Ptr(16), Ptr(32), 1, 1},
        {"higher pointer on the left", Ptr(32), Ptr(16), -1, -1},
        {"same object", Object(object), Object(object), 0, 0},
        {"real against pointer", Real(1), Ptr(16), -1, -1},
        {"pointer against real", Ptr(16), Real(1), 1, 1},
        {"text against undefined", Str("a"), RValue(), 1, 1},
        {"unset against text", OfKind(VALUE_UNSET), Str("a"), 1, 1},
        {"real against null kind", Real(1), OfKind(VALUE_NULL), -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_Compare(c.a, c.b, MATH_EPSILON_DEFAULT, false), c.equality) << c.name;
        EXPECT_EQ(RValue_Compare(c.a, c.b, MATH_EPSILON_DEFAULT, true), c.ordering) << c.name;
    }
}

TEST_F(OperatorTest, CompareErrors)
{
    struct Case {
        const char* name;
        RValue a, b;
        bool ordering;
        const char* expected;
    };
    const Case cases[] = {
        {"text that is no number, ordered", Real(5), Str("abc"), true, "unable to convert string \"abc\" to float"},
        {"text that is no number, equality", Real(5), Str("abc"), false, "<nothing raised>"},
        {"text that is no bool", Str("abc"), Bool(1), true, "unable to convert string \"abc\" to bool"},
        {"text that is no int64", Int64(1), Str("x"), true, "unable to convert string \"x\" to int64"},
        {"array ordered against number", ArrayOf({}), Real(5), true, "Illegal array use"},
        {"number ordered against array", Real(5), ArrayOf({}), true, "Illegal array use"},
        {"array equality with number", ArrayOf({}), Real(5), false, "<nothing raised>"},
        {"unset against real", OfKind(VALUE_UNSET), Real(1), false, "Cannot compare unset variables"},
        {"real against unset", Real(1), OfKind(VALUE_UNSET), false, "Cannot compare unset variables"},
        {"unset against unset", OfKind(VALUE_UNSET), OfKind(VALUE_UNSET), false, "Cannot compare unset variables"},
        {"unset against array", OfKind(VALUE_UNSET), ArrayOf({}), true, "Cannot compare unset variables"},
        {"unset against undefined", OfKind(VALUE_UNSET), RValue(), false, "<nothing raised>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RaisedBy([&] { RValue_Compare(c.a, c.b, MATH_EPSILON_DEFAULT, c.ordering); }), c.expected)
            << c.name;
    }
    g_ErrorState.silenced = true;
    EXPECT_EQ(RValue_Compare(OfKind(VALUE_UNSET), Real(1), MATH_EPSILON_DEFAULT, false), 0);
    EXPECT_EQ(RValue_Compare(ArrayOf({}), Real(1), MATH_EPSILON_DEFAULT, true), 1);
}

TEST_F(OperatorTest, ComparisonOperators)
{
    EXPECT_TRUE(Real(0.1) + Real(0.2) == Real(0.3));
    EXPECT_FALSE(Real(1) == Real(1.00002));
    g_MathEpsilon = 0.001;
    EXPECT_TRUE(Real(1) == Real(1.00002));
    g_MathEpsilon = MATH_EPSILON_DEFAULT;

    // Undefined against a number is unordered: only != holds.
    const RValue undefined;
    EXPECT_FALSE(undefined < 1);
    EXPECT_FALSE(undefined <= 1);
    EXPECT_FALSE(undefined > 1);
    EXPECT_FALSE(undefined >= 1);
    EXPECT_FALSE(undefined == 1);
    EXPECT_TRUE(undefined != 1);
    EXPECT_TRUE(undefined == RValue());

    struct Case {
        RValue a;
        double b;
        bool lt, le, gt, ge, eq, ne;
    };
    const Case cases[] = {
        {Real(1), 2, true, true, false, false, false, true},
        {Real(2), 2, false, true, false, true, true, false},
        {Real(3), 2, false, false, true, true, false, true},
        {Int32(2), 2.000001, false, true, false, true, true, false},
        {Str("1.5"), 1.5, false, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        const std::string name = Describe(c.a) + " vs " + std::to_string(c.b);
        EXPECT_EQ(c.a < c.b, c.lt) << name;
        EXPECT_EQ(c.a <= c.b, c.le) << name;
        EXPECT_EQ(c.a > c.b, c.gt) << name;
        EXPECT_EQ(c.a >= c.b, c.ge) << name;
        EXPECT_EQ(c.a == c.b, c.eq) << name;
        EXPECT_EQ(c.a != c.b, c.ne) << name;
        EXPECT_EQ(c.a < Real(c.b), c.lt) << name;
    }
    EXPECT_TRUE(Real(3) > 2);
    EXPECT_TRUE(Real(2) <= 2);

    const RValue a = ArrayOf({Real(1)});
    const RValue sameArray = a;
    EXPECT_TRUE(a == sameArray);
    EXPECT_FALSE(a == ArrayOf({Real(1)}));
    EXPECT_FALSE(a == 1);
    EXPECT_EQ(RaisedBy([&] { (void)(a < 1); }), "Illegal array use");
    EXPECT_EQ(RaisedBy([] { (void)(Real(5) < Str("abc")); }), "unable to convert string \"abc\" to float");
    EXPECT_FALSE(Str("abc") == Real(5));
}

TEST_F(OperatorTest, SwitchFindsTheFirstEqualCase)
{
    const SwitchCase cases[] = {
        {Str("a"), 0}, {Real(1), 1}, {Real(2.5), 2}, {Real(2.5), 3}, {Int32(7), 4}, {Real(5), 5},
    };
    struct Lookup {
        RValue value;
        int32_t caseNumber;
    };
    const Lookup lookups[] = {
        {Str("a"), 0},
        {Real(1.000001), 1}, // the math epsilon
        {Real(2.5), 2},      // duplicates select the earliest
        {Real(7), 4},
        {Str("5"), 5},       // the text is parsed
        {Str("5.000001"), -1},
        {Str("zzz"), -1},
        {RValue(), -1},
        {Real(1.1), -1},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(Switch_FindCase(cases, int32_t(std::size(cases)), l.value), l.caseNumber) << Describe(l.value);
    }
    g_MathEpsilon = 0.2;
    EXPECT_EQ(Switch_FindCase(cases, int32_t(std::size(cases)), Real(1.1)), 1);
}

} // namespace

namespace {

// The real-number operators answer exactly as the general comparison does for
// the values at its edges: infinities, NaN, signed zeros and differences on
// either side of the tolerance; and the arithmetic keeps the left operand's
// flags word, as the general form (a copy of the left operand) does.
TEST_F(OperatorTest, RealFastPathsAgreeWithTheGeneralRules)
{
    const double inf = INFINITY, nan = NAN;
    const double values[] = {0.0, -0.0, 1.0, 1.0 + 5e-6, 1.0 + 2e-5, -1.0, inf, -inf, nan, 1e300, -1e300};
    for (double a : values) {
        for (double b : values) {
            const std::string name = std::to_string(a) + " vs " + std::to_string(b);
            const int32_t c = RValue_Compare(Real(a), Real(b), g_MathEpsilon, true);
            EXPECT_EQ(Real(a) < Real(b), c == -1) << name;
            EXPECT_EQ(Real(a) <= b, c == -1 || c == 0) << name;
            EXPECT_EQ(Real(a) > b, c == 1) << name;
            EXPECT_EQ(Real(a) >= Real(b), c == 0 || c == 1) << name;
            EXPECT_EQ(Real(a) == b, c == 0) << name;
            EXPECT_EQ(Real(a) != Real(b), c != 0) << name;
        }
    }
    RValue flagged = Real(2);
    flagged.flags = RVFLAG_WRITABLE;
    const RValue sum = flagged + 1.5;
    EXPECT_EQ(sum.val, 3.5);
    EXPECT_EQ(sum.flags, uint32_t(RVFLAG_WRITABLE));
    EXPECT_EQ((flagged * Real(3)).flags, uint32_t(RVFLAG_WRITABLE));
    EXPECT_EQ((2 - flagged).val, 0.0);
    RValue counter = Real(1);
    const RValue old = counter++;
    EXPECT_EQ(old.val, 1.0);
    EXPECT_EQ(counter.val, 2.0);
    // A bool on the left stays a bool, as the general += leaves it.
    RValue flag;
    flag.val = 1.0;
    flag.kind = VALUE_BOOL;
    flag += Real(1);
    EXPECT_EQ(flag.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(flag.val, 2.0);
}

} // namespace
