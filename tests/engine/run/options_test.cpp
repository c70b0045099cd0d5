#include "engine/run/game_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/core/timing.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/options.h"
#include "engine/data/chunk_reader.h"
#include "engine/run/command_line.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/ini_file.h"
#include "engine/run/start.h"
#include "engine/scene/draw_pipeline.h"
#include "tools/datafile/datafile_writer.h"

namespace {

// An OPTN chunk built by hand, with its strings placed after the fields;
// string offsets are offsets into this buffer (the reader's "file").
class OptnBytes {
public:
    void I32(int32_t v) { Put(&v, 4); }
    void U32(uint32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    // A pair; a null value is written as offset 0.
    void Pair(const char* name, const char* value) { m_pairs.push_back({name, value ? std::optional<std::string>(value) : std::nullopt}); }

    std::vector<uint8_t> Finish() const
    {
        std::vector<uint8_t> out = m_bytes;
        const size_t pairsAt = out.size();
        out.resize(pairsAt + 8 * m_pairs.size());
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            const uint32_t name = Append(&out, m_pairs[i].first);
            const uint32_t value = m_pairs[i].second ? Append(&out, *m_pairs[i].second) : 0;
            std::memcpy(out.data() + pairsAt + 8 * i, &name, 4);
            std::memcpy(out.data() + pairsAt + 8 * i + 4, &value, 4);
        }
        return out;
    }

private:
    void Put(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    static uint32_t Append(std::vector<uint8_t>* out, const std::string& text)
    {
        const uint32_t at = static_cast<uint32_t>(out->size());
        out->insert(out->end(), text.begin(), text.end());
        out->push_back(0);
        return at;
    }

    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_pairs;
};

// The current layout with every field given; pairs are added by the caller.
OptnBytes CurrentLayout(uint64_t flags, int32_t version = 2)
{
    OptnBytes b;
    b.I32(-1);
    b.I32(version);
    b.U64(flags);
    b.I32(50);         // scale
    b.U32(0x112233);   // window colour
    b.I32(2);          // colour depth code
    b.I32(3);          // resolution code
    b.I32(4);          // frequency code
    b.I32(1);          // vsync
    b.I32(2);          // priority
    b.U64(0);          // not read
    b.U32(0x40);       // load-bar image offset
    b.U32(7);          // load-bar alpha flag
    return b;
}

bool Load(const std::vector<uint8_t>& bytes, ChunkFault* fault = nullptr)
{
    ChunkFault local;
    std::vector<uint8_t> copy = bytes;
    ChunkReader chunk(copy.data(), copy.size(), 0, copy.size(), "OPTN", fault ? fault : &local);
    return Option_LoadChunk(chunk);
}

bool LoadWithCount(OptnBytes b, uint32_t count)
{
    b.U32(count);
    return Load(b.Finish());
}

class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_margin = Timing_GetSleepMargin();
        m_dialog = g_ErrorState.showDialog;
        Reset();
    }
    void TearDown() override
    {
        Reset();
        g_CommandLineTokens.clear();
        Timing_SetSleepMargin(m_margin);
        g_ErrorState.showDialog = m_dialog;
    }

    // A fresh process: no command line, default options, margin 10, no
    // registrations, no data file.
    static void Reset()
    {
        Chunk_TestResetRegistrations();
        GameData_Free();
        g_GameHeader.formatVersion = 15;
        g_CommandLine = CommandLineSettings{};
        Option_SetDefaults();
        g_OptionChunkValues = OptionChunkValues{};
        Timing_SetSleepMargin(10);
        g_ErrorState.showDialog = true;
    }

    // The second chunk pass over a written file, with the option readers
    // registered as start-up registers them.
    bool Process(const DataFileOptions& options)
    {
        m_block = DataFileWriter().Gen8({}).Optn(options).Strg().Finish();
        Options_RegisterChunkHandlers();
        testing::internal::CaptureStdout();
        const bool ok = Game_ProcessChunks(m_block.data(), m_block.size());
        testing::internal::GetCapturedStdout();
        return ok;
    }

    std::vector<uint8_t> m_block;

private:
    int m_margin = 10;
    bool m_dialog = true;
};

IniFile IniText(const char* text)
{
    IniFile ini;
    ini.OpenFromString(text);
    return ini;
}

} // namespace

