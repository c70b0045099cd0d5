#include "engine/object/js_compare.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"

namespace {

bool IsNumeric(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

double NumberOf(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return double(value.v64);
    default: return value.val;
    }
}

// Numeric equality: NaN unequal to everything, +0 equal to -0, two int64
// values exactly.
bool NumbersEqual(const RValue& x, const RValue& y)
{
    if (x.Kind() == VALUE_INT64 && y.Kind() == VALUE_INT64) return x.v64 == y.v64;
    const double a = NumberOf(x);
    const double b = NumberOf(y);
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

bool TextsEqual(const RValue& x, const RValue& y)
{
    const char* a = RValue_GetString(x);
    const char* b = RValue_GetString(y);
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Converts side (in place) with JS_ToNumber, or F_JS_ToPrimitive when
// primitive; a failure throws message. Answers the conversion's answer.
int32_t Convert(RValue* side, bool primitive, const char* message)
{
    RValue converted;
    const int32_t answer =
        primitive ? F_JS_ToPrimitive(&converted, *side, JS_HINT_NONE) : JS_ToNumber(&converted, *side, false);
    if (answer == 1) JS_ThrowTypeError(message);
    if (answer != 0) return answer;
    *side = std::move(converted);
    return 0;
}

bool IsNumberOrText(uint32_t kind) { return kind == VALUE_STRING || (IsNumeric(kind) && kind != VALUE_BOOL); }

} // namespace

int32_t JS_AbstractEquals(RValue* out, const RValue& left, const RValue& right)
{
    RValue x(left);
    RValue y(right);
    for (;;) {
        const uint32_t kx = x.Kind();
        const uint32_t ky = y.Kind();
        bool equal = false;
        if (kx == ky || (IsNumeric(kx) && kx != VALUE_BOOL && IsNumeric(ky) && ky != VALUE_BOOL)) {
            switch (kx) {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64: equal = NumbersEqual(x, y); break;
            case VALUE_STRING: equal = TextsEqual(x, y); break;
            case VALUE_UNDEFINED:
            case VALUE_NULL: equal = true; break;
            case VALUE_OBJECT: equal = x.pObj == y.pObj; break;
            case VALUE_BOOL: equal = (x.val != 0) == (y.val != 0); break;
            default: equal = false; break;
            }
            RValue_SetReal(out, equal ? 1 : 0);
            return 0;
        }
        int32_t answer = -1;
        if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) {
            RValue_SetReal(out, 1);
            return 0;
        }
        if (IsNumeric(kx) && kx != VALUE_BOOL && ky == VALUE_STRING) {
            answer = Convert(&y, false, "Failed to convert right-hand-side of == to a number.");
        } else if (kx == VALUE_STRING && IsNumeric(ky) && ky != VALUE_BOOL) {
            answer = Convert(&x, false, "Failed to convert left-hand-side of == to a number.");
        } else if (kx == VALUE_BOOL) {
            answer = Convert(&x, false, "Failed to convert left-hand-side of == to a number.");
        } else if (ky == VALUE_BOOL) {
            answer = Convert(&y, false, "Failed to convert right-hand-side of == to a number.");
        } else if (IsNumberOrText(kx) && ky == VALUE_OBJECT) {
            answer = Convert(&y, true, "Failed to convert right-hand-side of == to a primitive.");
        } else if (kx == VALUE_OBJECT && IsNumberOrText(ky)) {
            answer = Convert(&x, true, "Failed to convert left-hand-side of == to a primitive.");
        }
        if (answer == -1) {
            RValue_SetReal(out, 0);
            return 0;
        }
        if (answer != 0) return answer;
    }
}

bool JS_StrictEquals(const RValue& x, const RValue& y)
{
    if (JS_KindsDiffer(x.Kind(), y.Kind())) return false;
    switch (x.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return NumbersEqual(x, y);
    case VALUE_STRING: return TextsEqual(x, y);
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_OBJECT: return x.pObj == y.pObj;
    default: return false;
    }
}

int32_t JS_RelationalCompare(RValue* out, const RValue& x, const RValue& y, bool leftFirst)
{
    RValue px;
    RValue py;
    const RValue* sources[2] = {leftFirst ? &x : &y, leftFirst ? &y : &x};
    RValue* targets[2] = {leftFirst ? &px : &py, leftFirst ? &py : &px};
    for (int side = 0; side < 2; ++side) {
        const int32_t answer = F_JS_ToPrimitive(targets[side], *sources[side], JS_HINT_NONE);
        if (answer == 1) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        if (answer != 0) return answer;
    }
    if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
        // UTF-8 byte order is code point order.
        const char* a = RValue_GetString(px);
        const char* b = RValue_GetString(py);
        const auto* ua = reinterpret_cast<const unsigned char*>(a ? a : "");
        const auto* ub = reinterpret_cast<const unsigned char*>(b ? b : "");
        while (*ua && *ua == *ub) {
            ++ua;
            ++ub;
        }
        RValue_SetReal(out, *ub != 0 && *ua < *ub ? 1 : 0);
        return 0;
    }
    if (px.Kind() == VALUE_INT64 && py.Kind() == VALUE_INT64) {
        RValue_SetReal(out, px.v64 < py.v64 ? 1 : 0);
        return 0;
    }
    RValue nx;
    RValue ny;
    int32_t answer = JS_ToNumber(&nx, px, false);
    if (answer == 0) answer = JS_ToNumber(&ny, py, false);
    if (answer != 0) return answer;
    const double a = NumberOf(nx);
    const double b = NumberOf(ny);
    RValue_Release(out);
    if (std::isnan(a) || std::isnan(b)) return 0; // undefined
    RValue_SetReal(out, a < b ? 1 : 0);
    return 0;
}
