#include "engine/core/operators.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/string_builder.h"

double g_MathEpsilon = MATH_EPSILON_DEFAULT;

namespace {

constexpr const char* kDivideByZero = "DoDiv :: Divide by zero";

void SetReal(RValue* v, double d)
{
    v->ReleaseContent();
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

void SetInt64(RValue* v, int64_t i)
{
    v->v64 = i;
    v->kind = VALUE_INT64;
}

// The right operand as a real: its payload when it is a real or a bool.
bool RealOperand(const RValue& v, double* out)
{
    if (v.Kind() == VALUE_REAL || v.Kind() == VALUE_BOOL) {
        *out = v.val;
        return true;
    }
    return RValue_TryToReal(v, out);
}

// Integer arithmetic wraps like the machine's.
int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int64_t Add64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t Sub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t Mul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

// The string value takes text, a memory-manager block, without copying it.
void AdoptString(RValue* v, char* text)
{
    auto* s = static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), __FILE__, __LINE__, false));
    s->text = text;
    s->refCount = 1;
    s->length = text ? int32_t(std::strlen(text)) : 0;
    RValue_Release(v);
    v->pRefString = s;
    v->kind = VALUE_STRING;
}

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

} // namespace

// --- Errors and string repetition ------------------------------------------------

void RValue_BinaryTypeError(const char* operatorText, const RValue& left, const RValue& right)
{
    StringBuilder lhs;
    StringBuilder rhs;
    if (!lhs.AppendValue(left) || !rhs.AppendValue(right)) return;
    Error_Raise("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, lhs.text ? lhs.text : "",
                int(left.Kind()), rhs.text ? rhs.text : "", int(right.Kind()));
}

void RValue_MultiplyString(RValue* result, const char* text, int32_t count)
{
    const size_t length = text ? std::strlen(text) : 0;
    const size_t total = count > 0 ? length * size_t(count) : 0;
    auto* repeated = static_cast<char*>(MemoryManager::Alloc(total + 1, __FILE__, __LINE__, false));
    for (size_t at = 0; at < total; at += length) std::memcpy(repeated + at, text, length);
    repeated[total] = '\0';
    AdoptString(result, repeated);
}

// --- Compound operators ------------------------------------------------------------

RValue& value_ops::AddAssign(RValue& left, const RValue& right)
{
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d;
        if (RealOperand(right, &d)) left.val += d;
        break;
    }
    case VALUE_STRING:
        if (right.Kind() == VALUE_STRING) {
            AdoptString(&left, String_Concat(RValue_GetString(left), RValue_GetString(right)));
        } else {
            Error_Raise("unable to add a number to string");
        }
        break;
    case VALUE_INT32:
        if (right.Kind() == VALUE_INT32) {
            left.v32 = Add32(left.v32, right.v32);
        } else if (right.Kind() == VALUE_REAL) {
            SetReal(&left, double(left.v32) + right.val);
        } else if (int32_t i; RValue_TryToInt32(right, &i)) {
            left.v32 = Add32(left.v32, i);
        }
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_REAL) {
            SetReal(&left, double(left.v64) + right.val);
        } else if (int64_t i; RValue_TryToInt64(right, &i)) {
            left.v64 = Add64(left.v64, i);
        }
        break;
    default: RValue_BinaryTypeError("+=", left, right); break;
    }
    return left;
}

RValue& value_ops::AddAssign(RValue& left, int right)
{
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: left.val += right; break;
    case VALUE_STRING: Error_Raise("unable to add a number to string"); break;
    case VALUE_INT32: left.v32 = Add32(left.v32, right); break;
    case VALUE_INT64: left.v64 = Add64(left.v64, right); break;
    default: RValue_BinaryTypeError("+=", left, RValue(right)); break;
    }
    return left;
}

RValue& value_ops::AddAssign(RValue& left, double right)
{
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: left.val += right; break;
    case VALUE_STRING: Error_Raise("unable to add a number to string"); break;
    case VALUE_INT32: SetReal(&left, double(left.v32) + right); break;
    case VALUE_INT64: SetReal(&left, double(left.v64) + right); break;
    default: {
        RValue shown;
        SetReal(&shown, right);
        RValue_BinaryTypeError("+=", left, shown);
        break;
    }
    }
    return left;
}

