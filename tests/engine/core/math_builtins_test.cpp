// The math and random built-ins through the function table: rounding,
// snapping of trigonometric results, single-precision vector functions,
// argument-list functions keeping the chosen argument's kind, the epsilon's
// accepted range, errors (also for too few arguments), the ranges and the
// repeatability of the random draws, and the direct entry points.
#include "engine/core/math_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/function_table.h"
#include "engine/core/random.h"
#include "engine/core/value_fixture.h"

using namespace value_test;

namespace {

constexpr double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class MathBuiltinsTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        int32_t index = -1;
        if (!Function_FindByName("angle_difference", &index)) Function_Math_Init();
    }
};

BuiltinRoutine Routine(const char* name)
{
    int32_t index = -1;
    const char* registered = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    if (!Function_FindByName(name, &index) || !Function_GetInfo(index, &registered, &routine, &count)) {
        ADD_FAILURE() << name << " is not registered";
        return nullptr;
    }
    return routine;
}

// The result of the built-in; it starts undefined, as through the table.
RValue Call(const char* name, std::vector<RValue> args)
{
    RValue result;
    BuiltinRoutine routine = Routine(name);
    if (!routine) return result;
    BuiltinNameScope scope(name);
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

double CallReal(const char* name, std::vector<RValue> args)
{
    RValue result = Call(name, std::move(args));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL)) << name;
    return result.val;
}

std::string Describe(const char* name, const std::vector<RValue>& args)
{
    std::string text = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += args[i].Kind() == VALUE_REAL ? std::to_string(args[i].val) : "<" + std::to_string(args[i].Kind()) + ">";
    }
    return text + ")";
}

// Exact unless a tolerance is given; NaN matches NaN; an expected zero also
// checks the sign.
void ExpectNumber(double actual, double expected, double tolerance, const std::string& what)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else if (tolerance > 0) {
        EXPECT_NEAR(actual, expected, tolerance) << what;
    } else {
        EXPECT_EQ(actual, expected) << what;
        if (expected == 0) { EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << what << " sign of zero"; }
    }
}

struct NumberCase {
    const char* name;
    std::vector<RValue> args;
    double expected;
    double tolerance = 0;
};

