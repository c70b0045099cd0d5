#include "engine/core/code_alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(CodeAllocTest, ReAllocKeepsTheContents)
{
    char* block = static_cast<char*>(Code_Alloc(10));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "123456789", 10);
    block = static_cast<char*>(Code_ReAlloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "123456789");
    block[4999] = 1;
    Code_Free(block);
    Code_Free(nullptr);
}

TEST(EnvTest, FoundValuesAreCopiedAndUnsetOnesAreNull)
{
    ASSERT_EQ(setenv("ENGINE_ENV_TEST_VALUE", "wert \xC3\xBC", 1), 0);
    char* value = Env_GetVariableUTF8("ENGINE_ENV_TEST_VALUE");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "wert \xC3\xBC");
    Code_Free(value);

    unsetenv("ENGINE_ENV_TEST_VALUE");
    EXPECT_EQ(Env_GetVariableUTF8("ENGINE_ENV_TEST_VALUE"), nullptr);
    EXPECT_EQ(Env_GetVariableUTF8(nullptr), nullptr);
}

TEST(FormatStringTest, AnswersTheLengthOrMinusOneWhenCut)
{
    const struct {
        size_t size;
        int expected;
        const char* text; // what the buffer holds afterwards
    } cases[] = {
        {16, 5, "ab-12"},
        {6, 5, "ab-12"}, // exactly fits with its terminator
        {5, -1, "ab-1"},
        {1, -1, ""},
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(Format_String(buffer, c.size, "%s-%d", "ab", 12), c.expected) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
    EXPECT_EQ(Format_String(nullptr, 0, "x"), -1);
}

} // namespace
