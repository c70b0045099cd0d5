// Value operators of compiled code: in-place compound operators (+=, -=,
// *=, /=, post-increment), the binary operators built on them, and the
// comparisons built on one three-way comparison with a tolerance,
// RValue_Compare, which also decides every compiled switch. The rules go by
// the pair of kinds. Failures raise through Error_Raise and leave the left
// operand as it was. The operators are free functions with the member
// syntax, as the value type itself lives in rvalue.h. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/rvalue.h"

// Tolerance of every comparison compiled code makes (math_set_epsilon).
extern double g_MathEpsilon;
constexpr double MATH_EPSILON_DEFAULT = 1e-05;

// -1 a before b, 0 equal, 1 after or unequal, -2 unordered (undefined
// against a number). ordering is set for <, <=, >, >=: then array misuse and
// texts that do not parse raise; for == and != they are simply unequal.
int32_t RValue_Compare(const RValue& a, const RValue& b, double epsilon, bool ordering);

// Raises "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)"; an
// undefined operand raises "unable to add undefined to a string" instead.
void RValue_BinaryTypeError(const char* operatorText, const RValue& left, const RValue& right);
// result is released and becomes text repeated count times ("" for a
// count of 0 or less; a null text counts as empty).
void RValue_MultiplyString(RValue* result, const char* text, int32_t count);

// The general forms of the operators below: every pair of kinds. The
// operators themselves are inline for reals (the arithmetic of compiled
// code) and call these for everything else.
namespace value_ops {
RValue& AddAssign(RValue& left, const RValue& right);
RValue& AddAssign(RValue& left, int right);
RValue& AddAssign(RValue& left, double right);
RValue& SubAssign(RValue& left, const RValue& right);
RValue& MulAssign(RValue& left, const RValue& right);
RValue& DivAssign(RValue& left, const RValue& right);
RValue PostIncrement(RValue& value);
RValue Add(const RValue& left, const RValue& right);
RValue Add(const RValue& left, int right);
RValue Add(const RValue& left, double right);
RValue Add(int left, const RValue& right);
RValue Add(double left, const RValue& right);
RValue Sub(const RValue& left, const RValue& right);
RValue Sub(const RValue& left, int right);
RValue Sub(const RValue& left, double right);
RValue Sub(int left, const RValue& right);
RValue Sub(double left, const RValue& right);
RValue Mul(const RValue& left, const RValue& right);
RValue Mul(const RValue& left, int right);
RValue Mul(const RValue& left, double right);
RValue Mul(int left, const RValue& right);
RValue Mul(double left, const RValue& right);
RValue Div(const RValue& left, double right);

// A real with the flags word given (a result copies its left operand's).
inline RValue Real(double value, uint32_t flags = 0) { return RValue::MakeReal(value, flags); }
inline bool IsReal(const RValue& v) { return v.Kind() == VALUE_REAL; }

// RValue_Compare of two reals: equal within epsilon; two infinities of the
// same sign are equal; NaN differences order after.
inline int32_t CompareReals(double a, double b, double epsilon)
{
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (std::fabs(d) <= epsilon) return 0;
    return (d >= 0 || std::isnan(d)) ? 1 : -1;
}
} // namespace value_ops

inline RValue& operator+=(RValue& left, const RValue& right)
{
    if (value_ops::IsReal(left) && value_ops::IsReal(right)) {
        left.val += right.val;
        return left;
    }
    return value_ops::AddAssign(left, right);
}
inline RValue& operator+=(RValue& left, int right)
{
    if (value_ops::IsReal(left)) {
        left.val += right;
        return left;
    }
    return value_ops::AddAssign(left, right);
}
inline RValue& operator+=(RValue& left, double right)
{
    if (value_ops::IsReal(left)) {
        left.val += right;
        return left;
    }
    return value_ops::AddAssign(left, right);
}
RValue& operator+=(RValue& left, const char* right);
inline RValue& operator-=(RValue& left, const RValue& right)
{
    if (value_ops::IsReal(left) && value_ops::IsReal(right)) {
        left.val -= right.val;
        return left;
    }
    return value_ops::SubAssign(left, right);
}
// A number times a string repeats the string.
inline RValue& operator*=(RValue& left, const RValue& right)
{
    if (value_ops::IsReal(left) && value_ops::IsReal(right)) {
        left.val *= right.val;
        return left;
    }
    return value_ops::MulAssign(left, right);
}
// Integer division by zero raises "DoDiv :: Divide by zero"; the most
// negative integer divided by -1 gives itself.
inline RValue& operator/=(RValue& left, const RValue& right)
{
    if (value_ops::IsReal(left) && value_ops::IsReal(right)) {
        left.val /= right.val;
        return left;
    }
    return value_ops::DivAssign(left, right);
}
// Post-increment: the result is the old value.
inline RValue operator++(RValue& value, int)
{
    if (value_ops::IsReal(value)) {
        RValue old = value_ops::Real(value.val, value.flags);
        value.val += 1.0;
        return old;
    }
    return value_ops::PostIncrement(value);
}