TEST_F(MathBuiltinsTest, NumberFunctionsGiveTheirResults)
{
    const std::vector<NumberCase> cases = {
        // Ties to even.
        {"round", {Real(0.5)}, 0},
        {"round", {Real(1.5)}, 2},
        {"round", {Real(-1.5)}, -2},
        {"round", {Real(2.5)}, 2},
        {"round", {Real(3.5)}, 4},
        {"round", {Real(-2.5)}, -2},
        {"round", {Real(-0.4)}, 0},
        {"round", {Real(1e20)}, 1e20},
        {"round", {Real(kNaN)}, kNaN},
        {"round", {Str("7.5")}, 8},
        {"floor", {Real(-1.5)}, -2},
        {"ceil", {Real(-1.5)}, -1},
        {"ceil", {Real(1.2)}, 2},
        {"frac", {Real(-2.25)}, -0.25},
        {"frac", {Real(2.25)}, 0.25},
        {"sign", {Real(kNaN)}, -1},
        {"sign", {Real(0)}, 0},
        {"sign", {Real(-3)}, -1},
        {"sign", {Int32(4)}, 1},
        {"abs", {Real(-2.5)}, 2.5},
        {"abs", {Int64(-7)}, 7},
        {"sqrt", {Real(9)}, 3},
        {"sqrt", {Real(-0.0)}, -0.0},
        {"sqr", {Real(-3)}, 9},
        {"exp", {Real(0)}, 1},
        {"ln", {Real(1)}, 0},
        {"log10", {Real(1000)}, 3, 1e-15},
        {"log2", {Real(8)}, 3, 1e-15},
        {"logn", {Real(2), Real(8)}, 3, 1e-15},
        {"power", {Real(2), Real(10)}, 1024},
        {"power", {Real(-8), Real(1.0 / 3)}, kNaN},
        // Snapped below the epsilon; degtorad is not snapped.
        {"sin", {Real(kPi)}, 0},
        {"sin", {Real(1e-6)}, 0},
        {"sin", {Real(kPi / 2)}, 1},
        {"tan", {Real(kPi)}, 0},
        {"cos", {Real(kPi / 2)}, 0},
        {"cos", {Real(0)}, 1},
        // Argument and result in single precision.
        {"cos", {Real(1)}, double(float(std::cos(double(1.0f))))},
        {"cos", {Real(0.1)}, double(float(std::cos(double(0.1f))))},
        {"arcsin", {Real(1.000001)}, kPi / 2},
        {"arcsin", {Real(-1.000001)}, -kPi / 2},
        {"arcsin", {Real(0.5)}, kPi / 6, 1e-15},
        {"arccos", {Real(1)}, 0},
        {"arccos", {Real(-1)}, kPi},
        {"arctan", {Real(1)}, kPi / 4},
        {"arctan2", {Real(1), Real(0)}, kPi / 2},
        {"arctan2", {Real(0), Real(-1)}, kPi},
        {"arctan2", {Real(0), Real(0)}, 0},
        {"dsin", {Real(180)}, 0},
        {"dsin", {Real(90)}, 1},
        {"dcos", {Real(90)}, 0},
        {"dtan", {Real(45)}, 1, 1e-15},
        {"darcsin", {Real(1)}, 90},
        {"darccos", {Real(0)}, 90},
        {"darccos", {Real(1.000001)}, 0},
        {"darctan", {Real(1)}, 45},
        {"darctan2", {Real(-1), Real(0)}, -90},
        // 1e-6 degrees is below the epsilon once in degrees.
        {"darctan", {Real(1e-6 * kPi / 180)}, 0},
        {"degtorad", {Real(180)}, kPi},
        {"degtorad", {Real(1e-6)}, 1e-6 * kPi / 180},
        {"radtodeg", {Real(kPi)}, 180},
        // Argument lists.
        {"mean", {Real(1), Real(2), Real(3), Real(4)}, 2.5},
        {"mean", {}, 0},
        {"median", {Real(1), Real(2), Real(3), Real(4)}, 3},
        {"median", {Real(5), Real(1), Real(3)}, 3},
        {"median", {Real(9), Real(-2)}, 9},
        {"median", {}, 0},
        {"median", {Real(kNaN), Real(1), Real(2)}, 2},
        {"min", {}, 0},
        {"max", {}, 0},
        {"choose", {}, 0},
        {"clamp", {Real(5), Real(10), Real(0)}, 0},
        {"clamp", {Real(-1), Real(0), Real(10)}, 0},
        {"clamp", {Real(11), Real(0), Real(10)}, 10},
        {"clamp", {Real(5), Real(0), Real(10)}, 5},
        {"lerp", {Real(10), Real(20), Real(0.25)}, 12.5},
        {"lerp", {Real(10), Real(20), Real(2)}, 30},
    };
    for (const NumberCase& c : cases) {
        ExpectNumber(CallReal(c.name, c.args), c.expected, c.tolerance, Describe(c.name, c.args));
    }
}

