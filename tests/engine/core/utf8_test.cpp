#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct EncodeCase {
    int codePoint;
    const char* bytes;
};

TEST(Utf8Test, EncodeWritesTheLeadByteFormAndAdvances)
{
    const EncodeCase cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"}, // surrogates are encoded like any value
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200041, "\xF0\x80\x81\x81"}, // bits above bit 20 are dropped
    };
    for (const EncodeCase& c : cases) {
        char buffer[8];
        std::memset(buffer, 0x55, sizeof buffer);
        char* cursor = buffer;
        UTF8_Encode(&cursor, c.codePoint);
        size_t expected = std::strlen(c.bytes);
        EXPECT_EQ(static_cast<size_t>(cursor - buffer), expected) << std::hex << c.codePoint;
        EXPECT_EQ(std::string(buffer, expected), std::string(c.bytes)) << std::hex << c.codePoint;
        EXPECT_EQ(buffer[expected], 0x55) << "wrote past the sequence";
    }
}

struct DecodeCase {
    const char* name;
    const char* text;
    int codePoint;
    int advance;
};

TEST(Utf8Test, DecodeReadsByLeadByteAndStopsAtAZeroInsideASequence)
{
    const DecodeCase cases[] = {
        {"ascii", "Az", 'A', 1},
        {"two bytes", "\xC3\xA9z", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"terminator", "", 0, 1},
        {"stray continuation is a 2-byte lead", "\x80\x41", 0x01, 2},
        {"bit 5 set is a 3-byte lead", "\xA0\x80\x80", 0, 3},
        {"0xFF is a 3-byte lead", "\xFF\xBF\xBF", 0xFFFF, 3},
        {"continuations give low six bits whatever they are", "\xC3\x29", 0xE9, 2},
        {"truncated 2-byte", "\xC3", 0xC0, 1},
        {"truncated 3-byte", "\xE2\x82", 0x2080, 2},
        {"truncated 4-byte", "\xF0\x9F\x99", 0x1F640, 3},
    };
    for (const DecodeCase& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_Decode(&cursor), c.codePoint) << c.name;
        EXPECT_EQ(cursor - c.text, c.advance) << c.name;
    }
}

TEST(Utf8Test, EncodeThenDecodeRoundTripsEveryPlane)
{
    std::string text;
    int count = 0;
    for (int cp = 1; cp <= 0x10FFFF; cp += (cp < 0x1000 ? 1 : 97)) {
        char buffer[4];
        char* cursor = buffer;
        UTF8_Encode(&cursor, cp);
        text.append(buffer, cursor);
        ++count;
    }
    EXPECT_EQ(UTF8_Length(text.c_str()), count);

    const char* read = text.c_str();
    for (int cp = 1; cp <= 0x10FFFF; cp += (cp < 0x1000 ? 1 : 97)) {
        ASSERT_EQ(UTF8_Decode(&read), cp);
    }
    EXPECT_EQ(*read, '\0');
}

TEST(Utf8Test, LengthCountsCodePointsAndStopsAtTheTerminator)
{
    const struct {
        const char* text;
        int length;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {"ab\xE2\x82", 3},
        {"\xF0\x9F", 1},
        {"\x80\x80\x80", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_Length(c.text), c.length) << c.text;
}

struct CompareCase {
    const char* a;
    const char* b;
    int n; // code points for UTF8_CompareN
    int expected;
};

TEST(Utf8Test, CompareNoCaseFoldsCaseButAnswersTheWrittenCodePoints)
{
    const CompareCase cases[] = {
        {"ABC", "abd", 0, 'C' - 'd'},
        {"abc", "ABC", 0, 0},
        {"", "", 0, 0},
        {"abc", "ab", 0, 'c'},
        {"ab", "abc", 0, -'c'},
        {"x\xC3\xA9", "X\xC3\xA8", 0, 0xE9 - 0xE8},
        {"\xF0\x9F\x98\x80", "\xE2\x82\xAC", 0, 0x1F600 - 0x20AC},
        {"a\xC3", "a", 0, 0xC0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(UTF8_CompareNoCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(Utf8Test, CompareNStopsAfterNCodePoints)
{
    const CompareCase cases[] = {
        {"abX", "abY", 2, 0},
        {"abX", "abY", 3, 'X' - 'Y'},
        {"abX", "abY", 0, 0},
        {"ab", "abc", 5, -'c'},
        {"ab", "ab", 10, 0},
        {"Ab", "ab", 1, 'A' - 'a'},
        {"\xE2\x82\xAC" "a", "\xE2\x82\xAC" "b", 1, 0},
        {"\xE2\x82\xAC" "a", "\xE2\x82\xAC" "b", 2, -1},
        {"\xE2\x82", "\xE2\x82\xAC", 1, 0x2080 - 0x20AC},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " n=" << c.n;
    }
}

TEST(Utf8Test, FindLastAnswersTheLastSeparatorStartingACodePoint)
{
    const struct {
        const char* name;
        const char* text;
        char c1;
        char c2;
        int offset; // -1: not found
    } cases[] = {
        {"backslash after slash", "dir/sub\\file", '/', '\\', 7},
        {"none", "file", '/', '\\', -1},
        {"first byte", "/x", '/', '\\', 0},
        {"empty", "", '/', '\\', -1},
        {"zero matches the terminator", "ab", '\0', '/', 2},
        {"after a multibyte character", "a/\xC3\xA9", '/', '\\', 1},
        {"before a multibyte character", "\xC3\xA9/", '/', '\\', 2},
        // Decoding at the second 0x80 would give '/' (0x80 0x6F); it is not
        // the start of a code point.
        {"never inside a sequence", "\xE2\x80\x80o", '/', '\\', -1},
        {"non-ASCII never matches", "\xC3\xA9", static_cast<char>(0xC3), '\\', -1},
    };
    for (const auto& c : cases) {
        const char* found = UTF8_FindLast(c.text, c.c1, c.c2);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            EXPECT_EQ(found, c.text + c.offset) << c.name;
        }
    }
}

} // namespace
