#include "engine/core/string_builder.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

StringBuilder::~StringBuilder()
{
    MemoryManager::Free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}

void StringBuilder::Reserve(int32_t needed)
{
    if (length + needed + 1 <= capacity) return;
    int32_t grown = capacity ? capacity * 3 / 2 : needed * 3 / 2;
    if (grown < length + needed + 1) grown = (length + needed + 1) * 3 / 2;
    text = static_cast<char*>(MemoryManager::ReAlloc(text, size_t(grown), __FILE__, __LINE__));
    capacity = grown;
}

void StringBuilder::Append(const char* more)
{
    if (!more) return;
    const int32_t n = int32_t(std::strlen(more));
    Reserve(n);
    std::memcpy(text + length, more, size_t(n) + 1);
    length += n;
}

void StringBuilder::AppendValue(const RValue& value)
{
    char buffer[512]; // holds "%.2f" of any double
    buffer[0] = '\0';
    switch (value.Kind()) {
    case VALUE_REAL:
        if (std::isnan(value.val)) {
            Append("NaN");
            return;
        }
        // Integral values print without decimals; the range check keeps the
        // conversion defined.
        if (value.val >= -9.2e18 && value.val <= 9.2e18 && double(int64_t(value.val)) == value.val) {
            std::snprintf(buffer, sizeof buffer, "%" PRId64, int64_t(value.val));
        } else {
            std::snprintf(buffer, sizeof buffer, "%.2f", value.val);
        }
        break;
    case VALUE_STRING:
        if (value.pRefString) Append(value.pRefString->text);
        return;
    case VALUE_UNDEFINED:
        Append("undefined");
        return;
    case VALUE_BOOL:
        Append(value.val == 0.0 ? "0" : "1");
        return;
    case VALUE_INT32:
        std::snprintf(buffer, sizeof buffer, "%d", value.v32);
        break;
    case VALUE_INT64:
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value.v64);
        break;
    default:
        return;
    }
    Append(buffer);
}