TEST_F(OptionsTest, OptionsIniKeysAndTheCommandLineKeysThatWin)
{
    struct Case {
        const char* name;
        const char* commandLine;
        const char* ini;
        int margin;
        int32_t vertexBufferMethod;
        bool alternateSync;
    };
    const Case cases[] = {
        {"SleepMargin", "game", "[Windows]\nSleepMargin=3\n", 3, 0, false},
        {"negative SleepMargin is 0", "game", "[Windows]\nSleepMargin=-5\n", 0, 0, false},
        {"-sleepmargin wins", "game -sleepmargin 4", "[Windows]\nSleepMargin=7\n", 4, 0, false},
        {"missing key keeps the margin", "game", "[Windows]\nOther=1\n", 10, 0, false},
        {"key in DEFAULT is not read", "game", "[DEFAULT]\nSleepMargin=3\n", 10, 0, false},
        {"VertexBufferMethod", "game", "[Windows]\nVertexBufferMethod=2\n", 10, 2, false},
        {"VertexBufferMethod out of range", "game", "[Windows]\nVertexBufferMethod=3\n", 10, 0, false},
        {"-multivb wins", "game -multivb", "[Windows]\nVertexBufferMethod=2\n", 10, 1, false},
        {"AlternateSyncMethod", "game", "[Windows]\nAlternateSyncMethod=5\n", 10, 0, true},
        {"-manualvsync wins", "game -manualvsync", "[Windows]\nAlternateSyncMethod=0\n", 10, 0, true},
    };
    for (const Case& c : cases) {
        Reset();
        CommandLine_Parse(c.commandLine);
        Options_ReadIni(IniText(c.ini));
        EXPECT_EQ(Timing_GetSleepMargin(), c.margin) << c.name;
        EXPECT_EQ(g_CommandLine.vertexBufferMethod, c.vertexBufferMethod) << c.name;
        EXPECT_EQ(g_CommandLine.alternateSync, c.alternateSync) << c.name;
    }
}

TEST_F(OptionsTest, OptionsIniDefaultSection)
{
    Options_ReadIni(IniText("[DEFAULT]\nOrientLandscape=False\nOrientLandscapeFlipped=True\n"
                            "OrientPortrait=0\nOrientPortraitFlipped=5\nDebug=1\nTrace=2\n"));
    const int32_t expected[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_OptionChunkValues.orientations[i], expected[i]) << i;
    }
    EXPECT_TRUE(g_CommandLine.debugMode);
    EXPECT_EQ(g_CommandLine.debugFlags, 2);
    EXPECT_TRUE(g_CommandLine.trace);

    Options_ReadIni(IniText("[DEFAULT]\nDebug=0\nTrace=0\n"));
    EXPECT_FALSE(g_CommandLine.debugMode);
    EXPECT_FALSE(g_CommandLine.trace);
}

TEST_F(OptionsTest, CurrentLayoutFlagBitsSetTheirOptions)
{
    struct Bit {
        int bit;
        const char* name;
        bool (*read)();
    };
    const Bit bits[] = {
        {0, "full screen", [] { return g_GameOptions.fullScreen; }},
        {1, "interpolate", [] { return g_GameOptions.interpolate; }},
        {2, "new audio", [] { return g_OptionChunkValues.newAudio; }},
        {3, "no border", [] { return g_GameOptions.noBorder; }},
        {4, "show cursor", [] { return g_GameOptions.showCursor; }},
        {5, "sizeable", [] { return g_GameOptions.sizeable; }},
        {6, "stay on top", [] { return g_GameOptions.stayOnTop; }},
        {7, "change display mode", [] { return g_GameOptions.changeDisplayMode; }},
        {8, "no buttons", [] { return g_GameOptions.noButtons; }},
        {9, "screen key", [] { return g_GameOptions.screenKey; }},
        {10, "help key", [] { return g_GameOptions.helpKey; }},
        {11, "quit key", [] { return g_GameOptions.quitKey; }},
        {12, "save key", [] { return g_GameOptions.saveKey; }},
        {13, "screenshot key", [] { return g_GameOptions.screenshotKey; }},
        {14, "close button", [] { return g_GameOptions.closeButton; }},
        {15, "freeze on lost focus", [] { return g_GameOptions.freezeOnLostFocus; }},
        {16, "show progress", [] { return g_GameOptions.showProgress; }},
        {17, "load-bar transparent", [] { return g_GameOptions.loadBarTransparent; }},
        {18, "scale progress", [] { return g_GameOptions.scaleProgress; }},
        {20, "write errors", [] { return g_GameOptions.writeErrors; }},
        {21, "abort on errors", [] { return g_GameOptions.abortOnErrors; }},
        {22, "variable errors", [] { return g_GameOptions.variableErrors; }},
        {23, "creation event order", [] { return g_GameOptions.creationEventOrder; }},
        {24, "front touch", [] { return g_GameOptions.frontTouch; }},
        {25, "rear touch", [] { return g_GameOptions.rearTouch; }},
        {28, "no sandbox", [] { return g_GameOptions.noSandbox; }},
    };
    for (const Bit& b : bits) {
        ASSERT_TRUE(LoadWithCount(CurrentLayout(uint64_t{1} << b.bit), 0)) << b.name;
        EXPECT_TRUE(b.read()) << b.name;
        ASSERT_TRUE(LoadWithCount(CurrentLayout(~(uint64_t{1} << b.bit)), 0)) << b.name;
        EXPECT_FALSE(b.read()) << b.name << " (set by another bit)";
    }

    // Bit 28 lifts the file sandbox: a path outside it maps to itself.
    std::string mapped;
    ASSERT_TRUE(LoadWithCount(CurrentLayout(uint64_t{1} << 28), 0));
    LoadSave_MapSavePath("/etc/options_test", &mapped);
    EXPECT_EQ(mapped, "/etc/options_test");
    Options_ResetForPass();
    testing::internal::CaptureStdout();
    LoadSave_MapSavePath("/etc/options_test", &mapped);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mapped, "") << "the next game's defaults bring the sandbox back";

    ASSERT_TRUE(LoadWithCount(CurrentLayout(0), 0));
    EXPECT_EQ(g_GameOptions.scale, 50);
    EXPECT_EQ(g_GameOptions.windowColour, 0x112233u);
    EXPECT_EQ(g_GameOptions.colourDepthCode, 2);
    EXPECT_EQ(g_GameOptions.resolutionCode, 3);
    EXPECT_EQ(g_GameOptions.frequencyCode, 4);
    EXPECT_EQ(g_GameOptions.vsync, 1);
    EXPECT_EQ(g_GameOptions.priority, 2);
    EXPECT_EQ(g_GameOptions.loadBarImageOffset, 0x40u);
    EXPECT_EQ(g_GameOptions.loadBarAlpha, 1);
}

