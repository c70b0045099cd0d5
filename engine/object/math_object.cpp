#include "engine/object/math_object.h"

#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "engine/core/rvalue.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

QXObjectBase* g_math = nullptr;

// Argument i as a number into *x; false when the routine must stop (a
// failed conversion throws the TypeError "NoMessage").
bool NumberArgument(const RValue& value, double* x)
{
    RValue number;
    const int32_t answer = JS_ToNumber(&number, value, false);
    if (answer == 1) JS_ThrowTypeError("NoMessage");
    if (answer != 0) return false;
    *x = number.Kind() == VALUE_INT64 ? double(number.v64) : number.val;
    return true;
}

template <double (*F)(double)>
void Unary(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    double x = kNaN;
    if (argc >= 1 && !NumberArgument(args[0], &x)) return;
    RValue_SetReal(result, argc >= 1 ? F(x) : kNaN);
}

template <double (*F)(double, double)>
void Binary(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    double x = kNaN;
    double y = kNaN;
    if (argc >= 2 && (!NumberArgument(args[0], &x) || !NumberArgument(args[1], &y))) return;
    RValue_SetReal(result, argc >= 2 ? F(x, y) : kNaN);
}

template <bool Max>
void Extreme(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    double extreme = Max ? -kInfinity : kInfinity;
    for (int32_t i = 0; i < argc; ++i) {
        double x = 0;
        if (!NumberArgument(args[i], &x)) return;
        if (std::isnan(extreme)) continue;
        if (std::isnan(x) || (Max ? x > extreme : x < extreme)) extreme = x;
    }
    RValue_SetReal(result, extreme);
}

double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

void Random(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, Random_Real(32767)); }

bool IsOddInteger(double y)
{
    if (!(y >= -2147483648.0 && y <= 2147483647.0)) return false;
    const auto n = int32_t(y);
    return double(n) == y && (n & 1) != 0;
}

struct Constant {
    const char* name;
    double value;
};
const Constant kConstants[] = {
    {"E", 2.718281828459045},       {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634},  {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

const JSMethodRow kFunctions[] = {
    {"abs", Unary<Abs>, 0},      {"acos", Unary<Acos>, 0},       {"asin", Unary<Asin>, 0},
    {"atan", Unary<Atan>, 0},    {"atan2", Binary<Atan2>, 0},    {"ceil", Unary<Ceil>, 0},
    {"cos", Unary<Cos>, 0},      {"exp", Unary<Exp>, 0},         {"floor", Unary<Floor>, 0},
    {"log", Unary<Log>, 0},      {"max", Extreme<true>, 0},      {"min", Extreme<false>, 0},
    {"pow", Binary<Math_Pow>, 0}, {"random", Random, 0},          {"round", Unary<Math_Round>, 0},
    {"sin", Unary<Sin>, 0},      {"sqrt", Unary<Sqrt>, 0},       {"tan", Unary<Tan>, 0},
};

} // namespace

double Math_Pow(double x, double y)
{
    if (std::isnan(y)) return kNaN;
    if (y == 0) return 1;
    if (std::isnan(x)) return kNaN;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1) return kNaN;
        return (ax > 1) == (y > 0) ? kInfinity : 0.0;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? kInfinity : 0.0;
        if (y > 0) return IsOddInteger(y) ? -kInfinity : kInfinity;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    if (x == 0) {
        if (!std::signbit(x)) return y > 0 ? 0.0 : kInfinity;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -kInfinity : kInfinity;
    }
    if (x < 0 && y != std::trunc(y)) return kNaN;
    return std::pow(x, y);
}

double Math_Round(double x)
{
    // Converting outside the int32 range is undefined: round there directly.
    if (x >= -2147483648.0 && x <= 2147483647.0) return double(int32_t(std::nearbyint(x)));
    return std::nearbyint(x);
}

void Math_InitObject()
{
    if (g_math) return;
    g_math = JS_NewPrototype("Math", g_JSObjectPrototype);
    for (const Constant& constant : kConstants) g_math->AddReal(constant.name, constant.value, 0);
    JS_AddMethods(g_math, kFunctions, 0);
    JS_AddGlobal("Math", g_math);
}

QXObjectBase* Math_GetObject() { return g_math; }
void Math_ForgetObject() { g_math = nullptr; }