TEST_F(MathBuiltinsTest, VectorFunctionsWorkInSinglePrecision)
{
    const std::vector<NumberCase> cases = {
        // Angles grow counter-clockwise on a y-down screen, in [0, 360).
        {"point_direction", {Real(0), Real(0), Real(0), Real(10)}, 270},
        {"point_direction", {Real(0), Real(0), Real(0), Real(-10)}, 90},
        {"point_direction", {Real(0), Real(0), Real(-1), Real(0)}, 180},
        {"point_direction", {Real(0), Real(0), Real(1), Real(0)}, 0},
        {"point_direction", {Real(5), Real(5), Real(5), Real(5)}, 0},
        {"point_direction", {Real(0), Real(0), Real(1), Real(-1)}, 45},
        {"point_direction", {Real(0), Real(0), Real(1), Real(1)}, 315},
        {"point_direction", {Real(0), Real(0), Real(-1), Real(1)}, 225},
        {"point_distance", {Real(1), Real(1), Real(4), Real(5)}, 5},
        {"point_distance", {Real(0), Real(0), Real(1), Real(1)}, double(std::sqrt(2.0f))},
        {"point_distance_3d", {Real(1), Real(2), Real(3), Real(3), Real(5), Real(9)}, 7},
        {"lengthdir_x", {Real(3), Real(0)}, 3},
        {"lengthdir_y", {Real(3), Real(90)}, -3},
        {"lengthdir_x", {Real(2), Real(180)}, -2},
        // Just past an integer snaps; just short of one does not.
        {"lengthdir_x", {Real(5.00004), Real(0)}, 5},
        {"lengthdir_x", {Real(4.99996), Real(0)}, double(4.99996f)},
        {"lengthdir_x", {Real(-5.00004), Real(0)}, -5},
        {"dot_product", {Real(1), Real(2), Real(3), Real(4)}, 11},
        {"dot_product_3d", {Real(1), Real(2), Real(3), Real(4), Real(5), Real(6)}, 32},
        {"dot_product_normalised", {Real(1), Real(0), Real(0), Real(1)}, 0},
        {"dot_product_normalized", {Real(2), Real(0), Real(3), Real(0)}, 1},
        {"dot_product_normalised", {Real(1), Real(1), Real(1), Real(0)}, double(1.0f / std::sqrt(2.0f))},
        {"dot_product_normalised", {Real(0), Real(0), Real(1), Real(0)}, kNaN},
        {"dot_product_3d_normalised", {Real(0), Real(0), Real(2), Real(0), Real(0), Real(5)}, 1},
        {"dot_product_3d_normalized", {Real(0), Real(0), Real(2), Real(0), Real(0), Real(-5)}, -1},
        // a - b folded into [-180, 180).
        {"angle_difference", {Real(10), Real(350)}, 20},
        {"angle_difference", {Real(350), Real(10)}, -20},
        {"angle_difference", {Real(180), Real(0)}, -180},
        {"angle_difference", {Real(0), Real(180)}, -180},
        {"angle_difference", {Real(45), Real(0)}, 45},
        {"angle_difference", {Real(-720), Real(1)}, -1},
    };
    for (const NumberCase& c : cases) {
        ExpectNumber(CallReal(c.name, c.args), c.expected, c.tolerance, Describe(c.name, c.args));
    }
}

TEST_F(MathBuiltinsTest, MinAndMaxCopyTheChosenArgumentWhole)
{
    const struct {
        const char* what;
        const char* name;
        std::vector<RValue> args;
        uint32_t kind;
        const char* text; // for string results
        double number;    // for the others
    } cases[] = {
        {"text 12 beats 3", "max", {Str("12"), Real(3)}, VALUE_STRING, "12", 0},
        {"text 12 replaces 3", "max", {Real(3), Str("12")}, VALUE_STRING, "12", 0},
        {"text 5 is below 7", "min", {Str("5"), Real(7)}, VALUE_STRING, "5", 0},
        {"ties keep the first (max)", "max", {Int32(2), Real(2), Real(1)}, VALUE_INT32, nullptr, 2},
        {"ties keep the first (min)", "min", {Real(1), Int64(1)}, VALUE_REAL, nullptr, 1},
        {"later largest wins", "max", {Real(1), Real(5), Int64(9), Real(3)}, VALUE_INT64, nullptr, 9},
        {"later smallest wins", "min", {Real(1), Real(-5), Real(3)}, VALUE_REAL, nullptr, -5},
        {"NaN first stays", "max", {Real(kNaN), Real(5)}, VALUE_REAL, nullptr, kNaN},
        {"bool keeps its kind", "max", {Real(0), Bool(1)}, VALUE_BOOL, nullptr, 1},
    };
    for (const auto& c : cases) {
        RValue result = Call(c.name, c.args);
        ASSERT_EQ(result.Kind(), c.kind) << c.what;
        if (c.kind == VALUE_STRING) {
            EXPECT_STREQ(result.pRefString->Get(), c.text) << c.what;
            EXPECT_EQ(result.pRefString, c.args[c.args[0].Kind() == VALUE_STRING ? 0 : 1].pRefString)
                << c.what << ": the string is shared, not copied";
        } else if (c.kind == VALUE_INT32) {
            EXPECT_EQ(result.v32, int32_t(c.number)) << c.what;
        } else if (c.kind == VALUE_INT64) {
            EXPECT_EQ(result.v64, int64_t(c.number)) << c.what;
        } else {
            ExpectNumber(result.val, c.number, 0, c.what);
        }
    }
}