TEST_F(OptionsTest, InAWindowAndOldHeadersKeepTheirSwitchesOff)
{
    g_CommandLine.inAWindow = true;
    ASSERT_TRUE(LoadWithCount(CurrentLayout(~uint64_t{0}), 0));
    EXPECT_FALSE(g_GameOptions.fullScreen);

    g_CommandLine.inAWindow = false;
    g_GameHeader.formatVersion = 4;
    Option_SetDefaults();
    ASSERT_TRUE(LoadWithCount(CurrentLayout(~uint64_t{0}), 0));
    EXPECT_TRUE(g_GameOptions.fullScreen);
    EXPECT_FALSE(g_GameOptions.creationEventOrder);
}

TEST_F(OptionsTest, LayoutVersionOtherThanTwoKeepsTheDefaults)
{
    const uint32_t windowColour = Draw_GetWindowColour();
    Draw_SetWindowColour(0x123456);
    for (int32_t version : {0, 1, 3, -2}) {
        OptnBytes b = CurrentLayout(~uint64_t{0}, version);
        b.U32(1);
        b.Pair("@@SleepMargin", "3");
        EXPECT_FALSE(Load(b.Finish())) << version;
        EXPECT_EQ(g_GameOptions.scale, 100) << version;
        EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu) << version;
        EXPECT_FALSE(g_GameOptions.fullScreen) << version;
        EXPECT_EQ(Timing_GetSleepMargin(), 10) << version;
    }
    EXPECT_EQ(Draw_GetWindowColour(), 0xFF123456u) << "a refused chunk hands no window colour over";
    Draw_SetWindowColour(windowColour);

    // Through the pass: refused, yet the file is not.
    std::vector<uint8_t> bytes = DataFileWriter().Gen8({}).Optn({.scale = 50}).Strg().Finish();
    const uint8_t tag[4] = {'O', 'P', 'T', 'N'};
    size_t at = 0;
    while (at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) != 0) ++at;
    ASSERT_LT(at + 16, bytes.size());
    const int32_t three = 3;
    std::memcpy(bytes.data() + at + 8 + 4, &three, 4); // after the tag and length: marker, version
    Options_RegisterChunkHandlers();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Game_ProcessChunks(bytes.data(), bytes.size()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_GameOptions.scale, 100);
}

