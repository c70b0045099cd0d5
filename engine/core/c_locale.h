// Number texts in the C locale, whatever locale the process runs in, so a
// save written on one machine reads the same on another and script number
// methods give one text everywhere: printf formats and strtod parses with
// "." as the decimal point. Any thread.
#pragma once

#include <string>

// vsnprintf of format in the C locale; the whole text, however long.
std::string CLocale_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// strtod in the C locale.
double CLocale_ParseReal(const char* text, char** end);