#define DKL_REAL_BINARY_(op, name)                                                                  \
    inline RValue operator op(const RValue& left, const RValue& right)                              \
    {                                                                                                \
        if (value_ops::IsReal(left) && value_ops::IsReal(right))                                     \
            return value_ops::Real(left.val op right.val, left.flags);                               \
        return value_ops::name(left, right);                                                         \
    }                                                                                                \
    inline RValue operator op(const RValue& left, int right)                                        \
    {                                                                                                \
        if (value_ops::IsReal(left)) return value_ops::Real(left.val op double(right), left.flags); \
        return value_ops::name(left, right);                                                         \
    }                                                                                                \
    inline RValue operator op(const RValue& left, double right)                                     \
    {                                                                                                \
        if (value_ops::IsReal(left)) return value_ops::Real(left.val op right, left.flags);         \
        return value_ops::name(left, right);                                                         \
    }                                                                                                \
    inline RValue operator op(int left, const RValue& right)                                        \
    {                                                                                                \
        if (value_ops::IsReal(right)) return value_ops::Real(double(left) op right.val);            \
        return value_ops::name(left, right);                                                         \
    }                                                                                                \
    inline RValue operator op(double left, const RValue& right)                                     \
    {                                                                                                \
        if (value_ops::IsReal(right)) return value_ops::Real(left op right.val);                    \
        return value_ops::name(left, right);                                                         \
    }
DKL_REAL_BINARY_(+, Add)
DKL_REAL_BINARY_(-, Sub)
DKL_REAL_BINARY_(*, Mul)
#undef DKL_REAL_BINARY_
inline RValue operator/(const RValue& left, double right)
{
    if (value_ops::IsReal(left)) return value_ops::Real(left.val / right, left.flags);
    return value_ops::Div(left, right);
}

// Comparisons with g_MathEpsilon; an int or double right operand is a real.
// An unordered pair is false for all but !=.
#define DKL_REAL_COMPARE_(op, ordering, test)                                                     \
    inline bool operator op(const RValue& left, const RValue& right)                              \
    {                                                                                              \
        const int32_t c = value_ops::IsReal(left) && value_ops::IsReal(right)                      \
                              ? value_ops::CompareReals(left.val, right.val, g_MathEpsilon)        \
                              : RValue_Compare(left, right, g_MathEpsilon, ordering);              \
        return test;                                                                               \
    }                                                                                              \
    inline bool operator op(const RValue& left, double right)                                     \
    {                                                                                              \
        if (value_ops::IsReal(left)) {                                                             \
            const int32_t c = value_ops::CompareReals(left.val, right, g_MathEpsilon);             \
            return test;                                                                           \
        }                                                                                          \
        return left op value_ops::Real(right);                                                     \
    }                                                                                              \
    inline bool operator op(const RValue& left, int right) { return left op double(right); }
DKL_REAL_COMPARE_(==, false, c == 0)
DKL_REAL_COMPARE_(!=, false, c != 0)
DKL_REAL_COMPARE_(<, true, c == -1)
DKL_REAL_COMPARE_(<=, true, c == -1 || c == 0)
DKL_REAL_COMPARE_(>, true, c == 1)
DKL_REAL_COMPARE_(>=, true, c == 0 || c == 1)
#undef DKL_REAL_COMPARE_

// One case label of a compiled switch, in source order. A compiled switch
// keeps its table in a function-local static, built on first execution and
// released at exit.
struct SwitchCase {
    RValue value;
    int32_t caseNumber;
};
// The case number of the first entry equal to value (RValue_Compare with
// g_MathEpsilon, no ordering), or -1 for the default branch.
int32_t Switch_FindCase(const SwitchCase* cases, int32_t count, const RValue& value);
