#include "engine/core/unicode_table.h"

namespace unicode_table_data {
extern const UnicodeEntry kPages[][256];
extern const uint16_t kPageIndex[];
} // namespace unicode_table_data

namespace {

constexpr int32_t kLastCodePoint = 0x10FFFF;

const UnicodeEntry* EntryOf(int32_t codePoint)
{
    if (codePoint < 0 || codePoint > kLastCodePoint) return nullptr;
    return &unicode_table_data::kPages[unicode_table_data::kPageIndex[codePoint >> 8]][codePoint & 0xFF];
}

} // namespace

UnicodeCategory Unicode_Category(int32_t codePoint)
{
    const UnicodeEntry* entry = EntryOf(codePoint);
    return entry ? UnicodeCategory(entry->category) : UC_Cn;
}

int32_t Unicode_ToUpper(int32_t codePoint)
{
    const UnicodeEntry* entry = EntryOf(codePoint);
    return entry ? codePoint + entry->upperDelta : codePoint;
}

int32_t Unicode_ToLower(int32_t codePoint)
{
    const UnicodeEntry* entry = EntryOf(codePoint);
    return entry ? codePoint + entry->lowerDelta : codePoint;
}

int32_t Unicode_ToTitle(int32_t codePoint)
{
    const UnicodeEntry* entry = EntryOf(codePoint);
    return entry ? codePoint + entry->titleDelta : codePoint;
}

bool JS_IsWhiteSpace(int32_t codePoint)
{
    switch (codePoint) {
    case 32: case 9: case 10: case 13: case 11: case 160: case 12: case 0x2028: return true;
    default: break;
    }
    if (codePoint <= 160) return false;
    switch (Unicode_Category(codePoint)) {
    case UC_Mc: case UC_Zs: case UC_Zl: case UC_Zp: case UC_Cc: case UC_Cf: case UC_Cs: case UC_Co: return true;
    default: return false;
    }
}
