#include "engine/run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/timing.h"

namespace {

std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    char token[COMMAND_LINE_TOKEN_SIZE];
    for (const char* p = CommandLine_NextToken(text, token); p; p = CommandLine_NextToken(p, token)) {
        out.emplace_back(token);
    }
    return out;
}

// Each test starts from the settings of a fresh process.
class CommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_CommandLine = CommandLineSettings{};
        savedError = g_ErrorState.showDialog;
        savedHeadless = g_ErrorState.headless;
        savedMargin = Timing_GetSleepMargin();
    }
    void TearDown() override
    {
        g_CommandLine = CommandLineSettings{};
        g_CommandLineTokens.clear();
        g_ErrorState.showDialog = savedError;
        g_ErrorState.headless = savedHeadless;
        Timing_SetSleepMargin(savedMargin);
    }

private:
    bool savedError = true;
    bool savedHeadless = false;
    int savedMargin = 10;
};

} // namespace

TEST(CommandLineTokens, QuotesGroupAndAreDropped)
{
    struct Case {
        const char* label;
        const char* text;
        std::vector<std::string> expected;
    };
    const std::string longToken(COMMAND_LINE_TOKEN_SIZE + 10, 'x');
    const std::string longText = longToken + " y";
    const Case cases[] = {
        {"empty", "", {}},
        {"only blanks", " \t\r\n ", {}},
        {"quotes mid token", "a\"b c\"d", {"ab cd"}},
        {"quoted path", "-game \"/my games/data.win\"", {"-game", "/my games/data.win"}},
        {"blank runs", "  one   two\tthree ", {"one", "two", "three"}},
        {"control characters separate", "a\x01" "b\x1f" "c", {"a", "b", "c"}},
        {"code 33 joins", "a!b", {"a!b"}},
        {"empty group", "\"\" x", {"", "x"}},
        {"adjacent groups", "a\"\"b", {"ab"}},
        {"unterminated group", "\"open group", {"open group"}},
        {"bytes above 127 join", "caf\xc3\xa9 x", {"caf\xc3\xa9", "x"}},
        {"over-long token is cut", longText.c_str(),
         {std::string(COMMAND_LINE_TOKEN_SIZE - 1, 'x'), "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.expected) << c.label;
}

TEST(CommandLineTokens, ArgumentsRoundTripAsOneTokenEach)
{
    struct Case {
        const char* label;
        std::vector<const char*> argv;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain", {"/bin/game", "-game", "data.win"}, {"/bin/game", "-game", "data.win"}},
        {"space kept", {"game", "-game", "/a b/data.win"}, {"game", "-game", "/a b/data.win"}},
        {"empty argument", {"game", "", "x"}, {"game", "", "x"}},
        {"quotes dropped", {"game", "a\"b c\"d"}, {"game", "ab cd"}},
        {"tab kept", {"game", "a\tb"}, {"game", "a\tb"}},
    };
    for (const Case& c : cases) {
        const std::string text = CommandLine_FromArguments(int(c.argv.size()), c.argv.data());
        EXPECT_EQ(Tokens(text.c_str()), c.expected) << c.label;
    }
}

TEST_F(CommandLineTest, OptionsSetTheirSettings)
{
    CommandLine_Parse("game -game first.win -noaudio -inawindow -ext -trace -oldexec -game second.win "
                      "-exit next.win -record rec.bin -profiledump prof.txt 5 -multivb -dir ignored -unknown");
    const CommandLineSettings& s = g_CommandLine;
    EXPECT_EQ(s.gameFile, "second.win"); // a later occurrence wins
    EXPECT_EQ(s.exitFile, "next.win");
    EXPECT_TRUE(s.noAudio);
    EXPECT_TRUE(s.inAWindow);
    EXPECT_TRUE(s.extensionsOff);
    EXPECT_TRUE(s.trace);
    EXPECT_FALSE(s.newExecution);
    EXPECT_TRUE(s.record);
    EXPECT_EQ(s.recordFile, "rec.bin");
    EXPECT_EQ(s.profileDumpFile, "prof.txt");
    EXPECT_EQ(s.profileDumpSeconds, 5);
    EXPECT_TRUE(s.vertexBufferMethodSet);
    EXPECT_EQ(s.vertexBufferMethod, 1);
    EXPECT_EQ(s.dir, "ignored");
    EXPECT_EQ(g_CommandLineTokens.size(), 21u);
    EXPECT_EQ(g_CommandLineTokens.front(), "game");
    EXPECT_EQ(g_CommandLineTokens.back(), "-unknown");

    // A new parse resets the per-run flags and the token list.
    CommandLine_Parse("game");
    EXPECT_FALSE(s.noAudio);
    EXPECT_FALSE(s.inAWindow);
    EXPECT_FALSE(s.extensionsOff);
    EXPECT_TRUE(s.newExecution);
    EXPECT_FALSE(s.record);
    EXPECT_EQ(g_CommandLineTokens.size(), 1u);
}

TEST_F(CommandLineTest, DebugOnlyWhileNoGameFileIsKnown)
{
    struct Case {
        const char* label;
        const char* knownFile;
        const char* text;
        bool debug;
    };
    const Case cases[] = {
        {"no file", "", "game -debug", true},
        {"data.win beside the program", "/bin/data.win", "game -debug", false},
        {"after -game", "", "game -game x.win -debug", false},
        {"before -game", "", "game -debug -game x.win", true},
    };
    for (const Case& c : cases) {
        g_CommandLine.gameFile = c.knownFile;
        CommandLine_Parse(c.text);
        EXPECT_EQ(g_CommandLine.debugMode, c.debug) << c.label;
        EXPECT_EQ(g_CommandLine.debugFlags, c.debug ? 2 : 0) << c.label;
    }
}

TEST_F(CommandLineTest, SleepMarginHeadlessAndNoErrorsReachTheirServices)
{
    CommandLine_Parse("game -sleepmargin 4 -headless -noerrors");
    EXPECT_TRUE(g_CommandLine.sleepMarginSet);
    EXPECT_EQ(Timing_GetSleepMargin(), 4);
    EXPECT_TRUE(g_CommandLine.headless);
    EXPECT_TRUE(g_CommandLine.crashHandler);
    EXPECT_TRUE(g_ErrorState.headless);
    EXPECT_FALSE(g_ErrorState.showDialog);

    CommandLine_Parse("game -sleepmargin -3");
    EXPECT_EQ(Timing_GetSleepMargin(), 0); // no wait may outlast its request
}

TEST_F(CommandLineTest, ValueOptionAtTheEndIsIgnored)
{
    g_CommandLine.gameFile = "/bin/data.win";
    CommandLine_Parse("game -game");
    EXPECT_EQ(g_CommandLine.gameFile, "/bin/data.win");
    CommandLine_Parse("game -sleepmargin");
    EXPECT_FALSE(g_CommandLine.sleepMarginSet);
}

// A number that is not a whole int32 is refused on standard error and the
// setting keeps its value (it used to wrap through int32_t(strtol(...))).
TEST_F(CommandLineTest, NumbersOutsideInt32AreRefused)
{
    struct Case {
        const char* text;
        bool taken;
        int32_t margin;
        int32_t seconds;
    };
    const Case cases[] = {
        {"game -sleepmargin 7 -profiledump p.txt 30", true, 7, 30},
        {"game -sleepmargin 2147483647", true, 2147483647, 0},
        {"game -sleepmargin -2147483648", true, INT32_MIN, 0},
        {"game -sleepmargin 99999999999999999999", false, 10, 0},
        {"game -sleepmargin 2147483648", false, 10, 0},
        {"game -sleepmargin -2147483649", false, 10, 0},
        {"game -sleepmargin 12abc", false, 10, 0},
        {"game -sleepmargin x", false, 10, 0},
        {"game -profiledump p.txt 4294967296", false, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_CommandLine = CommandLineSettings{};
        testing::internal::CaptureStderr();
        CommandLine_Parse(c.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_CommandLine.sleepMargin, c.margin);
        EXPECT_EQ(g_CommandLine.profileDumpSeconds, c.seconds);
        if (c.taken) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.rfind("Command line: -", 0), 0u) << err;
            EXPECT_NE(err.find(" is not a whole number from -2147483648 to 2147483647; ignored\n"), std::string::npos)
                << err;
        }
    }
}

// A log file that cannot be opened is said once, with the reason.
TEST_F(CommandLineTest, LogFileThatCannotBeOpenedIsReported)
{
    const std::string folder = testing::TempDir();
    testing::internal::CaptureStderr();
    CommandLine_Parse(("game -output " + folder + " -debugoutput /nonexistent-folder/log.txt").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Command line: -output " + folder + ": the log file cannot be opened: Is a directory\n"
                   "Command line: -debugoutput /nonexistent-folder/log.txt: the log file cannot be opened: "
                   "No such file or directory\n");
    g_OutputConsole.SetOutputFile(nullptr);
    g_ErrorConsole.SetOutputFile(nullptr);
}

TEST_F(CommandLineTest, TokenListKeepsTheFirstHundred)
{
    std::string text = "game";
    for (int i = 1; i < 150; ++i) text += " t" + std::to_string(i);
    text += " -noaudio"; // still applied past the list's end
    CommandLine_Parse(text.c_str());
    ASSERT_EQ(int(g_CommandLineTokens.size()), COMMAND_LINE_MAX_TOKENS);
    EXPECT_EQ(g_CommandLineTokens[99], "t99");
    EXPECT_TRUE(g_CommandLine.noAudio);
}
