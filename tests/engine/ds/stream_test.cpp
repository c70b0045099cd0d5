#include "engine/ds/stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory_manager.h"

namespace {

std::vector<uint8_t> Bytes(const CStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetSize());
}

std::string HexOf(const CStream& s)
{
    char* text = s.ToHexString();
    std::string out = text ? text : "<null>";
    MemoryManager::Free(text);
    return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    packed.resize(size);
    return packed;
}

// Bytes that do not compress to almost nothing, so inflation runs over
// several 16384-byte chunks in and out.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> raw(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        raw[i] = uint8_t((x >> 16) % 7 + 'a');
    }
    return raw;
}

} // namespace

TEST(CStream, GrowsToTheFirstWriteThenDoubles)
{
    CStream s;
    const int32_t expectedSizes[] = {4, 8, 16, 16, 32};
    for (int32_t i = 0; i < 5; ++i) {
        s.WriteInteger(i);
        EXPECT_EQ(s.GetSize(), expectedSizes[i]) << "after write " << i;
        EXPECT_EQ(s.GetPosition(), 4 * (i + 1));
    }
    // Growth keeps the earlier bytes.
    s.Seek(0, 0);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(s.ReadInteger(), i);
}

TEST(CStream, NumbersAndStringsRoundTripLittleEndian)
{
    CStream s;
    s.WriteInteger(0x01020304);
    s.WriteInteger64(-2);
    s.WriteReal(1.0);
    s.WriteString("ab");
    s.WriteString(nullptr);
    EXPECT_EQ(HexOf(s), "04030201" "FEFFFFFFFFFFFFFF" "000000000000F03F" "020000006162" "00000000");

    s.Seek(0, 0);
    EXPECT_EQ(s.ReadInteger(), 0x01020304);
    EXPECT_EQ(s.ReadInteger64(), -2);
    EXPECT_EQ(s.ReadReal(), 1.0);
    char* text = s.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    MemoryManager::Free(text);
    EXPECT_EQ(s.ReadString(), nullptr);
    EXPECT_EQ(s.GetPosition(), 30);
}

TEST(CStream, ReadsOutsideTheDataGiveZero)
{
    CStream s;
    s.WriteInteger(7);
    s.WriteInteger(9);
    // At the end: 0 and the position stays.
    EXPECT_EQ(s.ReadInteger(), 0);
    EXPECT_EQ(s.GetPosition(), 8);
    // Starting inside but running past the end: 0, the partial bytes spent.
    s.Seek(4, 0);
    EXPECT_EQ(s.ReadReal(), 0.0);
    EXPECT_EQ(s.GetPosition(), 8);
    // Before the start.
    EXPECT_EQ(s.Seek(-4, 0), -4);
    EXPECT_EQ(s.ReadInteger(), 0);
    uint8_t byte = 0xAA;
    EXPECT_EQ(s.ReadBytes(&byte, 1), 0);
    EXPECT_EQ(byte, 0xAA);
    EXPECT_EQ(s.GetPosition(), -4);
    // Origin 2 counts from the end.
    EXPECT_EQ(s.Seek(-4, 2), 4);
    EXPECT_EQ(s.ReadInteger(), 9);
    EXPECT_EQ(s.Seek(100, 3), 8) << "unknown origin leaves the position";
}

TEST(CStream, StringLengthsAreCheckedAgainstTheData)
{
    struct Case {
        const char* name;
        const char* hex;
        const char* expected; // null: no text
        int32_t position;
    };
    const Case cases[] = {
        {"whole", "03000000616263", "abc", 7},
        {"cut short by the end", "0500000061", "a", 5},
        {"huge length, one byte", "FFFFFF7F61", "a", 5},
        {"zero length", "00000000", nullptr, 4},
        {"negative length", "FFFFFFFF61", nullptr, 4},
        {"length word cut off", "0300", nullptr, 2},
    };
    for (const Case& c : cases) {
        CStream s;
        s.FromHexString(c.hex);
        char* text = s.ReadString();
        if (c.expected) {
            ASSERT_NE(text, nullptr) << c.name;
            EXPECT_STREQ(text, c.expected) << c.name;
        } else {
            EXPECT_EQ(text, nullptr) << c.name;
        }
        EXPECT_EQ(s.GetPosition(), c.position) << c.name;
        MemoryManager::Free(text);
    }
}