TEST_F(MathBuiltinsTest, ErrorsNameTheirFunctionAndArgument)
{
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"sqrt", {Real(-1)}, "Cannot apply sqrt to negative number."},
        {"sqrt", {Real(kNaN)}, "Cannot apply sqrt to negative number."},
        {"arcsin", {Real(1.1)}, "Error in function arcsin()."},
        {"arcsin", {Real(kNaN)}, "Error in function arcsin()."},
        {"darcsin", {Real(-2)}, "Error in function arcsin()."},
        {"arccos", {Real(-1.1)}, "Error in function arccos()."},
        {"darccos", {Real(kNaN)}, "Error in function arccos()."},
        {"abs", {Str("abc")}, "abs argument 1 incorrect type (string) expecting a Number (QXGR)"},
        {"max", {Real(1), Str("abc")}, "max argument 2 incorrect type (string) expecting a Number (QXGR)"},
        {"median", {Real(1), OfKind(VALUE_UNDEFINED)},
         "median argument 2 incorrect type (undefined) expecting a Number (QXGR)"},
        {"arcsin", {Str("x")}, "arcsin argument 1 incorrect type (string) expecting a Number (QXGF)"},
        {"irandom", {Str("x")}, "irandom argument 1 incorrect type (string) expecting a Number"},
        // Fewer arguments than the routine reads: the missing ones are undefined.
        {"angle_difference", {Real(10)}, "angle_difference argument 2 incorrect type (undefined) expecting a Number (QXGF)"},
        {"point_direction", {Real(0), Real(0), Real(0)},
         "point_direction argument 4 incorrect type (undefined) expecting a Number (QXGF)"},
        {"sqrt", {}, "sqrt argument 1 incorrect type (undefined) expecting a Number (QXGR)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RaisedBy([&] { Call(c.name, c.args); }), c.message) << Describe(c.name, c.args);
    }
}

TEST_F(MathBuiltinsTest, SilencedErrorsLeaveTheResultUnset)
{
    g_ErrorState.silenced = true;
    const struct {
        const char* name;
        double x;
    } cases[] = {{"sqrt", -4}, {"arcsin", 3}, {"arccos", -3}, {"darcsin", 3}, {"darccos", 3}};
    for (const auto& c : cases) {
        g_ErrorState.raised = false;
        RValue result = Call(c.name, {Real(c.x)});
        EXPECT_TRUE(g_ErrorState.raised) << c.name;
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED)) << c.name;
    }
}

TEST_F(MathBuiltinsTest, EpsilonTakesOnlyValuesFromZeroToBelowOne)
{
    const struct {
        const char* what;
        RValue value;
        double epsilon; // after the call
    } steps[] = {
        {"0 stands for 1e-11", Real(0), 1e-11},
        {"1 is ignored", Real(1), 1e-11},
        {"-0.5 is ignored", Real(-0.5), 1e-11},
        {"NaN is ignored", Real(kNaN), 1e-11},
        {"0.25 is taken", Real(0.25), 0.25},
        {"just below 1 is taken", Real(0.999), 0.999},
        {"int32 0 also stands for 1e-11", Int32(0), 1e-11},
        {"1e-3 is taken", Real(1e-3), 1e-3},
    };
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-05);
    for (const auto& step : steps) {
        RValue result = Call("math_set_epsilon", {step.value});
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED)) << step.what << ": the result is not set";
        EXPECT_EQ(g_MathEpsilon, step.epsilon) << step.what;
        EXPECT_EQ(CallReal("math_get_epsilon", {}), step.epsilon) << step.what;
    }
    // The trigonometric functions read the epsilon it set (1e-3 now).
    EXPECT_EQ(CallReal("sin", {Real(5e-4)}), 0);
    EXPECT_EQ(CallReal("arcsin", {Real(1.0009)}), kPi / 2);
    EXPECT_EQ(RaisedBy([] { Call("arcsin", {Real(1.002)}); }), "Error in function arcsin().");
    Call("math_set_epsilon", {Real(0)});
    EXPECT_EQ(CallReal("sin", {Real(1e-6)}), std::sin(1e-6));
}