RValue& operator+=(RValue& left, const char* right)
{
    RValue text;
    RValue_NewString(&text, right);
    return left += text;
}

RValue& value_ops::SubAssign(RValue& left, const RValue& right)
{
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d;
        if (RealOperand(right, &d)) left.val -= d;
        break;
    }
    case VALUE_STRING: {
        double l, r;
        if (RValue_TryToReal(left, &l) && RealOperand(right, &r)) SetReal(&left, l - r);
        break;
    }
    case VALUE_INT32:
        if (right.Kind() == VALUE_REAL) {
            SetReal(&left, double(left.v32) - right.val);
        } else if (int32_t i; RValue_TryToInt32(right, &i)) {
            left.v32 = Sub32(left.v32, i);
        }
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_REAL) {
            SetReal(&left, double(left.v64) - right.val);
        } else if (int64_t i; RValue_TryToInt64(right, &i)) {
            left.v64 = Sub64(left.v64, i);
        }
        break;
    default: RValue_BinaryTypeError("-=", left, right); break;
    }
    return left;
}

RValue& value_ops::MulAssign(RValue& left, const RValue& right)
{
    if (right.Kind() == VALUE_STRING && IsNumberKind(left.Kind())) {
        int32_t count;
        if (RValue_TryToInt32(left, &count)) RValue_MultiplyString(&left, RValue_GetString(right), count);
        return left;
    }
    double d;
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (RealOperand(right, &d)) left.val *= d;
        break;
    case VALUE_INT32:
        if (right.Kind() == VALUE_INT32) {
            left.v32 = Mul32(left.v32, right.v32);
        } else if (right.Kind() == VALUE_INT64) {
            SetInt64(&left, Mul64(left.v32, right.v64));
        } else if (RealOperand(right, &d)) {
            SetReal(&left, double(left.v32) * d);
        }
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_INT32) {
            left.v64 = Mul64(left.v64, right.v32);
        } else if (right.Kind() == VALUE_INT64) {
            left.v64 = Mul64(left.v64, right.v64);
        } else if (RealOperand(right, &d)) {
            SetReal(&left, double(left.v64) * d);
        }
        break;
    default: RValue_BinaryTypeError("*=", left, right); break;
    }
    return left;
}

namespace {

// Truncating division that neither faults nor overflows: a zero divisor
// raises (the caller then keeps its value) and MIN / -1 gives MIN.
bool Divide32(int32_t a, int32_t b, int32_t* out)
{
    if (b == 0) {
        Error_Raise("%s", kDivideByZero);
        return false;
    }
    *out = (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
    return true;
}

bool Divide64(int64_t a, int64_t b, int64_t* out)
{
    if (b == 0) {
        Error_Raise("%s", kDivideByZero);
        return false;
    }
    *out = (a == INT64_MIN && b == -1) ? INT64_MIN : a / b;
    return true;
}

} // namespace

RValue& value_ops::DivAssign(RValue& left, const RValue& right)
{
    double d;
    switch (left.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (right.Kind() == VALUE_PTR) {
            RValue_BinaryTypeError("/=", left, right);
        } else if (RealOperand(right, &d)) {
            left.val /= d;
        }
        break;
    case VALUE_STRING: {
        double l;
        if (RValue_TryToReal(left, &l) && RealOperand(right, &d)) SetReal(&left, l / d);
        break;
    }
    case VALUE_INT32:
        if (right.Kind() == VALUE_INT32) {
            int32_t q;
            if (Divide32(left.v32, right.v32, &q)) left.v32 = q;
        } else if (right.Kind() == VALUE_INT64) {
            int64_t q;
            if (Divide64(left.v32, right.v64, &q)) SetInt64(&left, q);
        } else if (RealOperand(right, &d)) {
            SetReal(&left, double(left.v32) / d);
        }
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_PTR) {
            RValue_BinaryTypeError("/=", left, right);
        } else if (right.Kind() == VALUE_INT32 || right.Kind() == VALUE_INT64) {
            const int64_t divisor = right.Kind() == VALUE_INT32 ? int64_t(right.v32) : right.v64;
            int64_t q;
            if (Divide64(left.v64, divisor, &q)) left.v64 = q;
        } else if (RealOperand(right, &d)) {
            SetReal(&left, double(left.v64) / d);
        }
        break;
    default: RValue_BinaryTypeError("/=", left, right); break;
    }
    return left;
}

