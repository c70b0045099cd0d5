#include "engine/core/base64.h"
#include "engine/core/shell_utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& bytes)
{
    std::string out(Base64EncodedSize(bytes.size()), '?');
    Base64Encode(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

std::string Decode(const char* text, size_t room = 64)
{
    std::string out(room, '?');
    out.resize(Base64Decode(text, out.data(), room));
    return out;
}

TEST(Base64, EncodesEachTailLengthWithFill)
{
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(Decode(c.text.c_str()), c.bytes) << c.text;
        EXPECT_EQ(Base64DecodedLength(c.text.c_str()), c.bytes.size()) << c.text;
    }
}

TEST(Base64, DecodingStopsAtFillOrAForeignCharacter)
{
    EXPECT_EQ(Decode("YWJj=YWJj"), "abc");
    EXPECT_EQ(Decode("YWJj YWJj"), "abc");
    EXPECT_EQ(Decode("YWJj\nYWJj"), "abc");
    EXPECT_EQ(Decode("YW-Jj"), "a") << "two characters give one byte";
    EXPECT_EQ(Base64DecodedLength("YWJj=YWJj"), 3u);
}

TEST(Base64, DecodingNeverWritesPastTheRoomGiven)
{
    for (size_t room : {0u, 1u, 2u, 4u, 5u}) {
        std::string out(room + 4, '#');
        const size_t written = Base64Decode("YWJjZGVm", out.data(), room);
        EXPECT_EQ(written, std::min<size_t>(room, 6)) << room;
        EXPECT_EQ(out.substr(0, written), std::string("abcdef").substr(0, written)) << room;
        EXPECT_EQ(out.substr(room), "####") << room;
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    for (size_t n : {253u, 254u, 255u, 256u}) {
        const std::string bytes = all.substr(0, n);
        EXPECT_EQ(Decode(Encode(bytes).c_str(), 300), bytes) << n;
    }
}

TEST(NextPowerOfTwo, RoundsUpAndKeepsPowers)
{
    const struct {
        uint64_t n, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128},
                 {uint64_t(1) << 63, uint64_t(1) << 63}, {(uint64_t(1) << 63) + 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(TextConvertLegacyNewlines, HashesBecomeLineFeedsForLegacyGamesOnly)
{
    const struct {
        const char* text;
        bool legacy;
        const char* expected;
        int32_t count;
    } cases[] = {
        {"a#b\\#c", true, "a\nb#c", 5},
        {"a#b\\#c", false, "a#b\\#c", 6},
        {"#", true, "\n", 1},
        {"\\#", true, "#", 1},
        {"\xC3\xA9#", true, "\xC3\xA9\n", 2},
        {"", true, "", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Text_ConvertLegacyNewlines(text.data(), c.legacy), c.count) << c.text;
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }
}

} // namespace