TEST_F(OptionsTest, DrawColourInHexOctalAndDecimalIsTheSameColour)
{
    const uint32_t drawColour = g_DrawState.colour;
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"0xFF8040", 0xFF8040}, {"16744512", 0xFF8040}, {"0XFF8040", 0xFF8040},
        {"077", 63}, {"63", 63}, {"0x3F", 63}, {"0", 0},
    };
    for (const auto& c : cases) {
        DrawState_SetColour(1);
        OptnBytes b = CurrentLayout(0);
        b.U32(2);
        b.Pair("@@DrawColour", c.text);
        b.Pair("Keep", "me");
        ASSERT_TRUE(Load(b.Finish())) << c.text;
        EXPECT_EQ(g_OptionChunkValues.drawColour, c.expected) << c.text;
        EXPECT_EQ(DrawState_GetColour(), c.expected) << c.text << ": the draw state takes the colour";
        // The "@@" pairs are not option constants.
        EXPECT_EQ(g_GameOptions.constantNames, std::vector<std::string>{"Keep"}) << c.text;
        Option_SetDefaults();
    }
    g_DrawState.colour = drawColour;
}

TEST_F(OptionsTest, OptionConstantsKeepOrderAndSetTheVersion)
{
    OptnBytes b = CurrentLayout(0);
    b.U32(5);
    b.Pair("VersionMajor", "3");
    b.Pair("@@SleepMargin", "-5");
    b.Pair("VersionMinor", " 14");
    b.Pair("NoValue", nullptr);
    b.Pair("Name", "Value");
    ASSERT_TRUE(Load(b.Finish()));
    EXPECT_EQ(g_GameOptions.constantNames, (std::vector<std::string>{"VersionMajor", "VersionMinor", "NoValue", "Name"}));
    EXPECT_EQ(g_GameOptions.constantValues, (std::vector<std::string>{"3", " 14", "", "Value"}));
    EXPECT_EQ(g_OptionChunkValues.versionMajor, 3);
    EXPECT_EQ(g_OptionChunkValues.versionMinor, 14);
    EXPECT_EQ(Timing_GetSleepMargin(), 0);

    // No constants: lists empty, sleep margin unchanged.
    Option_SetDefaults();
    Timing_SetSleepMargin(6);
    ASSERT_TRUE(LoadWithCount(CurrentLayout(0), 0));
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
    EXPECT_EQ(Timing_GetSleepMargin(), 6);
}

TEST_F(OptionsTest, BadChunksFaultAndChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortLayout = CurrentLayout(~uint64_t{0}).Finish();
    shortLayout.resize(40);
    OptnBytes hugeCount = CurrentLayout(~uint64_t{0});
    hugeCount.U32(0x10000000);
    OptnBytes badString = CurrentLayout(~uint64_t{0});
    badString.U32(1);
    badString.U32(0xFFFFFF); // name offset past the end
    badString.U32(0);
    std::vector<uint8_t> shortOlder(100, 1);
    const Case cases[] = {
        {"cut in the fields", shortLayout},
        {"count larger than the chunk", hugeCount.Finish()},
        {"string offset past the end", badString.Finish()},
        {"older layout cut short", shortOlder},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ChunkFault fault;
        EXPECT_FALSE(Load(c.bytes, &fault)) << c.name;
        EXPECT_NE(fault.what, nullptr) << c.name;
        EXPECT_EQ(g_GameOptions.scale, 100) << c.name;
        EXPECT_FALSE(g_GameOptions.fullScreen) << c.name;
        EXPECT_TRUE(g_GameOptions.constantNames.empty()) << c.name;
    }
}

TEST_F(OptionsTest, OlderLayoutReadsItsRowOfFields)
{
    std::vector<int32_t> row(36, 0); // offsets 0..140, the count at 140
    auto at = [&row](int offset) -> int32_t& { return row[offset / 4]; };
    at(0) = 1;            // full screen
    at(16) = 1;           // show cursor
    at(20) = 75;          // scale
    at(32) = 0xABCDEF;    // window colour
    at(56) = 2;           // vsync
    at(84) = 1;           // priority
    at(88) = 1;           // freeze on lost focus
    at(104) = 0x80;       // load-bar image
    at(112) = 9;          // load-bar alpha flag
    at(128) = 1;          // abort on errors
    at(136) = 1;          // creation event order
    std::vector<uint8_t> bytes(row.size() * 4);
    std::memcpy(bytes.data(), row.data(), bytes.size());
    g_GameOptions.frontTouch = g_GameOptions.rearTouch = true;

    ASSERT_TRUE(Load(bytes));
    EXPECT_TRUE(g_GameOptions.fullScreen);
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_FALSE(g_GameOptions.screenKey);
    EXPECT_EQ(g_GameOptions.scale, 75);
    EXPECT_EQ(g_GameOptions.windowColour, 0xABCDEFu);
    EXPECT_EQ(g_GameOptions.vsync, 2);
    EXPECT_EQ(g_GameOptions.priority, 1);
    EXPECT_TRUE(g_GameOptions.freezeOnLostFocus);
    EXPECT_FALSE(g_GameOptions.frontTouch);
    EXPECT_FALSE(g_GameOptions.rearTouch);
    EXPECT_EQ(g_GameOptions.loadBarImageOffset, 0x80u);
    EXPECT_EQ(g_GameOptions.loadBarAlpha, 1);
    EXPECT_TRUE(g_GameOptions.abortOnErrors);
    EXPECT_TRUE(g_GameOptions.creationEventOrder);
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
}