RValue value_ops::PostIncrement(RValue& value)
{
    RValue old(value);
    switch (value.Kind()) {
    case VALUE_REAL: value.val += 1.0; break;
    case VALUE_BOOL: SetReal(&value, value.val + 1.0); break;
    case VALUE_STRING: {
        double d;
        if (RValue_TryToReal(value, &d)) SetReal(&value, d + 1.0);
        break;
    }
    case VALUE_INT32: value.v32 = Add32(value.v32, 1); break;
    case VALUE_INT64: value.v64 = Add64(value.v64, 1); break;
    default: RValue_BinaryTypeError("++", value, value); break;
    }
    return old;
}

// --- Binary operators ----------------------------------------------------------------

namespace {

RValue RealOf(double d)
{
    RValue v;
    SetReal(&v, d);
    return v;
}

} // namespace

RValue value_ops::Add(const RValue& left, const RValue& right) { RValue r(left); r += right; return r; }
RValue value_ops::Add(const RValue& left, int right) { RValue r(left); r += right; return r; }
RValue value_ops::Add(const RValue& left, double right) { RValue r(left); r += right; return r; }
RValue value_ops::Add(int left, const RValue& right) { RValue r = RealOf(left); r += right; return r; }
RValue value_ops::Add(double left, const RValue& right) { RValue r = RealOf(left); r += right; return r; }
RValue value_ops::Sub(const RValue& left, const RValue& right) { RValue r(left); r -= right; return r; }
RValue value_ops::Sub(const RValue& left, int right) { RValue r(left); r -= RealOf(right); return r; }
RValue value_ops::Sub(const RValue& left, double right) { RValue r(left); r -= RealOf(right); return r; }
RValue value_ops::Sub(int left, const RValue& right) { RValue r = RealOf(left); r -= right; return r; }
RValue value_ops::Sub(double left, const RValue& right) { RValue r = RealOf(left); r -= right; return r; }
RValue value_ops::Mul(const RValue& left, const RValue& right) { RValue r(left); r *= right; return r; }
RValue value_ops::Mul(const RValue& left, int right) { RValue r(left); r *= RealOf(right); return r; }
RValue value_ops::Mul(const RValue& left, double right) { RValue r(left); r *= RealOf(right); return r; }
RValue value_ops::Mul(int left, const RValue& right) { RValue r = RealOf(left); r *= right; return r; }
RValue value_ops::Mul(double left, const RValue& right) { RValue r = RealOf(left); r *= right; return r; }
RValue value_ops::Div(const RValue& left, double right) { RValue r(left); r /= RealOf(right); return r; }

// --- Comparison --------------------------------------------------------------------------

