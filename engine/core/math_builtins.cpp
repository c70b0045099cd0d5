#include "engine/core/math_builtins.h"

#include "engine/core/string_builtins.h"
#include "engine/object/array_builtins.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/operators.h"
#include "engine/core/random.h"
#include "engine/core/rvalue.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPiF = 3.1415927f;

// Fixed-count routines read args[0..N-1] whatever argc says (angle_difference
// is registered with 1 and reads 2). A caller that passed fewer gets the
// missing ones as undefined, which the readers refuse with their type error,
// instead of a read past its array.
template <BuiltinRoutine Routine, int32_t N>
void Padded(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= N) {
        Routine(result, self, other, argc, args);
        return;
    }
    alignas(RValue) unsigned char raw[N * sizeof(RValue)];
    const int32_t given = std::max(argc, 0);
    // Raw views of the caller's values: borrowed, never released here.
    if (given > 0) std::memcpy(static_cast<void*>(raw), static_cast<const void*>(args), size_t(given) * sizeof(RValue));
    for (int32_t i = given; i < N; ++i) new (raw + size_t(i) * sizeof(RValue)) RValue();
    Routine(result, self, other, N, std::launder(reinterpret_cast<RValue*>(raw)));
}

// Results below the epsilon in magnitude become exactly 0; NaN stays.
double Snap(double value)
{
    return std::fabs(value) < g_MathEpsilon ? 0.0 : value;
}

// The arc functions' domain: [-1 - e, 1 + e], clamped to [-1, 1]; NaN fails.
bool ArcArgument(double x, const char* message, double* clamped)
{
    if (!(x >= -1.0 - g_MathEpsilon && x <= 1.0 + g_MathEpsilon)) {
        Error_Raise("%s", message);
        return false;
    }
    *clamped = std::clamp(x, -1.0, 1.0);
    return true;
}

constexpr const char* kArcsinError = "Error in function arcsin().";
constexpr const char* kArccosError = "Error in function arccos().";

// ---- Rounding and powers ------------------------------------------------------

void F_abs(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::fabs(QXGR(args, 0))); }

void F_round(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    // The default rounding mode rounds halves to even. Beyond the int64 range
    // (and for NaN) the value is already integral and is kept.
    constexpr double kInt64Limit = 9223372036854775808.0;
    RValue_SetReal(result, std::fabs(x) < kInt64Limit ? double(std::llrint(x)) : x);
}

void F_floor(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::floor(QXGR(args, 0))); }

void F_ceil(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::ceil(QXGR(args, 0))); }

void F_sign(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    RValue_SetReal(result, (x < 0.0 || std::isnan(x)) ? -1.0 : (x == 0.0 ? 0.0 : 1.0));
}

void F_frac(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    RValue_SetReal(result, x - std::trunc(x));
}

void F_sqrt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    // -0.0 passes (it equals 0); NaN fails with the negatives.
    if (!(x >= 0.0)) {
        Error_Raise("Cannot apply sqrt to negative number.");
        return;
    }
    RValue_SetReal(result, std::sqrt(x));
}

void F_sqr(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    RValue_SetReal(result, x * x);
}

void F_exp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::exp(QXGR(args, 0))); }

void F_ln(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::log(QXGR(args, 0))); }

void F_log2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, std::log(QXGR(args, 0)) / std::log(2.0));
}

void F_log10(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, std::log10(QXGR(args, 0))); }

// logn (base, x).
void F_logn(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double base = QXGR(args, 0);
    const double x = QXGR(args, 1);
    RValue_SetReal(result, std::log(x) / std::log(base));
}

void F_power(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    const double n = QXGR(args, 1);
    RValue_SetReal(result, std::pow(x, n));
}

// ---- Trigonometry ---------------------------------------------------------------

void F_sin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, Snap(std::sin(QXGR(args, 0)))); }

void F_cos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Argument and result rounded to single precision.
    const float x = float(QXGR(args, 0));
    RValue_SetReal(result, Snap(float(std::cos(double(x)))));
}

void F_tan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args) { RValue_SetReal(result, Snap(std::tan(QXGR(args, 0)))); }