TEST(CStream, HexTextInput)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"mixed case", "0aFF", {0x0A, 0xFF}},
        {"odd length drops the last digit", "0A1", {0x0A}},
        {"bad pair ends the input", "0AZ1", {0x0A}},
        {"bad second digit", "0A1G22", {0x0A}},
        {"nothing valid", "ZZ", {}},
        {"single digit", "7", {}},
        {"all digits", "0123456789abcdefABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
    };
    for (const Case& c : cases) {
        CStream s;
        s.WriteInteger(-1); // old content is replaced
        s.FromHexString(c.text);
        EXPECT_EQ(Bytes(s), c.bytes) << c.name;
        EXPECT_EQ(s.GetPosition(), 0) << c.name;
    }

    CStream kept;
    kept.WriteInteger(5);
    kept.FromHexString("");
    kept.FromHexString(nullptr);
    EXPECT_EQ(kept.GetSize(), 4);
    EXPECT_EQ(kept.GetPosition(), 4);
}

TEST(CStream, HexTextOutputCoversBytesBeforeThePosition)
{
    CStream empty(16);
    EXPECT_EQ(HexOf(empty), "<null>") << "nothing written: no text, not an empty one";

    CStream s;
    s.WriteInteger(0x00FF10AB);
    s.WriteInteger(1);
    s.Seek(4, 0);
    EXPECT_EQ(HexOf(s), "AB10FF00");
}

TEST(CStream, BorrowedViewIsReadOnly)
{
    const uint8_t data[] = {1, 0, 0, 0, 2, 0, 0, 0};
    CStream view;
    view.Borrow(data, sizeof data);
    EXPECT_EQ(view.ReadInteger(), 1);
    EXPECT_EQ(view.WriteBytes(data, 4), 0);
    view.WriteInteger(9);
    EXPECT_EQ(view.ReadInteger(), 2) << "the write changed nothing";
    view.Free();
    EXPECT_EQ(data[0], 1);
}

TEST(CStream, WriteBytesRefusesNothingToWrite)
{
    CStream s;
    const uint8_t byte = 1;
    EXPECT_EQ(s.WriteBytes(&byte, 0), 0);
    EXPECT_EQ(s.WriteBytes(&byte, -1), 0);
    EXPECT_EQ(s.WriteBytes(nullptr, 1), 0);
    s.Seek(-1, 0);
    EXPECT_EQ(s.WriteBytes(&byte, 1), 0);
    EXPECT_EQ(s.GetSize(), 0);
}

TEST(ZDecompressStream, InflatesTheLengthPrefixedBlockAndSkipsIt)
{
    std::vector<uint8_t> raw = Pattern(100000);
    std::vector<uint8_t> packed = Compress(raw);
    CStream source;
    source.WriteInteger(int32_t(packed.size()));
    source.WriteBytes(packed.data(), int32_t(packed.size()));
    source.WriteInteger(77);
    source.Seek(0, 0);

    std::unique_ptr<CStream> out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    ASSERT_GE(out->GetSize(), int32_t(raw.size()));
    EXPECT_EQ(std::memcmp(out->GetData(), raw.data(), raw.size()), 0);
    EXPECT_EQ(source.ReadInteger(), 77) << "source left after the compressed bytes";
}

TEST(ZDecompressStream, LengthZeroTakesTheWholeSource)
{
    std::vector<uint8_t> raw = Pattern(40000);
    std::vector<uint8_t> packed = Compress(raw);
    // A source positioned at its end has no length word: all of its data
    // from byte 0 is the compressed block.
    CStream source;
    source.WriteBytes(packed.data(), int32_t(packed.size()));
    std::unique_ptr<CStream> out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out->GetData(), raw.data(), raw.size()), 0);
    EXPECT_EQ(source.GetPosition(), source.GetSize());
}

TEST(ZDecompressStream, FailuresGiveNull)
{
    std::vector<uint8_t> packed = Compress(Pattern(50000));
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        int32_t length;
    };
    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + int32_t(packed.size()) / 2);
    std::vector<uint8_t> corrupt = packed;
    corrupt[0] = 0x00; // not a zlib header
    const Case cases[] = {
        {"truncated data", truncated, int32_t(truncated.size())},
        {"bad header", corrupt, int32_t(corrupt.size())},
        {"length beyond the data", packed, int32_t(packed.size()) + 1},
        {"negative length", packed, -5},
    };
    for (const Case& c : cases) {
        CStream source;
        source.WriteInteger(c.length);
        source.WriteBytes(c.body.data(), int32_t(c.body.size()));
        source.Seek(0, 0);
        EXPECT_EQ(ZDecompressStream(&source), nullptr) << c.name;
    }
}
