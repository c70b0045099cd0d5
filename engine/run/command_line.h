// The process command line: one text, split into tokens at characters of
// code 32 or less, where a double quote toggles a group in which those
// characters stay in the token and is itself dropped (a"b c"d is the one
// token "ab cd"). CommandLine_Parse applies the options to g_CommandLine and
// to the services they steer (consoles, error dialog, sleep margin) and keeps
// the first 100 tokens for parameter_count and parameter_string. Start-up
// owns the state; it is written only by CommandLine_Parse and the restart
// logic, on the main thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct BuiltinTableRow;

constexpr int32_t COMMAND_LINE_TOKEN_SIZE = 4096; // a token keeps at most 4095 bytes
constexpr int32_t COMMAND_LINE_MAX_TOKENS = 100;  // tokens kept in the token list

struct CommandLineSettings {
    // Data file to run: "data.win" beside the program or -game. Start-up
    // sets it before parsing; -debug counts only while it is empty.
    std::string gameFile;
    std::string exitFile; // -exit: run this data file next, in this process

    // Reset to these values by every parse.
    bool debugMode = false;
    int32_t debugFlags = 0; // bit 1 (2) debug overlay, bit 4 (16) audio debug
    bool extensionsOff = false; // -ext
    bool record = false;
    bool playback = false;
    bool newExecution = true; // cleared by -oldexec
    bool noAudio = false;
    bool inAWindow = false;

    // Kept from an earlier parse unless given again.
    bool trace = false;
    bool vmTrace = false;
    bool crashHandler = false; // -minidump, -fullminidump, -headless
    bool fullMiniDump = false;
    std::string miniDumpDir;
    bool outputDebugString = false;
    std::string outputFile;
    std::string debugOutputFile;
    std::string recordFile; // -record or -playback
    bool headless = false;
    std::string profileDumpFile;
    int32_t profileDumpSeconds = 0;
    bool steam = false;
    bool networkDebug = false;
    bool noDirectInput = false;
    bool sleepMarginSet = false; // options-file SleepMargin is then ignored
    int32_t sleepMargin = 10;
    bool vertexBufferMethodSet = false; // -multivb (1), -novb (2)
    int32_t vertexBufferMethod = 0;
    bool alternateSyncSet = false; // -manualvsync
    bool alternateSync = false;
    std::string dir;          // -dir, not used
    std::string qxDebugPath;  // -qxdebugpath, not used
};

extern CommandLineSettings g_CommandLine;
// The first COMMAND_LINE_MAX_TOKENS tokens of the last parse, in order.
extern std::vector<std::string> g_CommandLineTokens;

// Reads the token at or after position into token (NUL-terminated, cut to
// 4095 bytes; the rest of an over-long token is skipped) and answers the
// position after it; null when only white space was left.
const char* CommandLine_NextToken(const char* position, char (&token)[COMMAND_LINE_TOKEN_SIZE]);

// Resets the per-parse settings and the token list, then applies every
// token: exact, case-sensitive options; an option with a value takes the
// next token (none left: the option is ignored); unknown tokens are kept in
// the list only; a later option wins. A number that is not a whole int32
// and a log file that cannot be opened are reported on standard error.
void CommandLine_Parse(const char* text);

// The command-line text for an argument vector: every argument becomes one
// token exactly (double quotes inside it are dropped, as on any command line).
std::string CommandLine_FromArguments(int argc, const char* const* argv);

// The rows in registration order: parameter_count () and parameter_string
// (i) over the token list (the empty text outside it), and
// environment_get_variable (name), the empty text for an unset variable.
std::span<const BuiltinTableRow> CommandLine_BuiltinRows();
