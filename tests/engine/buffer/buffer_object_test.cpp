#include "engine/buffer/buffer_object.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_manager.h"
#include "tests/engine/core/object_cleanup.h"

namespace {

using object_cleanup::Real;
using object_cleanup::Str;

std::vector<uint8_t> Bytes(const Buffer_Standard& b, int32_t from, int32_t count)
{
    return std::vector<uint8_t>(b.data + from, b.data + from + count);
}

double Number(const RValue& v)
{
    switch (v.Kind()) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return v.val;
    }
}

// The edge cases of the buffer object: each row builds a buffer, acts on it
// and checks the outcome.
struct EdgeCase {
    const char* name;
    std::function<void()> run;
};

const EdgeCase kEdgeCases[] = {
    {"grow size 1 takes an f64: size 8",
     [] {
         Buffer_Standard b(1, eBufferKind_Grow, 1);
         EXPECT_EQ(b.Write(eBufferType_F64, Real(2.5)), BUFFER_OK);
         EXPECT_EQ(b.size, 8);
     }},
    {"grow size 1 takes three u32: size 16, used 12",
     [] {
         Buffer_Standard b(1, eBufferKind_Grow, 1);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Write(eBufferType_U32, Real(7)), BUFFER_OK);
         EXPECT_EQ(b.size, 16);
         EXPECT_EQ(b.usedSize, 12);
     }},
    {"grow from size 0 ends (no endless doubling)",
     [] {
         Buffer_Standard b(0, eBufferKind_Grow, 1);
         EXPECT_EQ(b.Write(eBufferType_U8, Real(1)), BUFFER_OK);
         EXPECT_EQ(b.size, 1);
         EXPECT_EQ(b.WriteRaw("abc", 1, 3), 3);
         EXPECT_EQ(b.size, 4);
     }},
    {"u32 at 4 on fixed 6: -2, nothing written, tell stays 4",
     [] {
         Buffer_Standard b(6, eBufferKind_Fixed, 1);
         b.Seek(eBufferSeek_Start, 4);
         EXPECT_EQ(b.Write(eBufferType_U32, Real(0x01020304)), BUFFER_NO_ROOM);
         EXPECT_EQ(b.position, 4);
         EXPECT_EQ(Bytes(b, 4, 2), (std::vector<uint8_t>{0, 0}));
         EXPECT_EQ(b.usedSize, 0);
     }},
    {"align 4: u8 then u32 lands at 4, tell 8",
     [] {
         Buffer_Standard b(16, eBufferKind_Fixed, 4);
         b.Write(eBufferType_U8, Real(1));
         b.Write(eBufferType_U32, Real(0xAABBCCDD));
         EXPECT_EQ(b.position, 8);
         EXPECT_EQ(Bytes(b, 4, 4), (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));
     }},
    {"wrap 6 at 4: a u32 fills 4, 5, 0, 1 and ends at 2",
     [] {
         Buffer_Standard b(6, eBufferKind_Wrap, 1);
         b.Seek(eBufferSeek_Start, 4);
         EXPECT_EQ(b.Write(eBufferType_U32, Real(0x04030201)), BUFFER_OK);
         EXPECT_EQ(Bytes(b, 0, 6), (std::vector<uint8_t>{3, 4, 0, 0, 1, 2}));
         EXPECT_EQ(b.position, 2);
         RValue v;
         b.Seek(eBufferSeek_Start, 4);
         EXPECT_EQ(b.Read(eBufferType_U32, &v), BUFFER_OK);
         EXPECT_EQ(Number(v), double(0x04030201));
     }},
    {"wrap 6, align 4: after one pass the next aligned position is 2",
     [] {
         Buffer_Standard b(6, eBufferKind_Wrap, 4);
         b.Write(eBufferType_U32, Real(1));
         b.Write(eBufferType_U32, Real(2));
         EXPECT_EQ(b.wrapOffset, 2);
         EXPECT_EQ(b.position, 2);
         b.Write(eBufferType_U8, Real(9));
         EXPECT_EQ(b.data[2], 9) << "aligned to the stream, not to offset 4";
     }},
    {"f16 conversions",
     [] {
         Buffer_Standard b(16, eBufferKind_Fixed, 1);
         const struct {
             double in;
             uint16_t bits;
             double back;
         } rows[] = {
             {65520.0, 0x7C00, INFINITY},
             {65504.0, 0x7BFF, 65504.0},
             {1e-5, 0x00A7, 9.953975677490234e-06},
             {1.00048828125, 0x3C01, 1.0009765625},
             {-2.0, 0xC000, -2.0},
         };
         for (const auto& row : rows) {
             b.Seek(eBufferSeek_Start, 0);
             b.Write(eBufferType_F16, Real(row.in));
             uint16_t bits;
             std::memcpy(&bits, b.data, 2);
             EXPECT_EQ(bits, row.bits) << row.in;
             RValue v;
             b.Seek(eBufferSeek_Start, 0);
             b.Read(eBufferType_F16, &v);
             EXPECT_EQ(v.val, row.back) << row.in;
         }
         EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN))));
     }},
    {"fill u16 513, align 4, 8 bytes: 01 02 00 00 01 02 00 00",
     [] {
         Buffer_Standard b(8, eBufferKind_Fixed, 4);
         std::memset(b.data, 0xEE, 8);
         b.Fill(0, -1, eBufferType_U16, Real(513));
         EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{1, 2, 0, 0, 1, 2, 0, 0}));
         EXPECT_EQ(b.usedSize, 8);
     }},
    {"fill whose tail holds no whole element zeroes the tail and ends",
     [] {
         Buffer_Standard b(7, eBufferKind_Fixed, 1);
         std::memset(b.data, 0xEE, 7);
         b.Fill(0, -1, eBufferType_U32, Real(-1));
         EXPECT_EQ(Bytes(b, 0, 7), (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0}));
         b.Fill(0, -1, eBufferType_Text, Str(""));
         EXPECT_EQ(Bytes(b, 0, 7), std::vector<uint8_t>(7, 0));
     }},
    {"u32 4294967295 reads back as int64; s32 as int32",
     [] {
         Buffer_Standard b(8, eBufferKind_Fixed, 1);
         b.Write(eBufferType_U32, Real(4294967295.0));
         b.Write(eBufferType_S32, Real(-5));
         b.Seek(eBufferSeek_Start, 0);
         RValue v;
         b.Read(eBufferType_U32, &v);
         EXPECT_EQ(v.Kind(), uint32_t(VALUE_INT64));
         EXPECT_EQ(v.v64, 4294967295LL);
         b.Read(eBufferType_S32, &v);
         EXPECT_EQ(v.Kind(), uint32_t(VALUE_INT32));
         EXPECT_EQ(v.v32, -5);
     }},
    {"reads at the end: standard -3 and -1, fast 0 and -2",
     [] {
         Buffer_Standard b(2, eBufferKind_Fixed, 1);
         b.Seek(eBufferSeek_End, 0);
         RValue v;
         EXPECT_EQ(b.Read(eBufferType_U8, &v), -1);
         EXPECT_EQ(v.val, -3.0);
         Buffer_Fast f(2, 1);
         f.Seek(eBufferSeek_End, 0);
         EXPECT_EQ(f.Read(eBufferType_U8, &v), BUFFER_NO_ROOM);
         EXPECT_EQ(v.val, 0.0);
         EXPECT_EQ(f.Write(eBufferType_U16, Real(1)), BUFFER_FAST_TYPE);
     }},
    {"string takes text + 1 and reads back; text has no terminator",
     [] {
         Buffer_Standard b(16, eBufferKind_Fixed, 1);
         b.Write(eBufferType_String, Str("abc"));
         EXPECT_EQ(b.position, 4);
         b.Write(eBufferType_Text, Str("de"));
         EXPECT_EQ(b.position, 6);
         b.Seek(eBufferSeek_Start, 0);
         char* text = b.ReadString();
         ASSERT_NE(text, nullptr);
         EXPECT_STREQ(text, "abc");
         MemoryManager::Free(text);
         EXPECT_EQ(b.position, 4);
     }},
    {"peek and poke keep the position; u16 poke at size - 1 writes nothing",
     [] {
         Buffer_Standard b(4, eBufferKind_Fixed, 1);
         b.Poke(3, eBufferType_U16, Real(0xFFFF));
         EXPECT_EQ(Bytes(b, 2, 2), (std::vector<uint8_t>{0, 0}));
         b.Poke(1, eBufferType_U16, Real(0x0201));
         RValue v = Real(77);
         b.Peek(3, eBufferType_U16, &v);
         EXPECT_EQ(v.val, 77.0) << "a peek that does not fit leaves the result";
         b.Peek(1, eBufferType_U16, &v);
         EXPECT_EQ(Number(v), 513.0);
         EXPECT_EQ(b.position, 0);
         EXPECT_EQ(b.usedSize, 3);
     }},
    {"seek end counts back from the end and clamps",
     [] {
         Buffer_Standard b(4, eBufferKind_Fixed, 1);
         EXPECT_EQ(b.Seek(eBufferSeek_End, 0), 4);
         EXPECT_EQ(b.Seek(eBufferSeek_End, 10), 0);
         EXPECT_EQ(b.Seek(eBufferSeek_Relative, -3), 0);
         EXPECT_EQ(b.Seek(7, 2), 0);
     }},
    {"wrap relative seek passes back over the start",
     [] {
         Buffer_Standard b(6, eBufferKind_Wrap, 4);
         EXPECT_EQ(b.Seek(eBufferSeek_Relative, -1), 5);
         EXPECT_EQ(b.wrapOffset, 2) << "(4 - 6 mod 4 + 0) mod 4";
         EXPECT_EQ(b.Seek(eBufferSeek_Relative, 13), 0);
     }},
    {"a wrap buffer of size 0 refuses everything",
     [] {
         Buffer_Standard b(0, eBufferKind_Wrap, 4);
         RValue v;
         EXPECT_EQ(b.Write(eBufferType_U32, Real(1)), BUFFER_NO_ROOM);
         EXPECT_EQ(b.Read(eBufferType_U32, &v), -1);
         EXPECT_EQ(b.Seek(eBufferSeek_Relative, 5), 0);
         EXPECT_EQ(b.WriteRaw("ab", 1, 2), 0);
         EXPECT_EQ(b.ReadRaw(&v, 1, 2), 0);
         b.Fill(0, 4, eBufferType_U8, Real(1));
         b.Poke(1, eBufferType_U8, Real(1));
         b.Peek(1, eBufferType_U8, &v);
         EXPECT_EQ(b.usedSize, 0);
     }},
    {"the size limit: a write past INT32_MAX is -2 and changes nothing",
     [] {
         Buffer_Standard b(4, eBufferKind_Grow, 1);
         b.Seek(eBufferSeek_Start, INT32_MAX - 2);
         EXPECT_EQ(b.Write(eBufferType_F64, Real(1)), BUFFER_NO_ROOM);
         EXPECT_EQ(b.size, 4);
         EXPECT_EQ(b.WriteBlock(eBufferType_U8, "abcdefgh", 8), BUFFER_NO_ROOM);
         EXPECT_EQ(b.WriteRaw("abcdefgh", 1, 8), 0);
         EXPECT_EQ(b.size, 4);
     }},
    {"resize keeps the common bytes and clears the rest",
     [] {
         Buffer_Standard b(4, eBufferKind_Fixed, 8);
         b.Write(eBufferType_U32, Real(0x04030201));
         b.Resize(2);
         EXPECT_EQ(b.position, 0);
         EXPECT_EQ(b.usedSize, 2);
         b.Resize(6);
         EXPECT_EQ(Bytes(b, 0, 6), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0}));
         EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 8, 0u);
     }},
};

class BufferEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(BufferEdge, Holds)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferEdge, testing::ValuesIn(kEdgeCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
    return name;
});

TEST(BufferObject, AlignmentIsAPowerOfTwoBelow512)
{
    const struct {
        int32_t asked, effective;
    } rows[] = {{1, 1}, {3, 4}, {100, 128}, {512, 1}, {1024, 1}, {0, 1}};
    for (const auto& row : rows) EXPECT_EQ(Buffer_Standard(1, 0, row.asked).alignment, row.effective) << row.asked;
}

TEST(BufferObject, CopyMemoryInClipsAndWraps)
{
    const uint8_t source[] = {1, 2, 3, 4, 5};
    {
        // A source offset past the end copies nothing (not the last byte).
        Buffer_Standard b(4, eBufferKind_Fixed, 1);
        EXPECT_EQ(Buffer_CopyMemoryIn(&b, source, 5, 7, -1, 0, false, false, false), -1);
        EXPECT_EQ(b.usedSize, 0);
    }
    {
        Buffer_Standard b(4, eBufferKind_Wrap, 1);
        EXPECT_EQ(Buffer_CopyMemoryIn(&b, source, 5, 0, 3, 3, false, true, false), 2);
        EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{2, 3, 0, 1}));
    }
    {
        Buffer_Standard b(0, eBufferKind_Grow, 1);
        EXPECT_EQ(Buffer_CopyMemoryIn(&b, source, 5, 1, -1, 2, true, false, false), 6);
        EXPECT_EQ(b.size, 6);
        EXPECT_EQ(Bytes(b, 2, 4), (std::vector<uint8_t>{2, 3, 4, 5}));
    }
    uint8_t plain[3] = {};
    EXPECT_EQ(Memory_CopyRegion(plain, 3, source, 5, 3, 4, 0, false, true), 0);
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + 3), (std::vector<uint8_t>{4, 5, 1}));
}

} // namespace