namespace {

// Rules of RValue_Compare, chosen by the pair (kind of a, kind of b).
enum CompareRule : uint8_t {
    RULE_OTHER,
    RULE_REALS, // real or bool with real or bool
    RULE_REAL_INT32, // single precision
    RULE_REAL_INT64,
    RULE_BOOL_INT, // bool with int32 or int64: by value
    RULE_INTS,
    RULE_STRINGS,
    RULE_REAL_STRING,
    RULE_BOOL_STRING,
    RULE_INT_STRING,
    RULE_ARRAYS,
    RULE_ARRAY_VALUE,
    RULE_ARRAY_UNDEFINED,
    RULE_UNDEFINEDS,
    RULE_UNDEFINED_VALUE,
    RULE_ADDRESSES,
    RULE_SLOW, // unset or an unknown kind on a side
};

constexpr uint32_t kSlowClass = 15; // kinds 15 and up, unset among them

constexpr uint32_t ClassOf(uint32_t kind) { return kind < kSlowClass ? kind : kSlowClass; }

constexpr bool IsRealOrBool(uint32_t k) { return k == VALUE_REAL || k == VALUE_BOOL; }
constexpr bool IsInt(uint32_t k) { return k == VALUE_INT32 || k == VALUE_INT64; }

constexpr CompareRule RuleOf(uint32_t a, uint32_t b)
{
    if (a == kSlowClass || b == kSlowClass) return RULE_SLOW;
    if (IsRealOrBool(a) && IsRealOrBool(b)) return RULE_REALS;
    // Symmetric rules are written for (x, y) and looked up either way round.
    auto pair = [a, b](auto isX, auto isY) { return (isX(a) && isY(b)) || (isX(b) && isY(a)); };
    auto real = [](uint32_t k) { return k == VALUE_REAL; };
    auto boolean = [](uint32_t k) { return k == VALUE_BOOL; };
    auto int32 = [](uint32_t k) { return k == VALUE_INT32; };
    auto int64 = [](uint32_t k) { return k == VALUE_INT64; };
    auto integer = [](uint32_t k) { return IsInt(k); };
    auto string = [](uint32_t k) { return k == VALUE_STRING; };
    auto array = [](uint32_t k) { return k == VALUE_ARRAY; };
    auto undefined = [](uint32_t k) { return k == VALUE_UNDEFINED; };
    auto arrayPartner = [](uint32_t k) { return IsRealOrBool(k) || IsInt(k) || k == VALUE_OBJECT; };
    if (pair(real, int32)) return RULE_REAL_INT32;
    if (pair(real, int64)) return RULE_REAL_INT64;
    if (pair(boolean, integer)) return RULE_BOOL_INT;
    if (IsInt(a) && IsInt(b)) return RULE_INTS;
    if (a == VALUE_STRING && b == VALUE_STRING) return RULE_STRINGS;
    if (pair(real, string)) return RULE_REAL_STRING;
    if (pair(boolean, string)) return RULE_BOOL_STRING;
    if (pair(integer, string)) return RULE_INT_STRING;
    if (a == VALUE_ARRAY && b == VALUE_ARRAY) return RULE_ARRAYS;
    if (pair(array, arrayPartner)) return RULE_ARRAY_VALUE;
    if (pair(array, undefined)) return RULE_ARRAY_UNDEFINED;
    if (a == VALUE_UNDEFINED && b == VALUE_UNDEFINED) return RULE_UNDEFINEDS;
    if (pair(undefined, arrayPartner)) return RULE_UNDEFINED_VALUE;
    if ((a == VALUE_PTR && b == VALUE_PTR) || (a == VALUE_OBJECT && b == VALUE_OBJECT)) return RULE_ADDRESSES;
    return RULE_OTHER;
}

constexpr std::array<CompareRule, 256> MakeRuleTable()
{
    std::array<CompareRule, 256> table{};
    for (uint32_t a = 0; a < 16; ++a) {
        for (uint32_t b = 0; b < 16; ++b) table[a * 16 + b] = RuleOf(a, b);
    }
    return table;
}

constexpr std::array<CompareRule, 256> kRules = MakeRuleTable();

// The kinds that may not meet unset: real, array, object, int32, int64,
// bool and unset itself.
constexpr uint32_t kUnsetPartners = (1u << VALUE_REAL) | (1u << VALUE_ARRAY) | (1u << VALUE_OBJECT) |
                                    (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL) | (1u << 15);

int32_t Sign(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

template <class T>
int32_t CompareValues(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

using value_ops::CompareReals;

// Two infinities of the same sign are equal.
double Difference(double a, double b)
{
    const double d = a - b;
    return (std::isnan(d) && std::isinf(a) && std::isinf(b)) ? 0.0 : d;
}

double NumberOf(const RValue& v)
{
    switch (v.Kind()) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return v.val;
    }
}

int64_t IntegerOf(const RValue& v)
{
    switch (v.Kind()) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return v.v64;
    default: return Real_TruncateToInt64(v.val); // bool
    }
}

const char* TextOf(const RValue& v) { return RValue_GetString(v); }

int32_t CompareStrings(const RValue& a, const RValue& b)
{
    const char* ta = TextOf(a);
    const char* tb = TextOf(b);
    if (!ta || !tb) {
        // A missing text equals an empty one and is unequal to any other.
        const char* other = ta ? ta : tb;
        return (!other || other[0] == '\0') ? 0 : 1;
    }
    return Sign(std::strcmp(ta, tb));
}

int32_t CompareRealString(const RValue& a, const RValue& b, bool ordering)
{
    const bool stringLeft = a.Kind() == VALUE_STRING;
    bool failed = false;
    const double parsed = String_ToRealOrRaise(TextOf(stringLeft ? a : b), ordering, &failed);
    if (failed) return 1;
    const double d = stringLeft ? Difference(parsed, b.val) : Difference(a.val, parsed);
    if (d == 0) return 0;
    return d < 0 ? -1 : 1;
}

int32_t CompareBoolString(const RValue& a, const RValue& b, bool ordering)
{
    const bool stringLeft = a.Kind() == VALUE_STRING;
    bool failed = false;
    const int64_t parsed = String_ToBoolOrRaise(TextOf(stringLeft ? a : b), ordering, &failed) ? 1 : 0;
    if (failed) return 1;
    const int64_t number = Real_TruncateToInt64(stringLeft ? b.val : a.val);
    return stringLeft ? CompareValues(parsed, number) : CompareValues(number, parsed);
}

int32_t CompareIntString(const RValue& a, const RValue& b, bool ordering)
{
    const bool stringLeft = a.Kind() == VALUE_STRING;
    const RValue& number = stringLeft ? b : a;
    bool failed = false;
    int64_t parsed = String_ToInt64OrRaise(TextOf(stringLeft ? a : b), ordering, &failed);
    if (failed) return 1;
    if (number.Kind() == VALUE_INT32) parsed = int32_t(uint32_t(uint64_t(parsed)));
    const int64_t value = IntegerOf(number);
    return stringLeft ? CompareValues(parsed, value) : CompareValues(value, parsed);
}

int32_t CompareSlow(const RValue& a, const RValue& b)
{
    const uint32_t ka = a.Kind();
    const uint32_t kb = b.Kind();
    if (ka == VALUE_UNSET || kb == VALUE_UNSET) {
        const uint32_t other = ClassOf(ka == VALUE_UNSET ? kb : ka);
        if (other == kSlowClass ? (ka == kb) : ((kUnsetPartners >> other) & 1u)) {
            Error_Raise("Cannot compare unset variables");
            return 0;
        }
    }
    return ka == VALUE_REAL ? -1 : 1;
}

} // namespace

