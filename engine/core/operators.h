// Value operators of compiled code: in-place compound operators (+=, -=,
// *=, /=, post-increment), the binary operators built on them, and the
// comparisons built on one three-way comparison with a tolerance,
// RValue_Compare, which also decides every compiled switch. The rules go by
// the pair of kinds. Failures raise through Error_Raise and leave the left
// operand as it was. The operators are free functions with the member
// syntax, as the value type itself lives in rvalue.h. Main thread only.
#pragma once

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

RValue& operator+=(RValue& left, const RValue& right);
RValue& operator+=(RValue& left, int right);
RValue& operator+=(RValue& left, double right);
RValue& operator+=(RValue& left, const char* right);
RValue& operator-=(RValue& left, const RValue& right);
// A number times a string repeats the string.
RValue& operator*=(RValue& left, const RValue& right);
// Integer division by zero raises "DoDiv :: Divide by zero"; the most
// negative integer divided by -1 gives itself.
RValue& operator/=(RValue& left, const RValue& right);
// Post-increment: the result is the old value.
RValue operator++(RValue& value, int);

RValue operator+(const RValue& left, const RValue& right);
RValue operator+(const RValue& left, int right);
RValue operator+(const RValue& left, double right);
RValue operator+(int left, const RValue& right);
RValue operator+(double left, const RValue& right);
RValue operator-(const RValue& left, const RValue& right);
RValue operator-(const RValue& left, int right);
RValue operator-(const RValue& left, double right);
RValue operator-(int left, const RValue& right);
RValue operator-(double left, const RValue& right);
RValue operator*(const RValue& left, const RValue& right);
RValue operator*(const RValue& left, int right);
RValue operator*(const RValue& left, double right);
RValue operator*(int left, const RValue& right);
RValue operator*(double left, const RValue& right);
RValue operator/(const RValue& left, double right);

// Comparisons with g_MathEpsilon; an int or double right operand is a real.
// An unordered pair is false for all but !=.
bool operator==(const RValue& left, const RValue& right);
bool operator!=(const RValue& left, const RValue& right);
bool operator<(const RValue& left, const RValue& right);
bool operator<=(const RValue& left, const RValue& right);
bool operator>(const RValue& left, const RValue& right);
bool operator>=(const RValue& left, const RValue& right);
bool operator==(const RValue& left, int right);
bool operator!=(const RValue& left, int right);
bool operator<(const RValue& left, int right);
bool operator<=(const RValue& left, int right);
bool operator>(const RValue& left, int right);
bool operator>=(const RValue& left, int right);
bool operator==(const RValue& left, double right);
bool operator!=(const RValue& left, double right);
bool operator<(const RValue& left, double right);
bool operator<=(const RValue& left, double right);
bool operator>(const RValue& left, double right);
bool operator>=(const RValue& left, double right);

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
