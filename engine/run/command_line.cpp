#include "engine/run/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/argument_checks.h"
#include "engine/core/code_alloc.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/core/timing.h"

CommandLineSettings g_CommandLine;
std::vector<std::string> g_CommandLineTokens;

namespace {

// Token reader over the text being parsed; each token read is also recorded.
class TokenStream {
public:
    explicit TokenStream(const char* text) : position(text) {}

    // False at the end of the text.
    bool Next()
    {
        if (!position) return false;
        position = CommandLine_NextToken(position, token);
        if (!position) return false;
        if (int32_t(g_CommandLineTokens.size()) < COMMAND_LINE_MAX_TOKENS) g_CommandLineTokens.emplace_back(token);
        return true;
    }
    const char* Token() const { return token; }

private:
    const char* position;
    char token[COMMAND_LINE_TOKEN_SIZE] = {};
};

bool ReadText(TokenStream& tokens, std::string* out)
{
    if (!tokens.Next()) return false;
    *out = tokens.Token();
    return true;
}

// The next token as a whole decimal number of int32; any other text (out of
// range, not a number, trailing characters) is refused on standard error
// and the setting keeps its value.
bool ReadInt(TokenStream& tokens, const char* option, int32_t* out)
{
    if (!tokens.Next()) return false;
    const char* text = tokens.Token();
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        g_ErrorConsole.Report("Command line: %s %s is not a whole number from %d to %d; ignored\n", option,
                              Console_EscapeText(text).c_str(), INT32_MIN, INT32_MAX);
        return false;
    }
    *out = int32_t(value);
    return true;
}

// A log file that cannot be opened is said once; the console then writes
// to standard output only.
void OpenLogFile(TConsole& console, const char* option, const std::string& path)
{
    if (console.SetOutputFile(path.c_str())) return;
    const int error = errno;
    g_ErrorConsole.Report("Command line: %s %s: the log file cannot be opened: %s\n", option,
                          Console_EscapeText(path.c_str()).c_str(), std::strerror(error));
}

void ApplyOption(const char* token, TokenStream& tokens)
{
    CommandLineSettings& s = g_CommandLine;
    // The token's buffer takes the option's value when that is read.
    const std::string name = token;
    const char* option = name.c_str();
    auto is = [option](const char* name) { return std::strcmp(option, name) == 0; };

    if (is("-game")) {
        ReadText(tokens, &s.gameFile);
    } else if (is("-exit")) {
        ReadText(tokens, &s.exitFile);
    } else if (is("-debug")) {
        if (s.gameFile.empty()) {
            s.debugMode = true;
            s.debugFlags = 2;
        }
    } else if (is("-trace")) {
        s.trace = true;
    } else if (is("-vmtrace")) {
        s.vmTrace = true;
    } else if (is("-ext")) {
        s.extensionsOff = true;
    } else if (is("-noerrors")) {
        g_ErrorState.showDialog = false;
    } else if (is("-oldexec")) {
        s.newExecution = false;
    } else if (is("-noaudio")) {
        s.noAudio = true;
    } else if (is("-inawindow")) {
        s.inAWindow = true;
    } else if (is("-minidump")) {
        s.crashHandler = true;
        s.fullMiniDump = false;
    } else if (is("-fullminidump")) {
        s.crashHandler = true;
        s.fullMiniDump = true;
    } else if (is("-minidumpdir")) {
        ReadText(tokens, &s.miniDumpDir);
    } else if (is("-outputdebugstring")) {
        s.outputDebugString = true;
    } else if (is("-output")) {
        if (ReadText(tokens, &s.outputFile)) OpenLogFile(g_OutputConsole, option, s.outputFile);
    } else if (is("-debugoutput")) {
        if (ReadText(tokens, &s.debugOutputFile)) OpenLogFile(g_ErrorConsole, option, s.debugOutputFile);
    } else if (is("-record")) {
        if (ReadText(tokens, &s.recordFile)) s.record = true;
    } else if (is("-playback")) {
        if (ReadText(tokens, &s.recordFile)) s.playback = true;
    } else if (is("-headless")) {
        s.headless = true;
        s.crashHandler = true;
        s.fullMiniDump = false;
        g_ErrorState.headless = true;
    } else if (is("-profiledump")) {
        if (ReadText(tokens, &s.profileDumpFile)) ReadInt(tokens, option, &s.profileDumpSeconds);
    } else if (is("-sleepmargin")) {
        if (ReadInt(tokens, option, &s.sleepMargin)) {
            s.sleepMarginSet = true;
            Timing_SetSleepMargin(s.sleepMargin);
        }
    } else if (is("-steam")) {
        s.steam = true;
    } else if (is("-networkdebug")) {
        s.networkDebug = true;
    } else if (is("-audiodebug")) {
        s.debugFlags |= 16;
    } else if (is("-nodirectinput")) {
        s.noDirectInput = true;
    } else if (is("-multivb")) {
        s.vertexBufferMethodSet = true;
        s.vertexBufferMethod = 1;
    } else if (is("-novb")) {
        s.vertexBufferMethodSet = true;
        s.vertexBufferMethod = 2;
    } else if (is("-manualvsync")) {
        s.alternateSyncSet = true;
        s.alternateSync = true;
    } else if (is("-dir")) {
        ReadText(tokens, &s.dir);
    } else if (is("-qxdebugpath")) {
        ReadText(tokens, &s.qxDebugPath);
    }
    // -software, -intel, -vanillaGFX, -compresstextures, -runTest and every
    // unknown token: accepted, no effect.
}

} // namespace

