#include "engine/core/shell_utilities.h"

#include <bit>

#include "engine/core/utf8.h"

uint64_t NextPowerOfTwo(uint64_t n)
{
    if (n == 0 || n > (uint64_t(1) << 63)) return 0;
    return std::bit_ceil(n);
}

int32_t Text_ConvertLegacyNewlines(char* text, bool legacy)
{
    if (!text) return 0;
    if (legacy) {
        char* out = text;
        for (const char* in = text; *in; ++in) {
            if (*in != '#') {
                *out++ = *in;
            } else if (out > text && out[-1] == '\\') {
                out[-1] = '#'; // "\#": the backslash gives way to the "#"
            } else {
                *out++ = '\n';
            }
        }
        *out = '\0';
    }
    return UTF8_Length(text);
}

bool ReturnFalse()
{
    return false;
}