void F_arcsin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double x = 0.0;
    if (!ArcArgument(QXGF(args, 0), kArcsinError, &x)) return;
    RValue_SetReal(result, Snap(std::asin(x)));
}

void F_arccos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double x = 0.0;
    if (!ArcArgument(QXGR(args, 0), kArccosError, &x)) return;
    RValue_SetReal(result, Snap(std::acos(x)));
}

void F_arctan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Snap(std::atan(QXGR(args, 0))));
}

// arctan2 (y, x).
void F_arctan2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = QXGR(args, 0);
    const double x = QXGR(args, 1);
    RValue_SetReal(result, Snap(std::atan2(y, x)));
}

void F_dsin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Snap(std::sin(QXGR(args, 0) * kPi / 180.0)));
}

void F_dcos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Snap(std::cos(QXGR(args, 0) * kPi / 180.0)));
}

void F_dtan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Snap(std::tan(QXGR(args, 0) * kPi / 180.0)));
}

// The degree forms snap the value in degrees.
void F_darcsin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double x = 0.0;
    if (!ArcArgument(QXGR(args, 0), kArcsinError, &x)) return;
    RValue_SetReal(result, Snap(std::asin(x) * 180.0 / kPi));
}

void F_darccos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double x = 0.0;
    if (!ArcArgument(QXGR(args, 0), kArccosError, &x)) return;
    RValue_SetReal(result, Snap(std::acos(x) * 180.0 / kPi));
}

void F_darctan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Snap(std::atan(QXGR(args, 0)) * 180.0 / kPi));
}

void F_darctan2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = QXGR(args, 0);
    const double x = QXGR(args, 1);
    RValue_SetReal(result, Snap(std::atan2(y, x) * 180.0 / kPi));
}

void F_degtorad(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Direct_degtorad(QXGR(args, 0)));
}

void F_radtodeg(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, QXGR(args, 0) * 180.0 / kPi);
}

// ---- Argument lists ---------------------------------------------------------------

// min / max: the first argument is copied whole; a later one replaces it only
// when its reading is strictly smaller (Less) or larger, so ties keep the
// first, the result keeps its kind and a NaN first argument stays.
template <bool Less>
void SelectExtreme(RValue* result, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    *result = args[0];
    double best = QXGR(args, 0);
    for (int32_t i = 1; i < argc; ++i) {
        const double value = QXGR(args, i);
        if (Less ? value < best : value > best) {
            best = value;
            *result = args[i];
        }
    }
}

void F_min(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) { SelectExtreme<true>(result, argc, args); }

void F_max(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) { SelectExtreme<false>(result, argc, args); }

void F_mean(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += QXGR(args, i);
    RValue_SetReal(result, sum / argc);
}

void F_median(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) values[size_t(i)] = QXGR(args, i);
    // Ascending; NaNs go last so that the order is a strict weak ordering and
    // the sort stays in bounds whatever the readings are.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    // Even counts take the upper middle value.
    RValue_SetReal(result, values[size_t(argc / 2)]);
}

void F_choose(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    const int32_t i = std::min(int32_t(Random_Mod(argc)), argc - 1);
    *result = args[i];
}

// min (hi, max (x, lo)): a lower bound above the upper yields hi.
void F_clamp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = QXGR(args, 0);
    const double lo = QXGR(args, 1);
    const double hi = QXGR(args, 2);
    RValue_SetReal(result, std::min(hi, std::max(x, lo)));
}

void F_lerp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double a = QXGR(args, 0);
    const double b = QXGR(args, 1);
    const double t = QXGR(args, 2);
    RValue_SetReal(result, a + t * (b - a));
}

// ---- Vectors and directions (single precision) ----------------------------------

void F_point_distance(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = QXGF(args, 0), y1 = QXGF(args, 1);
    const float x2 = QXGF(args, 2), y2 = QXGF(args, 3);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    RValue_SetReal(result, std::sqrt(dx * dx + dy * dy));
}