const char* CommandLine_NextToken(const char* position, char (&token)[COMMAND_LINE_TOKEN_SIZE])
{
    const auto* p = reinterpret_cast<const unsigned char*>(position);
    while (*p != 0 && *p <= 32) ++p;
    if (*p == 0) {
        token[0] = '\0';
        return nullptr;
    }
    int32_t length = 0;
    bool grouped = false;
    for (; *p != 0 && (*p > 32 || grouped); ++p) {
        if (*p == '"') {
            grouped = !grouped;
        } else if (length < COMMAND_LINE_TOKEN_SIZE - 1) {
            token[length++] = char(*p);
        }
    }
    token[length] = '\0';
    return reinterpret_cast<const char*>(p);
}

void CommandLine_Parse(const char* text)
{
    CommandLineSettings& s = g_CommandLine;
    s.debugMode = false;
    s.debugFlags = 0;
    s.extensionsOff = false;
    s.record = false;
    s.playback = false;
    s.newExecution = true;
    s.noAudio = false;
    s.inAWindow = false;
    g_CommandLineTokens.clear();

    TokenStream tokens(text ? text : "");
    while (tokens.Next()) ApplyOption(tokens.Token(), tokens);
}

std::string CommandLine_FromArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) text += ' ';
        // One group per argument keeps its white space; a quote inside
        // closes and reopens the group, which drops it and nothing else.
        text += '"';
        for (const char* c = argv[i] ? argv[i] : ""; *c; ++c) {
            if (*c == '"') {
                text += "\"\"";
            } else {
                text += *c;
            }
        }
        text += '"';
    }
    return text;
}

namespace {

void F_parameter_count(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, double(g_CommandLineTokens.size()));
}

void F_parameter_string(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    const bool inside = index >= 0 && size_t(index) < g_CommandLineTokens.size();
    RValue_SetString(result, inside ? g_CommandLineTokens[size_t(index)].c_str() : "");
}

void F_environment_get_variable(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    char* value = Env_GetVariableUTF8(QXGS(args, 0));
    RValue_SetString(result, value ? value : "");
    MemoryManager::Free(value);
}

constexpr BuiltinTableRow kRows[] = {
    {"parameter_count", F_parameter_count, 0},
    {"parameter_string", F_parameter_string, 1},
    {"environment_get_variable", F_environment_get_variable, 1},
};

} // namespace

std::span<const BuiltinTableRow> CommandLine_BuiltinRows()
{
    return kRows;
}
