#include "engine/core/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ErrStreamConsoleTest, StartsEmpty)
{
    TErrStreamConsole console;
    EXPECT_STREQ(console.Text(), "");
    EXPECT_EQ(console.Length(), 0);
    EXPECT_EQ(console.Capacity(), 102400);
    EXPECT_TRUE(console.Query(0, 0));
}

TEST(ErrStreamConsoleTest, KeepsTwoHundredKilobytesOfLinesInOrder)
{
    TErrStreamConsole console;
    std::string expected;
    const std::string filler(92, 'x');
    for (int i = 0; i < 2048; ++i) {
        // 6 digits + 92 + ':' + '\n' = 100 bytes.
        console.Output("%06d%s:\n", i, filler.c_str());
        char line[128];
        std::snprintf(line, sizeof line, "%06d%s:\n", i, filler.c_str());
        expected += line;
    }
    ASSERT_EQ(expected.size(), 204800u);
    EXPECT_EQ(console.Length(), 204800);
    EXPECT_GT(console.Capacity(), console.Length() + 1);
    EXPECT_EQ(std::string(console.Text()), expected);
}

TEST(ErrStreamConsoleTest, OneOutputIsCutBelowTheScratchSize)
{
    TErrStreamConsole console;
    const std::string big(20000, 'y');
    console.Output("%s", big.c_str());
    EXPECT_EQ(console.Length(), 0x3FFF);
    console.Output("z");
    EXPECT_EQ(std::string(console.Text()), std::string(0x3FFF, 'y') + "z");
}

TEST(DummyConsoleTest, OutputHasNoEffect)
{
    DummyConsole dummy;
    tagIConsole* console = &dummy;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    console->Output("lost %d\n", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(console->Query(1, 2));
}

class TConsoleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_OutputConsole.SetOutputFile(nullptr);
        g_ErrorConsole.SetOutputFile(nullptr);
        for (const std::string& path : {m_outputPath, m_debugPath}) std::remove(path.c_str());
    }

    // One pair of files per process: ctest runs these tests side by side.
    std::string m_outputPath = ::testing::TempDir() + "console_test_output_" + std::to_string(getpid()) + ".txt";
    std::string m_debugPath = ::testing::TempDir() + "console_test_debugoutput_" + std::to_string(getpid()) + ".txt";
};

TEST_F(TConsoleTest, BothConsolesWriteToStandardOutput)
{
    ::testing::internal::CaptureStdout();
    g_OutputConsole.Output("value=%d %s\n", 5, "ok");
    g_ErrorConsole.Output("error %s\n", "text");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "value=5 ok\nerror text\n");
}

TEST_F(TConsoleTest, EachConsoleAppendsToItsOwnFileWhileOneIsSet)
{
    {
        std::ofstream before(m_outputPath);
        before << "earlier run\n";
    }
    ASSERT_TRUE(g_OutputConsole.SetOutputFile(m_outputPath.c_str()));
    ASSERT_TRUE(g_ErrorConsole.SetOutputFile(m_debugPath.c_str()));

    ::testing::internal::CaptureStdout();
    g_OutputConsole.Output("first %d\n", 1);
    g_ErrorConsole.Output("debug\n");
    g_OutputConsole.Output("second\n");
    g_OutputConsole.SetOutputFile(nullptr);
    g_OutputConsole.Output("not in the file\n");
    std::string stdoutText = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(stdoutText, "first 1\ndebug\nsecond\nnot in the file\n");
    EXPECT_EQ(ReadFile(m_outputPath), "earlier run\nfirst 1\nsecond\n");
    EXPECT_EQ(ReadFile(m_debugPath), "debug\n");
}

TEST_F(TConsoleTest, OutputIsCutToItsBuffer)
{
    const std::string big(5000, 'q');
    ::testing::internal::CaptureStdout();
    g_OutputConsole.Output("%s", big.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(4095, 'q'));
}

TEST_F(TConsoleTest, UnopenableFileIsReported)
{
    EXPECT_FALSE(g_OutputConsole.SetOutputFile("/nonexistent-folder/x/out.txt"));
    ::testing::internal::CaptureStdout();
    g_OutputConsole.Output("still works\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "still works\n");
}

// Lines may carry data-file or game text: control characters other than
// line feed and tab are written escaped, on the screen and in the log file.
TEST_F(TConsoleTest, ControlCharactersAreWrittenEscaped)
{
    ASSERT_TRUE(g_ErrorConsole.SetOutputFile(m_debugPath.c_str()));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    g_OutputConsole.Output("Room %s\tstarts\n", "rm\x1b[2J\rX\x7f");
    g_ErrorConsole.Report("Bad game file: %s\n", "a\x07" "b");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Room rm\\x1b[2J\\x0dX\\x7f\tstarts\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Bad game file: a\\x07b\n");
    // A report goes to standard error and the log file, not standard output.
    EXPECT_EQ(ReadFile(m_debugPath), "Bad game file: a\\x07b\n");
}

TEST(ConsoleEscapeTest, OneLineOfDataFileText)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain name", "plain name"},
        {"two\nlines", "two\\nlines"},
        {"tab\tcr\r", "tab\\tcr\\r"},
        {"esc\x1b[31m", "esc\\x1b[31m"},
        {"back\\slash", "back\\\\slash"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, // UTF-8 stays
    };
    for (const auto& c : cases) EXPECT_EQ(Console_EscapeText(c.text), c.escaped) << c.escaped;
    EXPECT_EQ(Console_EscapeText(nullptr), "");
}

} // namespace