void F_point_distance_3d(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = QXGF(args, 0), y1 = QXGF(args, 1), z1 = QXGF(args, 2);
    const float x2 = QXGF(args, 3), y2 = QXGF(args, 4), z2 = QXGF(args, 5);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dz = z2 - z1;
    RValue_SetReal(result, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void F_point_direction(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = QXGF(args, 0), y1 = QXGF(args, 1);
    const float x2 = QXGF(args, 2), y2 = QXGF(args, 3);
    RValue_SetReal(result, Direct_point_direction(x1, y1, x2, y2));
}

// Values just past an integer (fraction below 0.0001 in magnitude) become
// that integer; values just short of one are kept.
float SnapToInteger(float v)
{
    const float whole = std::trunc(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}

float DegreesToRadiansF(float degrees) { return degrees * kPiF / 180.0f; }

void F_lengthdir_x(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float length = QXGF(args, 0);
    const float angle = DegreesToRadiansF(QXGF(args, 1));
    const float v = float(std::cos(double(angle))) * length;
    RValue_SetReal(result, SnapToInteger(v));
}

void F_lengthdir_y(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float length = QXGF(args, 0);
    const float angle = DegreesToRadiansF(QXGF(args, 1));
    const float v = -(float(std::sin(double(angle))) * length);
    RValue_SetReal(result, SnapToInteger(v));
}

void F_dot_product(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x1 = QXGR(args, 0), y1 = QXGR(args, 1);
    const double x2 = QXGR(args, 2), y2 = QXGR(args, 3);
    RValue_SetReal(result, x1 * x2 + y1 * y2);
}

void F_dot_product_3d(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x1 = QXGR(args, 0), y1 = QXGR(args, 1), z1 = QXGR(args, 2);
    const double x2 = QXGR(args, 3), y2 = QXGR(args, 4), z2 = QXGR(args, 5);
    RValue_SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

// A zero-length vector gives the IEEE result of the division (NaN or inf).
void F_dot_product_normalised(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = QXGF(args, 0), y1 = QXGF(args, 1);
    const float x2 = QXGF(args, 2), y2 = QXGF(args, 3);
    const float lengths = std::sqrt(x2 * x2 + y2 * y2) * std::sqrt(x1 * x1 + y1 * y1);
    RValue_SetReal(result, (x1 * x2 + y1 * y2) / lengths);
}

void F_dot_product_3d_normalised(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = QXGF(args, 0), y1 = QXGF(args, 1), z1 = QXGF(args, 2);
    const float x2 = QXGF(args, 3), y2 = QXGF(args, 4), z2 = QXGF(args, 5);
    const float lengths = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2) * std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    RValue_SetReal(result, (x1 * x2 + y1 * y2 + z1 * z2) / lengths);
}

// The signed difference from b to a, in [-180, 180); reads two arguments
// although the table registers one.
void F_angle_difference(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float a = QXGF(args, 0);
    const float b = QXGF(args, 1);
    const float folded = std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f);
    RValue_SetReal(result, folded - 180.0f);
}

// ---- Epsilon ----------------------------------------------------------------------

// Only 0 <= e < 1 is taken (0 stands for 1e-11); anything else, NaN
// included, is ignored. The result is not set.
void F_math_set_epsilon(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double e = QXGR(args, 0);
    if (e >= 0.0 && e < 1.0) g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_math_get_epsilon(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, g_MathEpsilon); }

// ---- Random -----------------------------------------------------------------------

// Two draws, in order, as a 63-bit non-negative number.
uint64_t Draw63()
{
    const uint64_t first = Random_Next();
    const uint64_t second = Random_Next();
    return ((second & 0x7FFFFFFFu) << 32) + first;
}

void F_random(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Direct_random(QXGR(args, 0)));
}

void F_random_range(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double a = QXGR(args, 0);
    const double b = QXGR(args, 1);
    RValue_SetReal(result, Direct_random_range(a, b));
}

// 0 .. n inclusive for either sign of n. Magnitudes are unsigned so that the
// ends of the int64 range do not overflow.
void F_irandom(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t n = Arg_GetInt64(args, 0);
    const uint64_t magnitude = n >= 0 ? uint64_t(n) + 1 : 0 - uint64_t(n) + 1;
    // Below 2^63, so the signed form cannot overflow.
    const auto v = int64_t(Draw63() % magnitude);
    RValue_SetReal(result, double(n >= 0 ? v : -v));
}

// lo .. hi inclusive, the bounds in either order.
void F_irandom_range(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t a = Arg_GetInt64(args, 0);
    const int64_t b = Arg_GetInt64(args, 1);
    const int64_t lo = std::min(a, b);
    const uint64_t span = uint64_t(std::max(a, b)) - uint64_t(lo);
    // A span of the whole int64 range leaves every draw in range.
    const uint64_t count = span + 1;
    const uint64_t v = count == 0 ? Draw63() : Draw63() % count;
    RValue_SetReal(result, double(int64_t(uint64_t(lo) + v)));
}

void F_random_set_seed(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Random_Seed(QXGU32(args, 0));
    RValue_SetReal(result, 0.0);
}

void F_random_get_seed(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, double(Random_GetSeed()));
}