TEST_F(MathBuiltinsTest, SeedRoundTripsAndRepeatsTheDraws)
{
    const struct {
        const char* what;
        RValue seed;
        double recorded;
    } seeds[] = {
        {"zero", Real(0), 0},
        {"small", Real(12345), 12345},
        {"minus one is the top unsigned value", Real(-1), 4294967295.0},
        {"high bit", Int64(0x80000000LL), 2147483648.0},
    };
    for (const auto& s : seeds) {
        std::vector<double> runs[2];
        for (std::vector<double>& draws : runs) {
            EXPECT_EQ(CallReal("random_set_seed", {s.seed}), 0) << s.what;
            EXPECT_EQ(CallReal("random_get_seed", {}), s.recorded) << s.what;
            draws.push_back(CallReal("random", {Real(100)}));
            draws.push_back(CallReal("random_range", {Real(-5), Real(5)}));
            draws.push_back(CallReal("irandom", {Real(1000000)}));
            draws.push_back(CallReal("irandom_range", {Real(-50), Real(50)}));
            draws.push_back(CallReal("choose", {Real(1), Real(2), Real(3), Real(4), Real(5)}));
        }
        EXPECT_EQ(runs[0], runs[1]) << s.what;
    }
}

TEST_F(MathBuiltinsTest, RandomDrawsStayInTheirRanges)
{
    const struct {
        const char* name;
        std::vector<RValue> args;
        double lo, hi;
        bool integral;
        bool hiIncluded;
    } cases[] = {
        {"random", {Real(10)}, 0, 10, false, false},
        {"random", {Real(-4)}, -4, 0, false, true},
        {"random_range", {Real(5), Real(2)}, 2, 5, false, false},
        {"random_range", {Real(-1), Real(1)}, -1, 1, false, false},
        {"irandom", {Real(0)}, 0, 0, true, true},
        {"irandom", {Real(1)}, 0, 1, true, true},
        {"irandom", {Real(-3)}, -3, 0, true, true},
        {"irandom", {Real(6.9)}, 0, 6, true, true},
        {"irandom_range", {Real(5), Real(2)}, 2, 5, true, true},
        {"irandom_range", {Real(-2), Real(2)}, -2, 2, true, true},
        {"irandom_range", {Real(7), Real(7)}, 7, 7, true, true},
        {"irandom", {Int64(INT64_MAX)}, 0, 9.3e18, true, true},
        {"irandom", {Int64(INT64_MIN)}, -9.3e18, 0, true, true},
        {"irandom_range", {Int64(INT64_MIN), Int64(INT64_MAX)}, -9.3e18, 9.3e18, true, true},
    };
    Random_Seed(2024);
    for (const auto& c : cases) {
        const std::string what = Describe(c.name, c.args);
        std::set<double> seen;
        for (int i = 0; i < 400; ++i) {
            const double v = CallReal(c.name, c.args);
            EXPECT_GE(v, c.lo) << what;
            if (c.hiIncluded) {
                EXPECT_LE(v, c.hi) << what;
            } else {
                EXPECT_LT(v, c.hi) << what;
            }
            if (c.integral) { EXPECT_EQ(v, std::trunc(v)) << what; }
            seen.insert(v);
        }
        // Small integer ranges are covered whole, bounds included.
        if (c.integral && c.hi - c.lo < 10) { EXPECT_EQ(seen.size(), size_t(c.hi - c.lo + 1)) << what; }
        if (!c.integral) { EXPECT_GT(seen.size(), 300u) << what; }
    }
}

TEST_F(MathBuiltinsTest, ChooseReturnsAnyArgumentWhole)
{
    Random_Seed(99);
    std::set<uint32_t> kinds;
    for (int i = 0; i < 200; ++i) {
        RValue result = Call("choose", {Str("a"), Real(1), Int64(2), OfKind(VALUE_UNDEFINED)});
        kinds.insert(result.Kind());
        if (result.Kind() == VALUE_STRING) { EXPECT_STREQ(result.pRefString->Get(), "a"); }
    }
    EXPECT_EQ(kinds, (std::set<uint32_t>{VALUE_STRING, VALUE_REAL, VALUE_INT64, VALUE_UNDEFINED}));
}

