// CRC-32 without the final inversion: the standard check values XOR
// 0xFFFFFFFF, the buffer and string forms agreeing, a string stopping at its
// terminator and a null string.
#include "engine/core/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32Test, GivesTheStandardValueWithoutTheFinalInversion)
{
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"123456789", 0x340BC6D9u}, // check value 0xCBF43926 ^ 0xFFFFFFFF
        {"", 0xFFFFFFFFu},
        {"a", 0x174841BCu},
        {"The quick brown fox jumps over the lazy dog", 0xBEB05CC6u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRC32_Buffer(c.text, std::strlen(c.text)), c.expected) << c.text;
        EXPECT_EQ(CRC32_String(c.text), c.expected) << c.text;
    }
}

TEST(Crc32Test, StringStopsAtItsTerminatorAndNullGivesTheStart)
{
    const char bytes[] = {'1', '2', '\0', '3'};
    EXPECT_EQ(CRC32_String(bytes), CRC32_Buffer("12", 2));
    EXPECT_NE(CRC32_Buffer(bytes, sizeof bytes), CRC32_Buffer("12", 2));
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}