// Seeds from the raw monotonic clock in microseconds (the engine clock plus
// its start reading): (lo + hi) ^ (lo >> 16) ^ (lo << 16) in 32 bits.
void F_randomize(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    using namespace std::chrono;
    const auto t = uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    const auto lo = uint32_t(t);
    const auto hi = uint32_t(t >> 32);
    const uint32_t seed = (lo + hi) ^ (lo >> 16) ^ (lo << 16);
    Random_Seed(seed);
    RValue_SetReal(result, double(seed));
}

} // namespace

// ---- Direct entry points ------------------------------------------------------------

double Direct_abs(double x) { return std::fabs(x); }

void Direct_choose(RValue* result, int32_t count, RValue** values)
{
    if (count <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    const int32_t i = std::min(int32_t(Random_Mod(count)), count - 1);
    *result = *values[i];
}

RValue* Direct_max(RValue* result, int32_t count, RValue** values)
{
    if (count <= 0) {
        RValue_SetReal(result, 0.0);
        return result;
    }
    *result = *values[0];
    double best = QXGR(values[0], 0);
    for (int32_t i = 1; i < count; ++i) {
        const double value = QXGR(values[i], 0);
        if (value > best) {
            best = value;
            *result = *values[i];
        }
    }
    return result;
}

// Degrees counter-clockwise on a screen whose y axis points down, in
// [0, 360): straight above is 90, straight below 270.
float Direct_point_direction(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    const float a = std::atan2(dy, dx) * 180.0f / kPiF;
    // 0 - a rather than -a: a direction of 0 is +0, never -0 (maps hash
    // reals by their bytes).
    return a > 0.0f ? 360.0f - a : 0.0f - a;
}

double Direct_random(double x) { return Random_Real(1.0) * x; }

double Direct_random_range(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    return lo + Random_Real(1.0) * (hi - lo);
}

double Direct_degtorad(double x) { return x * kPi / 180.0; }

// ---- Registration -------------------------------------------------------------------

void Math_RegisterRandomFunctions()
{
    Function_Add("random", Padded<F_random, 1>, 1, true);
    Function_Add("random_range", Padded<F_random_range, 2>, 2, true);
    Function_Add("irandom", Padded<F_irandom, 1>, 1, true);
    Function_Add("irandom_range", Padded<F_irandom_range, 2>, 2, true);
    Function_Add("random_set_seed", Padded<F_random_set_seed, 1>, 1, true);
    Function_Add("random_get_seed", F_random_get_seed, 0, true);
    Function_Add("randomize", F_randomize, 0, true);
    Function_Add("randomise", F_randomize, 0, true);
}

void Math_RegisterNumberFunctions()
{
    Function_Add("abs", Padded<F_abs, 1>, 1, true);
    Function_Add("round", Padded<F_round, 1>, 1, true);
    Function_Add("floor", Padded<F_floor, 1>, 1, true);
    Function_Add("ceil", Padded<F_ceil, 1>, 1, true);
    Function_Add("sign", Padded<F_sign, 1>, 1, true);
    Function_Add("frac", Padded<F_frac, 1>, 1, true);
    Function_Add("sqrt", Padded<F_sqrt, 1>, 1, true);
    Function_Add("sqr", Padded<F_sqr, 1>, 1, true);
    Function_Add("exp", Padded<F_exp, 1>, 1, true);
    Function_Add("ln", Padded<F_ln, 1>, 1, true);
    Function_Add("log2", Padded<F_log2, 1>, 1, true);
    Function_Add("log10", Padded<F_log10, 1>, 1, true);
    Function_Add("sin", Padded<F_sin, 1>, 1, true);
    Function_Add("cos", Padded<F_cos, 1>, 1, true);
    Function_Add("tan", Padded<F_tan, 1>, 1, true);
    Function_Add("arcsin", Padded<F_arcsin, 1>, 1, true);
    Function_Add("arccos", Padded<F_arccos, 1>, 1, true);
    Function_Add("arctan", Padded<F_arctan, 1>, 1, true);
    Function_Add("arctan2", Padded<F_arctan2, 2>, 2, true);
    Function_Add("dsin", Padded<F_dsin, 1>, 1, true);
    Function_Add("dcos", Padded<F_dcos, 1>, 1, true);
    Function_Add("dtan", Padded<F_dtan, 1>, 1, true);
    Function_Add("darcsin", Padded<F_darcsin, 1>, 1, true);
    Function_Add("darccos", Padded<F_darccos, 1>, 1, true);
    Function_Add("darctan", Padded<F_darctan, 1>, 1, true);
    Function_Add("darctan2", Padded<F_darctan2, 2>, 2, true);
    Function_Add("degtorad", Padded<F_degtorad, 1>, 1, true);
    Function_Add("radtodeg", Padded<F_radtodeg, 1>, 1, true);
    Function_Add("power", Padded<F_power, 2>, 2, true);
    Function_Add("logn", Padded<F_logn, 2>, 2, true);
    Function_Add("min", F_min, -1, true);
    Function_Add("max", F_max, -1, true);
    Function_Add("mean", F_mean, -1, true);
    Function_Add("median", F_median, -1, true);
    Function_Add("choose", F_choose, -1, true);
    Function_Add("clamp", Padded<F_clamp, 3>, 3, true);
    Function_Add("lerp", Padded<F_lerp, 3>, 3, true);
}

void Math_RegisterVectorFunctions()
{
    Function_Add("point_distance", Padded<F_point_distance, 4>, 4, true);
    Function_Add("point_direction", Padded<F_point_direction, 4>, 4, true);
    Function_Add("lengthdir_x", Padded<F_lengthdir_x, 2>, 2, true);
    Function_Add("lengthdir_y", Padded<F_lengthdir_y, 2>, 2, true);
    Function_Add("point_distance_3d", Padded<F_point_distance_3d, 6>, 6, true);
    Function_Add("dot_product", Padded<F_dot_product, 4>, 4, true);
    Function_Add("dot_product_normalised", Padded<F_dot_product_normalised, 4>, 4, true);
    Function_Add("dot_product_normalized", Padded<F_dot_product_normalised, 4>, 4, true);
    Function_Add("dot_product_3d", Padded<F_dot_product_3d, 6>, 6, true);
    Function_Add("dot_product_3d_normalised", Padded<F_dot_product_3d_normalised, 6>, 6, true);
    Function_Add("dot_product_3d_normalized", Padded<F_dot_product_3d_normalised, 6>, 6, true);
    Function_Add("math_set_epsilon", Padded<F_math_set_epsilon, 1>, 1, true);
    Function_Add("math_get_epsilon", F_math_get_epsilon, 0, true);
    Function_Add("angle_difference", Padded<F_angle_difference, 2>, 1, true);
}

void Function_Math_Init()
{
    // Table order: the type-test, array and method group comes first, then
    // random, numbers, the text group (real .. string_hash_to_newline), the
    // vector group and the weak-reference group last.
    Function_Array_Init();
    Math_RegisterRandomFunctions();
    Math_RegisterNumberFunctions();
    Function_String_Init();
    Math_RegisterVectorFunctions();
    Function_WeakRef_Init();
}
