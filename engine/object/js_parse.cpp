#include "engine/object/js_parse.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include "engine/core/c_locale.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_predicates.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The text of argument 0 after leading blanks; null when the method must
// return (no argument gives NaN, a failure throws message).
const char* TextArgument(RValue* result, int32_t argc, RValue* args, RValue* text, const char* message)
{
    if (argc < 1) {
        RValue_SetReal(result, kNaN);
        return nullptr;
    }
    const int32_t answer = JS_ToString(text, args[0]);
    if (answer == 1) JS_ThrowTypeError(message);
    if (answer != 0) return nullptr;
    const char* chars = RValue_GetString(*text);
    if (!chars) chars = "";
    while (IsBlank(*chars)) ++chars;
    return chars;
}

bool HasHexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

} // namespace

void F_JS_parseInt(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue text;
    const char* p = TextArgument(result, argc, args, &text, "parseInt expects a string as the first argument");
    if (!p) return;
    double sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int32_t radix = 0;
    if (argc > 1) {
        RValue number;
        if (JS_ToInt32(&number, args[1]) == 2) return;
        radix = number.Kind() == VALUE_REAL ? int32_t(number.val) : 0;
    }
    if (radix == 0) {
        radix = 10;
        if (HasHexPrefix(p)) {
            radix = 16;
            p += 2;
        }
    } else if (radix == 16 && HasHexPrefix(p)) {
        p += 2;
    }
    if (radix < 2 || radix > 36 || !Radix_IsDigit(*p, radix)) {
        RValue_SetReal(result, kNaN);
        return;
    }
    double value = 0;
    for (int32_t digit; (digit = Radix_DigitValue(*p, radix)) >= 0; ++p) value = value * radix + digit;
    // "-0" gives +0.
    RValue_SetReal(result, value == 0 ? 0.0 : sign * value);
}

void F_JS_parseFloat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue text;
    const char* p = TextArgument(result, argc, args, &text, "parseFloat expects a string as the first argument");
    if (!p) return;
    char* end = nullptr;
    errno = 0;
    const double value = CLocale_ParseReal(p, &end);
    const bool overflow = errno == ERANGE && std::isinf(value);
    RValue_SetReal(result, end == p || overflow ? kNaN : value);
}
