#include "engine/core/c_locale.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// The calling thread formats in the C locale while the scope lives.
class CLocaleScope {
public:
    CLocaleScope() : m_saved(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_saved); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_saved;
};

} // namespace

std::string CLocale_Format(const char* format, ...)
{
    CLocaleScope scope;
    char small[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return {};
    if (size_t(length) < sizeof small) return std::string(small, size_t(length));
    std::string text(size_t(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(size_t(length));
    return text;
}

double CLocale_ParseReal(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}