TEST_F(MathBuiltinsTest, RandomizeSeedsAndReportsTheSeed)
{
    for (const char* name : {"randomize", "randomise"}) {
        const double seed = CallReal(name, {});
        EXPECT_EQ(seed, std::trunc(seed)) << name;
        EXPECT_GE(seed, 0) << name;
        EXPECT_LE(seed, 4294967295.0) << name;
        EXPECT_EQ(CallReal("random_get_seed", {}), seed) << name;
    }
    EXPECT_EQ(Routine("randomize"), Routine("randomise"));
}

TEST_F(MathBuiltinsTest, DirectEntryPointsMatchTheBuiltins)
{
    EXPECT_EQ(Direct_abs(-2.5), 2.5);
    EXPECT_EQ(Direct_degtorad(180), kPi);
    EXPECT_EQ(Direct_point_direction(0, 0, 0, 10), 270.0f);
    EXPECT_EQ(Direct_point_direction(0, 0, 0, -10), 90.0f);

    RValue values[] = {Real(3), Str("12"), Real(12)};
    RValue* pointers[] = {&values[0], &values[1], &values[2]};
    RValue result;
    EXPECT_EQ(Direct_max(&result, 3, pointers), &result);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(result.pRefString->Get(), "12");
    EXPECT_EQ(Direct_max(&result, 0, pointers)->val, 0);

    // Same seed, same draws through either path.
    const uint32_t seed = 777;
    Random_Seed(seed);
    const double viaTable[] = {CallReal("random", {Real(10)}), CallReal("random_range", {Real(4), Real(2)})};
    RValue chosenViaTable = Call("choose", {values[0], values[1], values[2]});
    Random_Seed(seed);
    EXPECT_EQ(Direct_random(10), viaTable[0]);
    EXPECT_EQ(Direct_random_range(4, 2), viaTable[1]);
    EXPECT_TRUE(viaTable[1] >= 2 && viaTable[1] < 4);
    RValue chosen;
    Direct_choose(&chosen, 3, pointers);
    ASSERT_EQ(chosen.Kind(), chosenViaTable.Kind());
    EXPECT_EQ(chosen.v64, chosenViaTable.v64);

    Direct_choose(&chosen, 0, pointers);
    EXPECT_EQ(chosen.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(chosen.val, 0);
}

TEST_F(MathBuiltinsTest, RegistersTheGroupInTableOrder)
{
    const struct {
        const char* name;
        int32_t count;
    } entries[] = {
        {"random", 1}, {"random_range", 2}, {"irandom", 1}, {"irandom_range", 2}, {"random_set_seed", 1},
        {"random_get_seed", 0}, {"randomize", 0}, {"randomise", 0}, {"abs", 1}, {"round", 1}, {"floor", 1},
        {"ceil", 1}, {"sign", 1}, {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1}, {"log2", 1},
        {"log10", 1}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1},
        {"arctan2", 2}, {"dsin", 1}, {"dcos", 1}, {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1},
        {"darctan2", 2}, {"degtorad", 1}, {"radtodeg", 1}, {"power", 2}, {"logn", 2}, {"min", -1}, {"max", -1},
        {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3},
        // The text group sits here in the full table.
        {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2}, {"lengthdir_y", 2},
        {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4}, {"dot_product_normalized", 4},
        {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6}, {"dot_product_3d_normalized", 6},
        {"math_set_epsilon", 1}, {"math_get_epsilon", 0}, {"angle_difference", 1},
    };
    int32_t previous = -1;
    for (const auto& e : entries) {
        int32_t index = -1;
        ASSERT_TRUE(Function_FindByName(e.name, &index)) << e.name;
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        ASSERT_TRUE(Function_GetInfo(index, &name, &routine, &count));
        EXPECT_EQ(count, e.count) << e.name;
        EXPECT_GT(index, previous) << e.name << " keeps the table order";
        previous = index;
    }
    EXPECT_EQ(Routine("dot_product_normalised"), Routine("dot_product_normalized"));
    EXPECT_EQ(Routine("dot_product_3d_normalised"), Routine("dot_product_3d_normalized"));
}

} // namespace
