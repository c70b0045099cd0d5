#include "engine/object/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The decimal digits d1..dn (no leading or trailing zeros) and decpt of a
// finite, non-zero |value|: value = 0.d1..dn x 10^decpt.
void Digits(double value, int requested, std::string* digits, int* decpt)
{
    char text[64];
    const std::to_chars_result written =
        requested > 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, requested - 1)
                      : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    *written.ptr = '\0';
    const char* exponent = std::strchr(text, 'e');
    digits->clear();
    for (const char* p = text; p < exponent; ++p) {
        if (*p >= '0' && *p <= '9') digits->push_back(*p);
    }
    while (digits->size() > 1 && digits->back() == '0') digits->pop_back();
    *decpt = std::atoi(exponent + 1) + 1;
}

} // namespace

char* Number_Format(char* buffer, double value, int digits, size_t bufferSize)
{
    if (bufferSize < size_t(digits > 0 ? digits : 0) + 10) return nullptr;
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        std::string d;
        int decpt = 0;
        Digits(std::fabs(value), digits, &d, &decpt);
        const int n = int(d.size());
        if (bufferSize < size_t(n) + 6) return nullptr;
        if (value < 0) text = "-";
        if (decpt < -5 || decpt > n + 20) {
            text += d[0];
            if (n > 1) text += "." + d.substr(1);
            const int e = decpt - 1;
            text += e < 0 ? "e-" : "e+";
            text += std::to_string(std::abs(e));
        } else if (decpt > 0) {
            if (decpt < n) {
                text += d.substr(0, size_t(decpt)) + "." + d.substr(size_t(decpt));
            } else {
                text += d + std::string(size_t(decpt - n), '0');
            }
        } else {
            text += "0." + std::string(size_t(-decpt), '0') + d;
        }
    }
    // Never past the caller's buffer, whatever the checks above allowed.
    if (text.size() + 1 > bufferSize) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer + text.size();
}

namespace {

constexpr const char* kRadixAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

void Number_RadixIntegerDigits(double value, int radix, std::string* text)
{
    const size_t start = text->size();
    do {
        text->push_back(kRadixAlphabet[int(std::fmod(value, radix))]);
        value = std::floor(value / radix);
    } while (value > 0);
    std::reverse(text->begin() + std::ptrdiff_t(start), text->end());
}

void Number_RadixFractionDigits(double value, int radix, std::string* text)
{
    for (int count = 0; value > 0 && count < NUMBER_RADIX_FRACTION_LIMIT; ++count) {
        const double scaled = value * radix;
        const double digit = std::floor(scaled);
        text->push_back(kRadixAlphabet[int(digit)]);
        value = scaled - digit;
    }
}
