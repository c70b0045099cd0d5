#include "engine/files/digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/function_table.h"
#include "engine/files/digest_builtins.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using file_test::Text;
using object_cleanup::Str;

std::string Md5Pieces(const std::string& bytes, size_t piece)
{
    MD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < bytes.size(); at += piece) {
        MD5Update(&context, bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    MD5Final(&context);
    std::string hex;
    char two[3];
    for (uint8_t byte : context.digest) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

std::string Sha1Pieces(const std::string& bytes, size_t piece)
{
    SHA1Context context;
    SHA1Reset(&context);
    for (size_t at = 0; at < bytes.size(); at += piece) {
        SHA1Input(&context, bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    if (!SHA1Result(&context)) return "corrupted";
    char hex[41];
    std::snprintf(hex, sizeof hex, "%08x%08x%08x%08x%08x", context.H0, context.H1, context.H2, context.H3,
                  context.H4);
    return hex;
}


// The digest built-ins are registered by the platform-service group; the
// tests call them directly.
std::string CallDigest(void (*routine)(RValue*, CInstance*, CInstance*, int32_t, RValue*), const char* text)
{
    RValue result;
    RValue argument = Str(text);
    routine(&result, nullptr, nullptr, 1, &argument);
    return Text(result);
}

} // namespace

TEST(Digest, MatchesTheStandardVectorsInPiecesOfAnySize)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* md5;  // null: not an MD5 vector
        const char* sha1; // null: not a SHA-1 vector
    };
    const Case cases[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"56-byte FIPS text", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"a million a", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    const size_t pieces[] = {1, 63, 64, 65, 1000000};
    for (const Case& c : cases) {
        for (size_t piece : pieces) {
            if (c.md5) {
                EXPECT_EQ(Md5Pieces(c.bytes, piece), c.md5) << c.name << " in pieces of " << piece;
            }
            if (c.sha1) {
                EXPECT_EQ(Sha1Pieces(c.bytes, piece), c.sha1) << c.name << " in pieces of " << piece;
            }
        }
    }
}

TEST(Digest, ShaInputAfterTheResultCorruptsTheContext)
{
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, "abc", 3);
    ASSERT_TRUE(SHA1Result(&context));
    EXPECT_TRUE(SHA1Result(&context)) << "padded once; the result stays";
    EXPECT_EQ(context.H0, 0xa9993e36u);
    SHA1Input(&context, "d", 1);
    EXPECT_FALSE(SHA1Result(&context));
}

TEST(Digest, TextDigestsOfUtf8AndOfSixteenBitUnits)
{
    EXPECT_EQ(CallDigest(F_md5_string_utf8, ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CallDigest(F_sha1_string_utf8, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    const char units[] = {'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(CallDigest(F_md5_string_unicode, "abc"), Digest_MD5Hex(units, sizeof units));
    EXPECT_EQ(CallDigest(F_sha1_string_unicode, "abc"), Digest_SHA1Hex(units, sizeof units));
    EXPECT_NE(CallDigest(F_md5_string_unicode, "abc"), CallDigest(F_md5_string_utf8, "abc"));
    // U+1F600: its low 16 bits, then the bits from 16 up (no surrogates).
    const char emoji[] = {'a', 0, 0x00, char(0xF6), 0x01, 0x00};
    EXPECT_EQ(CallDigest(F_md5_string_unicode, "a\xF0\x9F\x98\x80"), Digest_MD5Hex(emoji, sizeof emoji));
    // U+00E9 is one unit.
    const char accent[] = {char(0xE9), 0};
    EXPECT_EQ(CallDigest(F_sha1_string_unicode, "\xC3\xA9"), Digest_SHA1Hex(accent, sizeof accent));
}

using DigestFileTest = file_test::SandboxTest;

TEST_F(DigestFileTest, FileDigestsPreferTheSaveAreaCopy)
{
    file_test::WriteAll(game / "level.txt", "game copy");
    EXPECT_EQ(CallDigest(F_md5_file, "level.txt"), Digest_MD5Hex("game copy", 9));
    EXPECT_EQ(CallDigest(F_sha1_file, "level.txt"), Digest_SHA1Hex("game copy", 9));
    const std::string big(5000, 'z'); // read in 2048-byte chunks
    file_test::WriteAll(save / "level.txt", big);
    EXPECT_EQ(CallDigest(F_md5_file, "level.txt"), Digest_MD5Hex(big.data(), big.size()));
    EXPECT_EQ(CallDigest(F_sha1_file, "level.txt"), Digest_SHA1Hex(big.data(), big.size()));
    EXPECT_EQ(CallDigest(F_md5_file, "missing.txt"), "");
    EXPECT_EQ(CallDigest(F_sha1_file, "../outside.txt"), "");
}
