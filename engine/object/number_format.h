// The text of a double in the script object runtime: the shortest decimal
// digits that read back to the same double (or a requested count of
// significant digits, correctly rounded), laid out in plain notation while
// the decimal point lies within 21 places of the digits and from 6 places
// before them, else in exponent notation ("1e+21", "5e-324"). Digits come
// from std::to_chars. Radix digits (2 to 36, lower case) append to a
// growable text. No shared state: any thread.
#pragma once

#include <cstddef>
#include <string>

// Writes the text of value into buffer and answers the position of its
// terminating zero; null (buffer unspecified) when bufferSize is below
// digits (0 when negative) + 10 or below what the text needs. digits <= 0:
// the shortest round-trip digits; above 0: that many significant digits.
char* Number_Format(char* buffer, double value, int digits, size_t bufferSize);

// Fraction expansions that need not end stop after this many digits,
// unrounded.
constexpr int NUMBER_RADIX_FRACTION_LIMIT = 1100;
// Appends the digits of a non-negative integral value in radix, most
// significant first ("0" for 0).
void Number_RadixIntegerDigits(double value, int radix, std::string* text);
// Appends the digits after the point of a fraction 0 <= value < 1 (none for
// 0), at most NUMBER_RADIX_FRACTION_LIMIT of them.
void Number_RadixFractionDigits(double value, int radix, std::string* text);