int32_t RValue_Compare(const RValue& a, const RValue& b, double epsilon, bool ordering)
{
    switch (kRules[ClassOf(a.Kind()) * 16 + ClassOf(b.Kind())]) {
    case RULE_REALS: return CompareReals(a.val, b.val, epsilon);
    case RULE_REAL_INT32: {
        const float d = float(NumberOf(a)) - float(NumberOf(b));
        if (std::fabs(d) <= epsilon) return 0;
        return d < 0 ? -1 : 1;
    }
    case RULE_REAL_INT64: return CompareReals(NumberOf(a), NumberOf(b), epsilon);
    case RULE_BOOL_INT:
    case RULE_INTS: return CompareValues(IntegerOf(a), IntegerOf(b));
    case RULE_STRINGS: return CompareStrings(a, b);
    case RULE_REAL_STRING: return CompareRealString(a, b, ordering);
    case RULE_BOOL_STRING: return CompareBoolString(a, b, ordering);
    case RULE_INT_STRING: return CompareIntString(a, b, ordering);
    case RULE_ARRAYS: return (a.pArray && a.pArray == b.pArray) ? 0 : 1;
    case RULE_ARRAY_VALUE:
        if (ordering) Error_Raise("Illegal array use");
        return 1;
    case RULE_ARRAY_UNDEFINED: return (a.Kind() == VALUE_ARRAY ? a.pArray : b.pArray) ? 1 : 0;
    case RULE_UNDEFINEDS: return 0;
    case RULE_UNDEFINED_VALUE: return -2;
    case RULE_ADDRESSES: {
        const auto pa = reinterpret_cast<uintptr_t>(a.ptr);
        const auto pb = reinterpret_cast<uintptr_t>(b.ptr);
        return pa == pb ? 0 : pa < pb ? 1 : -1;
    }
    case RULE_SLOW: return CompareSlow(a, b);
    case RULE_OTHER: break;
    }
    return a.Kind() == VALUE_REAL ? -1 : 1;
}

int32_t Switch_FindCase(const SwitchCase* cases, int32_t count, const RValue& value)
{
    for (int32_t i = 0; i < count; ++i) {
        if (RValue_Compare(cases[i].value, value, g_MathEpsilon, false) == 0) return cases[i].caseNumber;
    }
    return -1;
}