// Command line -> "options.ini" -> defaults -> OPTN, as start-up runs them.
TEST_F(OptionsTest, ConfigurationSourcesApplyInTheirOrder)
{
    struct Case {
        const char* name;
        const char* commandLine;
        const char* ini;
        std::vector<std::pair<std::string, std::string>> constants;
        int marginAfterIni;
        int marginAfterOptn;
    };
    const Case cases[] = {
        {"ini after command line", "game", "[Windows]\nSleepMargin=7\n", {}, 7, 7},
        {"command line beats ini", "game -sleepmargin 4", "[Windows]\nSleepMargin=7\n", {}, 4, 4},
        {"OPTN beats both", "game -sleepmargin 4", "[Windows]\nSleepMargin=7\n", {{"@@SleepMargin", "2"}}, 4, 2},
        {"OPTN beats ini", "game", "[Windows]\nSleepMargin=7\n", {{"@@SleepMargin", "3"}}, 7, 3},
    };
    for (const Case& c : cases) {
        Reset();
        CommandLine_Parse((std::string(c.commandLine) + " -noerrors").c_str());
        EXPECT_FALSE(g_ErrorState.showDialog) << c.name;
        Options_ReadIni(IniText(c.ini));
        EXPECT_EQ(Timing_GetSleepMargin(), c.marginAfterIni) << c.name;
        ASSERT_TRUE(Process({.scale = 50, .constants = c.constants})) << c.name;
        EXPECT_EQ(Timing_GetSleepMargin(), c.marginAfterOptn) << c.name;
        // The defaults of the pass reset the error dialog: -noerrors does not last.
        EXPECT_TRUE(g_ErrorState.showDialog) << c.name;
        EXPECT_EQ(g_GameOptions.scale, 50) << c.name;
    }
}

// Start-up reads "options.ini" beside the data file before the chunk passes;
// the data file's "@@SleepMargin" then wins.
TEST_F(OptionsTest, StartUpReadsOptionsIniBesideTheDataFile)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("options_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string game = (folder / "data.win").string();
    {
        std::ofstream ini(folder / "options.ini");
        ini << "[Windows]\nSleepMargin=7\n[DEFAULT]\nTrace=1\n";
    }
    // The game's start-up code notes the margin once the chunks are read.
    static int marginAtStartupCode = -1;
    static const CompiledFunctionEntry rows[] = {{"dkl_Options_NoteMargin",
                                                 [](QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
                                                     marginAtStartupCode = Timing_GetSleepMargin();
                                                     return result;
                                                 },
                                                 nullptr}};
    CompiledCodeInfo info;
    info.functionCount = 1;
    info.table = rows;
    const CompiledCodeInfo* savedInfo = CompiledCode_GetInfo();
    CompiledCode_SetInfo(&info);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> constants;
        int margin;
    };
    const Case cases[] = {
        {"options.ini", {}, 7},
        {"OPTN beats options.ini", {{"@@SleepMargin", "2"}}, 2},
    };
    for (const Case& c : cases) {
        Reset();
        marginAtStartupCode = -1;
        ASSERT_TRUE(DataFileWriter()
                        .Gen8({})
                        .Optn({.constants = c.constants})
                        .Room({{.name = "rmOptions"}})
                        .Code(std::vector<std::string>{"dkl_Options_NoteMargin"})
                        .Vari({.globalCount = 1, .instanceCount = 1})
                        .Func({})
                        .Strg()
                        .Glob({0})
                        .Dken({})
                        .WriteFile(game))
            << c.name;
        std::string args[] = {"game", "-headless", "-game", game};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data()};
        testing::internal::CaptureStdout();
        const int rc = Start_Run(4, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0) << c.name << "\n" << out;
        EXPECT_NE(out.find("INIFile " + (folder / "options.ini").string() + " Exists, loading....\n"), std::string::npos)
            << c.name;
        EXPECT_EQ(marginAtStartupCode, c.margin) << c.name;
        EXPECT_TRUE(g_CommandLine.trace) << c.name;
    }
    CompiledCode_SetInfo(savedInfo);
    std::filesystem::remove_all(folder);
}
