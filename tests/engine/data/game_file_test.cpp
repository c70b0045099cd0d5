#include "engine/data/game_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "tests/capture_output.h"
#include "tools/datafile/datafile_writer.h"

namespace {

std::vector<std::string> g_Seen;

void RecordTag(ChunkReader& chunk)
{
    g_Seen.emplace_back(chunk.Tag());
}

void FailChunk(ChunkReader& chunk)
{
    chunk.Fail("rejected by its reader");
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Appends a copy of the chunk at chunkOffset (under tag when given) and
// mends the FORM length.
void AppendCopyOfChunk(std::vector<uint8_t>& bytes, size_t chunkOffset, const char* tag)
{
    const size_t length = 8 + GetU32(bytes, chunkOffset + 4);
    std::vector<uint8_t> copy(bytes.begin() + std::ptrdiff_t(chunkOffset),
                              bytes.begin() + std::ptrdiff_t(chunkOffset + length));
    if (tag) std::memcpy(copy.data(), tag, 4);
    bytes.insert(bytes.end(), copy.begin(), copy.end());
    PutU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
}

// The writer puts the header first, so its data starts at 16.
constexpr size_t kHeaderData = 16;

std::vector<uint8_t> SmallGame(DataFileHeader header = {})
{
    DataFileWriter w;
    w.Gen8(header)
        .Optn({})
        .Objt({{.name = "oMain", .events = {{EV_CREATE, 0, 0}}}})
        .Room({{.name = "rmMain", .instances = {{.object = 0}}}})
        .Code(std::vector<std::string>{"dkl_Object_oMain_Create_0"})
        .Vari({})
        .Func({})
        .Strg()
        .Glob({})
        .Dken({});
    return w.Finish();
}

class GameFileTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        Chunk_TestResetRegistrations();
        InitDKLFunctions_TestReset();
        GameData_Free();
        g_Seen.clear();
    }

    // Runs a pass over a copy of bytes with stdout captured; the copy lives
    // until the next pass, as header texts point into it.
    bool Scan(std::vector<uint8_t> bytes, std::string* log)
    {
        m_block = std::move(bytes);
        CapturedOutput capture;
        const bool ok = Game_ScanChunks(m_block.data(), m_block.size());
        *log = capture.Take();
        return ok;
    }
    bool Process(std::vector<uint8_t> bytes, std::string* log)
    {
        m_block = std::move(bytes);
        CapturedOutput capture;
        const bool ok = Game_ProcessChunks(m_block.data(), m_block.size());
        *log = capture.Take();
        return ok;
    }

    std::vector<uint8_t> m_block;
};

TEST_F(GameFileTest, FormLengthOtherThanSizeMinusEightProcessesNoChunk)
{
    const std::vector<uint8_t> good = SmallGame();
    const struct {
        const char* name;
        int32_t lengthDelta;
        int32_t trailingBytes;
    } cases[] = {
        {"length one short", -1, 0},
        {"length one long", 1, 0},
        {"trailing byte after the chunks", 0, 1},
        {"length zero", -static_cast<int32_t>(good.size() - 8), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Seen.clear();
        std::vector<uint8_t> bytes = good;
        bytes.resize(bytes.size() + c.trailingBytes);
        PutU32(bytes, 4, GetU32(good, 4) + c.lengthDelta);
        for (const char* tag : {"GEN8", "STRG"}) Chunk_RegisterHandler(tag, ChunkPass::Scan, RecordTag);
        for (const char* tag : {"GEN8", "OPTN", "ROOM"}) Chunk_RegisterHandler(tag, ChunkPass::Process, RecordTag);

        std::string log;
        EXPECT_FALSE(Scan(bytes, &log));
        EXPECT_EQ(log.find("Get Header Information"), std::string::npos);
        EXPECT_NE(log.find("Bad game file: FORM length"), std::string::npos) << log;
        EXPECT_FALSE(Process(bytes, &log));
        EXPECT_EQ(log.find("Process Chunk"), std::string::npos) << log;
        EXPECT_TRUE(g_Seen.empty());
        EXPECT_FALSE(g_GameHeader.read);
    }
}

TEST_F(GameFileTest, ChunksAreProcessedInFileOrderAndLogged)
{
    const char* order[] = {"GEN8", "OPTN", "OBJT", "ROOM", "CODE", "VARI", "FUNC", "STRG", "GLOB", "DKEN"};
    for (const char* tag : order) Chunk_RegisterHandler(tag, ChunkPass::Process, RecordTag);
    const std::vector<uint8_t> bytes = SmallGame();

    std::string log;
    ASSERT_TRUE(Process(bytes, &log)) << log;
    ASSERT_EQ(g_Seen.size(), std::size(order));
    size_t at = log.find("initialise everything!\n");
    ASSERT_NE(at, std::string::npos);
    size_t chunkStart = 8;
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(g_Seen[i], order[i]);
        char line[64];
        std::snprintf(line, sizeof line, "Process Chunk: %s   %u\n", order[i], GetU32(bytes, chunkStart + 4));
        const size_t next = log.find(line, at);
        EXPECT_NE(next, std::string::npos) << line << " in order in\n" << log;
        at = next;
        chunkStart += 8 + GetU32(bytes, chunkStart + 4);
    }
    EXPECT_TRUE(g_GameHeader.read);
}

TEST_F(GameFileTest, FirstPassReadsOnlyHeaderCodeStringsAndVariables)
{
    for (const char* tag : {"GEN8", "CODE", "STRG", "VARI"}) Chunk_RegisterHandler(tag, ChunkPass::Scan, RecordTag);
    Chunk_RegisterHandler("OBJT", ChunkPass::Process, RecordTag);
    std::string log;
    ASSERT_TRUE(Scan(SmallGame(), &log)) << log;

    EXPECT_EQ(g_Seen, (std::vector<std::string>{"GEN8", "CODE", "VARI", "STRG"}));
    EXPECT_TRUE(GameFile_HasCodeChunk());
    EXPECT_FALSE(g_GameHeader.read);
    EXPECT_EQ(std::string(g_GameHeader.gameName), "game");
    const char* lines[] = {"Get Header Information\n", "InitDKLFunctions\n", "Fini\n", "Code_Load()\n",
                           "VARI_Load()\n", "ID_STRG\n"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t next = log.find(line, at);
        EXPECT_NE(next, std::string::npos) << line << " in order in\n" << log;
        at = next;
    }
    EXPECT_EQ(log.find("Process Chunk"), std::string::npos);
}

TEST_F(GameFileTest, UnknownTagIsLoggedAndFailsThePassButTheWalkGoesOn)
{
    DataFileWriter w;
    w.Gen8({}).Raw("ABCD", {1, 2, 3, 4}).Raw("OPTN", {}).Raw("WXYZ", {}).Room({});
    Chunk_RegisterHandler("ROOM", ChunkPass::Process, RecordTag);
    Chunk_RegisterHandler("OPTN", ChunkPass::Process, RecordTag);

    std::string log;
    EXPECT_FALSE(Process(w.Finish(), &log));
    // "ABCD" read as a little-endian u32.
    EXPECT_NE(log.find("unknown Chunk ABCD:1145258561\n"), std::string::npos) << log;
    // A zero-length chunk, known or not, is logged and skipped.
    EXPECT_NE(log.find("Process Chunk: OPTN   0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Process Chunk: WXYZ   0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("unknown Chunk WXYZ"), std::string::npos) << log;
    EXPECT_EQ(g_Seen, std::vector<std::string>{"ROOM"});
    EXPECT_TRUE(g_GameHeader.read);
}

// A chunk the tag table gives a reader, with none registered (its module is
// not built yet), is reported once per load; NINE keeps its own line and
// the chunks the table leaves unread say nothing.
TEST_F(GameFileTest, KnownTagsWithoutReadersAreReportedOnceAndSkipped)
{
    DataFileWriter w;
    w.Gen8({})
        .Raw("SPRT", {0, 0, 0, 0})
        .Raw("FONT", {0, 0, 0, 0})
        .Raw("NINE", {0, 0, 0, 0})
        .Raw("STAT", {1})
        .Raw("ROOM", {0, 0, 0, 0});
    Chunk_RegisterHandler("ROOM", ChunkPass::Process, RecordTag);
    std::vector<uint8_t> file = w.Finish();
    const auto count = [](const std::string& log, const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    for (int load = 0; load < 2; ++load) {
        std::string log;
        EXPECT_TRUE(Process(file, &log)) << log;
        EXPECT_EQ(log.find("unknown Chunk"), std::string::npos);
        EXPECT_EQ(count(log, "Chunk SPRT has no reader yet, skipped\n"), 1u) << log;
        EXPECT_EQ(count(log, "Chunk FONT has no reader yet, skipped\n"), 1u) << log;
        EXPECT_EQ(count(log, "Nine-slice resource type not handled yet\n"), 1u) << log;
        EXPECT_EQ(count(log, "has no reader yet"), 2u) << log;
    }
}

TEST_F(GameFileTest, StagesRunAroundTheChunkWalk)
{
    static std::vector<std::string> events;
    events.clear();
    Chunk_RegisterStage(ChunkStage::Bind, [] { events.push_back("bind"); });
    Chunk_RegisterStage(ChunkStage::Variables, [] { events.push_back("variables"); });
    Chunk_RegisterStage(ChunkStage::Reset, [] { events.push_back("reset"); });
    Chunk_RegisterHandler("GEN8", ChunkPass::Process, [](ChunkReader&) { events.push_back("GEN8"); });
    std::string log;
    ASSERT_TRUE(Process(SmallGame(), &log));
    EXPECT_EQ(events, (std::vector<std::string>{"reset", "variables", "GEN8", "bind"}));
}

TEST_F(GameFileTest, HeaderVersionsPlaceRoomOrderAndGameSpeed)
{
    const struct {
        uint8_t version;
        int32_t major;
        size_t roomOrderAt; // in the chunk's data
        bool readsSpeed;
    } cases[] = {
        {8, 2, 100, false},  {9, 2, 100, false},  {10, 2, 104, false}, {11, 2, 112, false},
        {12, 2, 120, false}, {13, 2, 124, false}, {13, 1, 124, false}, {14, 1, 128, false},
        {14, 2, 128, true},  {15, 2, 128, true},  {17, 3, 128, true},
    };
    const std::vector<int32_t> order = {2, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " major " << c.major);
        const std::vector<uint8_t> bytes =
            SmallGame({.formatVersion = c.version, .majorVersion = c.major, .roomOrder = order, .gameSpeed = 30.0f});
        // The file itself holds the order where the layout puts it.
        ASSERT_EQ(GetU32(bytes, kHeaderData + c.roomOrderAt), order.size());
        ASSERT_EQ(GetU32(bytes, kHeaderData + c.roomOrderAt + 4), 2u);
        EXPECT_EQ(Header_RoomOrderOffset(c.version), c.roomOrderAt);

        for (bool second : {false, true}) {
            g_GameHeader = GameHeader{};
            std::string log;
            ASSERT_TRUE(second ? Process(bytes, &log) : Scan(bytes, &log)) << log;
            EXPECT_EQ(g_GameHeader.formatVersion, c.version);
            EXPECT_EQ(g_GameHeader.roomOrder, order);
            EXPECT_EQ(g_GameHeader.hasGameSpeed, c.readsSpeed);
            EXPECT_EQ(g_GameHeader.gameSpeed, c.readsSpeed ? 30.0f : 0.0f);
            EXPECT_EQ(g_GameHeader.newBehaviour, c.major >= 2);
            EXPECT_EQ(g_GameHeader.bytecode15, c.version >= 15);
            EXPECT_EQ(g_GameHeader.read, second);
        }
    }
}

TEST_F(GameFileTest, OlderHeadersReadTheFieldsTheirVersionHas)
{
    const DataFileHeader header{.formatVersion = 10, .displayName = "Caption", .functionUseFlags = 4,
                                .applicationId = 77, .debuggerPort = 9};
    std::string log;
    ASSERT_TRUE(Scan(SmallGame(header), &log));
    EXPECT_STREQ(g_GameHeader.displayName, "Caption");
    EXPECT_EQ(g_GameHeader.functionUseFlags, ~0ull); // before version 12: every function
    EXPECT_EQ(g_GameHeader.applicationId, 0u);
    EXPECT_EQ(g_GameHeader.debuggerPort, 0u);

    // Offsets 0 give the configuration name "Default" and no caption.
    ASSERT_TRUE(Scan(SmallGame({.configName = "", .displayName = ""}), &log));
    EXPECT_STREQ(g_GameHeader.configName, "Default");
    EXPECT_EQ(g_GameHeader.displayName, nullptr);
}

TEST_F(GameFileTest, LegacyNumberAndInAWindow)
{
    std::string log;
    const uint32_t flags = HEADER_INFO_FULLSCREEN | HEADER_INFO_SHOW_CURSOR;
    const struct {
        const char* tag;
        bool inAWindow;
        int32_t scanNumber;
        int32_t loadNumber;
        uint32_t flags;
    } cases[] = {
        {"GEN8", false, 800, 800, flags},
        {"GEN7", false, 800, 700, flags},
        {"GENL", true, 800, 700, HEADER_INFO_SHOW_CURSOR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        DataFileHeader header{.infoFlags = flags};
        std::memcpy(header.tag, c.tag, 5);
        Header_SetInAWindow(c.inAWindow);
        ASSERT_TRUE(Scan(SmallGame(header), &log));
        EXPECT_EQ(g_GameHeader.legacyNumber, c.scanNumber);
        EXPECT_EQ(g_GameHeader.infoFlags, c.flags);
        ASSERT_TRUE(Process(SmallGame(header), &log));
        EXPECT_EQ(g_GameHeader.legacyNumber, c.loadNumber);
        EXPECT_EQ(g_GameHeader.infoFlags, c.flags);
    }
    Header_SetInAWindow(false);
}

TEST_F(GameFileTest, BuiltinGroupsRegisterInBindingOrder)
{
    static std::string calls;
    calls.clear();
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, [] { calls += "tessu "; });
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Math, [] { calls += "math1 "; });
    InitDKLFunctions_AddGroup(DKLFunctionGroup::HighScore, [] { calls += "highscore "; });
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Math, [] { calls += "math2 "; });

    testing::internal::CaptureStdout();
    InitDKLFunctions();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, "highscore math1 math2 tessu ");
    EXPECT_EQ(log, "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS.."
                   "Sound..Physics..Gamepad..Buffers..Networking..Shaders..Tessu..Fini\n");
}

// Damaged files: each case breaks a valid file one way; both passes refuse
// it with a message naming what is wrong, and nothing reads past the block
// (the sanitizers would stop the test).
TEST_F(GameFileTest, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = SmallGame();
    const size_t size = good.size();
    const size_t headerLength = GetU32(good, 12);
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string message;
    } cases[] = {
        {"fewer bytes than a FORM header", [](auto& b) { b.resize(6); }, "too few for a FORM header"},
        {"file cut short", [](auto& b) { b.resize(b.size() - 10); }, "FORM length"},
        {"chunk header cut short",
         [](auto& b) {
             b.insert(b.end(), {'S', 'T', 'A', 'T'});
             PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
         },
         "too few for a chunk header"},
        {"chunk length past the end", [&](auto& b) { PutU32(b, 12, static_cast<uint32_t>(size)); },
         "chunk GEN8 at file offset 8: length"},
        {"chunk length 0xFFFFFFFF", [&](auto& b) { PutU32(b, 12, 0xFFFFFFFFu); }, "runs past the end of the file"},
        {"header shorter than its version's fields",
         [&](auto& b) {
             // GEN8 keeps 40 bytes; the rest of its data becomes an empty STAT chunk.
             PutU32(b, 12, 40);
             std::memcpy(b.data() + 16 + 40, "STAT", 4);
             PutU32(b, 16 + 44, static_cast<uint32_t>(headerLength - 48));
         },
         "chunk GEN8: read past the end of the chunk"},
        {"string offset past the end", [&](auto& b) { PutU32(b, kHeaderData + 40, static_cast<uint32_t>(size + 100)); },
         "chunk GEN8: string offset past the end of the file"},
        {"string offset at the end", [&](auto& b) { PutU32(b, kHeaderData + 40, static_cast<uint32_t>(size)); },
         "chunk GEN8: string offset past the end of the file"},
        {"string without its NUL",
         [&](auto& b) {
             b.back() = 'x'; // a text in the file's last byte, without a NUL
             PutU32(b, kHeaderData + 40, static_cast<uint32_t>(size - 1));
         },
         "chunk GEN8: string runs past the end of the file"},
        {"room order count too large", [](auto& b) { PutU32(b, kHeaderData + 128, 0x40000000u); },
         "chunk GEN8: count too large for the chunk"},
        {"room order count one too many",
         [&](auto& b) { PutU32(b, kHeaderData + 128, static_cast<uint32_t>((headerLength - 128) / 4)); },
         "chunk GEN8: count too large for the chunk"},
        {"not FORM", [](auto& b) { std::memcpy(b.data(), "FROM", 4); }, "Bad game file: it does not begin with FORM"},
        {"FORM in the other byte order", [](auto& b) { std::memcpy(b.data(), "MROF", 4); },
         "it does not begin with FORM"},
        {"no header chunk", [](auto& b) { std::memcpy(b.data() + 8, "STAT", 4); }, "Bad game file: no GEN8 header chunk"},
        {"header chunk of length 0",
         [&](auto& b) {
             // GEN8 keeps no data; its data becomes an empty STAT chunk.
             PutU32(b, 12, 0);
             std::memcpy(b.data() + 16, "STAT", 4);
             PutU32(b, 20, static_cast<uint32_t>(headerLength - 8));
         },
         "no GEN8 header chunk"},
        {"header twice", [&](auto& b) { AppendCopyOfChunk(b, 8, nullptr); },
         "repeats the GEN8 chunk at file offset 8"},
        {"GEN7 after GEN8", [&](auto& b) { AppendCopyOfChunk(b, 8, "GEN7"); },
         "chunk GEN7 at file offset " + std::to_string(size) + " repeats the GEN8 chunk at file offset 8"},
        {"OPTN twice", [&](auto& b) { AppendCopyOfChunk(b, 16 + headerLength, nullptr); }, "repeats the OPTN chunk"},
        {"window width 0", [](auto& b) { PutU32(b, kHeaderData + 60, 0); },
         "chunk GEN8: window size is not positive: 0 x 270"},
        {"window height negative", [](auto& b) { PutU32(b, kHeaderData + 64, uint32_t(-270)); },
         "chunk GEN8: window size is not positive: 480 x -270"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        std::string log;
        g_GameHeader = GameHeader{};
        EXPECT_FALSE(Scan(bytes, &log));
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(log.find("InitDKLFunctions"), std::string::npos) << log;
        EXPECT_FALSE(Process(bytes, &log));
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_FALSE(g_GameHeader.read);
        EXPECT_EQ(g_GameHeader.gameName, nullptr);
    }
}

TEST_F(GameFileTest, ReaderFaultStopsTheWalk)
{
    Chunk_RegisterHandler("OPTN", ChunkPass::Process, FailChunk);
    Chunk_RegisterHandler("OPTN", ChunkPass::Process, RecordTag); // not reached: the chunk already failed
    Chunk_RegisterHandler("ROOM", ChunkPass::Process, RecordTag);
    static bool bound;
    bound = false;
    Chunk_RegisterStage(ChunkStage::Bind, [] { bound = true; });
    std::string log;
    EXPECT_FALSE(Process(SmallGame(), &log));
    EXPECT_NE(log.find("Bad game file: chunk OPTN: rejected by its reader at file offset"), std::string::npos) << log;
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_FALSE(bound);
}

// The clock turns the speed into a frame length and the motion code into a
// whole number of steps: only 0 and 0.001 to 1000000 frames per second are
// a frame rate.
TEST_F(GameFileTest, GameSpeedMustBeAFrameRate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float speed;
        bool loads;
    } cases[] = {
        {60.0f, true}, {0.0f, true},   {0.001f, true},   {1000000.0f, true}, {nan, false},
        {inf, false},  {-inf, false},  {-1.0f, false},   {0.0001f, false},   {2000000.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        g_GameHeader = GameHeader{};
        std::string log;
        EXPECT_EQ(Scan(SmallGame({.gameSpeed = c.speed}), &log), c.loads) << log;
        EXPECT_EQ(log.find("chunk GEN8: game speed is not a frame rate") != std::string::npos, !c.loads) << log;
    }
}

// Checks run after the walk, each over its chunk (an empty window when the
// file has none); a failed check refuses the file before the Bind stage.
TEST_F(GameFileTest, ChecksAfterTheWalkRefuseTheFile)
{
    static std::vector<std::string> events;
    events.clear();
    Chunk_RegisterStage(ChunkStage::Bind, [] { events.push_back("bind"); });
    Chunk_RegisterHandler("ROOM", ChunkPass::Process, [](ChunkReader&) { events.push_back("ROOM"); });
    Chunk_RegisterCheck("ROOM", [](ChunkReader& room) {
        events.push_back("check ROOM " + std::to_string(room.Length()));
    });
    Chunk_RegisterCheck("SEQN", [](ChunkReader& none) {
        events.push_back("check SEQN " + std::to_string(none.Length()));
    });
    std::string log;
    const std::vector<uint8_t> game = SmallGame();
    ASSERT_TRUE(Process(game, &log)) << log;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "ROOM");
    EXPECT_EQ(events[1].rfind("check ROOM ", 0), 0u);
    EXPECT_NE(events[1], "check ROOM 0");
    EXPECT_EQ(events[2], "check SEQN 0");
    EXPECT_EQ(events[3], "bind");

    events.clear();
    Chunk_RegisterCheck("GEN8", [](ChunkReader& header) { header.Fail("no room to start:", "rm\x1b[2J"); });
    EXPECT_FALSE(Process(game, &log));
    EXPECT_EQ(std::count(events.begin(), events.end(), "bind"), 0);
    // The data-file text in the report is escaped.
    EXPECT_NE(log.find("Bad game file: chunk GEN8: no room to start: rm\\x1b[2J at file offset 16\n"),
              std::string::npos)
        << log;
}

// Offsets let records share data, so a reader could be made to read the
// same bytes over and over: each chunk may read or scan 8 times the file
// (and 64 KiB) before it is refused.
TEST_F(GameFileTest, ReadsOfAChunkAreBoundedByTheFile)
{
    // A chunk of count offsets, all to one record of recordSize bytes, or to
    // one text of textSize bytes; its reader reads each whole.
    struct Case {
        const char* name;
        uint32_t count;
        uint32_t recordSize;
        bool strings;
        bool loads;
    };
    const Case cases[] = {
        {"each record once", 64, 4096, false, true},
        {"one record, a few times", 8, 4096, false, true},
        {"one record, thousands of times", 4096, 4096, false, false},
        {"one text, thousands of times", 4096, 4096, true, false},
    };
    static bool s_strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        s_strings = c.strings;
        Chunk_RegisterHandler("TAGS", ChunkPass::Process, [](ChunkReader& chunk) {
            const uint32_t count = chunk.ReadU32();
            if (!chunk.CheckCount(count, 4)) return;
            for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
                const uint32_t offset = chunk.ReadU32();
                if (s_strings) {
                    chunk.ReadString(offset);
                    continue;
                }
                ChunkReader record = chunk.At(offset);
                const uint32_t size = record.ReadU32();
                record.Skip(size);
            }
        });
        std::vector<uint8_t> bytes = SmallGame();
        const size_t start = bytes.size() + 8;
        const bool distinct = c.count * size_t(c.recordSize) < 1024 * 1024 && std::string(c.name) == "each record once";
        std::vector<uint8_t> data(4 + 4 * size_t(c.count));
        PutU32(data, 0, c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            // A text starts after its record's size word.
            const size_t record = start + data.size() + (distinct ? i * size_t(c.recordSize + 4) : 0) +
                                  (c.strings ? 4 : 0);
            PutU32(data, 4 + 4 * size_t(i), static_cast<uint32_t>(record));
        }
        for (uint32_t i = 0; i < (distinct ? c.count : 1); ++i) {
            const size_t at = data.size();
            data.resize(at + 4 + c.recordSize, 'a');
            PutU32(data, at, c.recordSize);
            data.back() = 0;
        }
        bytes.insert(bytes.end(), {'T', 'A', 'G', 'S'});
        const size_t lengthAt = bytes.size();
        bytes.resize(bytes.size() + 4);
        PutU32(bytes, lengthAt, static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        PutU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));

        std::string log;
        EXPECT_EQ(Process(bytes, &log), c.loads) << log;
        EXPECT_EQ(log.find("chunk TAGS: the chunk reads its data over and over") != std::string::npos, !c.loads)
            << log;
    }
}

TEST(ChunkReaderTest, ReadsStopAtTheWindowAndFaultsAreSticky)
{
    std::vector<uint8_t> file = {1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0, 9};
    ChunkFault fault;
    ChunkReader r(file.data(), file.size(), 0, 8, "TEST", &fault);
    EXPECT_EQ(r.ReadU32(), 1u);
    EXPECT_STREQ(r.ReadString(8), "hi");
    EXPECT_EQ(r.ReadString(0), nullptr);
    EXPECT_TRUE(r.CheckCount(1, 4));
    EXPECT_FALSE(fault.what);
    ChunkReader record = r.At(4);
    EXPECT_EQ(record.ReadU32(), 2u);
    EXPECT_EQ(r.ReadU32(), 2u);
    EXPECT_EQ(r.ReadU8(), 0u); // past the 8-byte window
    EXPECT_STREQ(fault.what, "read past the end of the chunk");
    EXPECT_EQ(fault.fileOffset, 8u);
    // After the first fault every reader of the chunk reads zeros.
    r.Seek(0);
    EXPECT_EQ(r.ReadU32(), 0u);
    EXPECT_EQ(record.At(0).ReadU32(), 0u);
    EXPECT_STREQ(r.ReadString(8), "");
    EXPECT_STREQ(fault.what, "read past the end of the chunk");

    ChunkFault patched;
    ChunkReader w(file.data(), file.size(), 0, 4, "TEST", &patched);
    w.WriteU32(7);
    EXPECT_EQ(file[0], 7);
    ChunkFault outside;
    ChunkReader bad(file.data(), file.size(), 10, 4, "TEST", &outside);
    EXPECT_STREQ(outside.what, "window past the end of the file");
    EXPECT_EQ(bad.Remaining(), 0u);
}

class GameFileReadTest : public GameFileTest {
protected:
    void SetUp() override
    {
        GameFileTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() / ("game_file_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        GameFileTest::TearDown();
    }
    std::filesystem::path m_dir;
};

TEST_F(GameFileReadTest, ReadsTheFileWholeAndItsDebugData)
{
    const std::string path = (m_dir / "data.win").string();
    ASSERT_TRUE(DataFileWriter().Gen8({}).Room({}).WriteFile(path));

    // Debug data: SCPT holds a marker at file offset 20; DBGI maps code
    // index i to second-table entry first[i].
    const uint32_t marker = 20;
    std::vector<uint8_t> dbgi;
    auto u32 = [&dbgi](uint32_t v) {
        dbgi.insert(dbgi.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    u32(4);
    for (uint32_t j : {1u, 0u, 5u, 2u}) u32(j);
    u32(3);
    for (uint32_t k : {0u, marker, 0x7FFFFFFFu}) u32(k);
    ASSERT_TRUE(DataFileWriter().Raw("SCPT", {0, 0, 0, 0, 'M', 'A', 'R', 'K'}).Raw("DBGI", dbgi).WriteFile(
        (m_dir / "data.qxdebug").string()));

    testing::internal::CaptureStdout();
    ASSERT_TRUE(GameFile_Read(path.c_str()));
    const std::string log = testing::internal::GetCapturedStdout();
    char loaded[512];
    std::snprintf(loaded, sizeof loaded, "Reading File %s\nLoaded File %s(%d)\nIFF wad found\n", path.c_str(),
                  path.c_str(), static_cast<int>(std::filesystem::file_size(path)));
    EXPECT_NE(log.find(loaded), std::string::npos) << log;
    EXPECT_NE(log.find("Process Chunk: DBGI   36\n"), std::string::npos) << log;
    EXPECT_EQ(GameFile_Size(), std::filesystem::file_size(path));
    EXPECT_EQ(std::memcmp(GameFile_Data(), "FORM", 4), 0);

    const struct {
        int32_t index;
        bool found;
    } cases[] = {{-1, false}, {0, true}, {1, false} /* offset 0 */, {2, false} /* past the table */,
                 {3, false} /* past the file */, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const uint8_t* entry = DebugData_GetCodeEntry(c.index);
        ASSERT_EQ(entry != nullptr, c.found);
        if (entry) {
            EXPECT_EQ(std::memcmp(entry, "MARK", 4), 0);
        }
    }
    EXPECT_EQ(DebugData_GetLists().scriptsSize, 4u);

    std::string scanLog;
    EXPECT_TRUE(Scan(std::vector<uint8_t>(GameFile_Data(), GameFile_Data() + GameFile_Size()), &scanLog));
    GameData_Free();
    EXPECT_EQ(GameFile_Size(), 0u);
    EXPECT_EQ(DebugData_GetCodeEntry(0), nullptr);
}

TEST_F(GameFileReadTest, DamagedDebugDataIsIgnored)
{
    const std::string path = (m_dir / "game.win").string();
    ASSERT_TRUE(DataFileWriter().Gen8({}).WriteFile(path));
    ASSERT_TRUE(DataFileWriter().Raw("DBGI", {0xFF, 0xFF, 0xFF, 0x0F}).WriteFile((m_dir / "game.qxdebug").string()));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(GameFile_Read(path.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DebugData_GetCodeEntry(0), nullptr);
}

TEST_F(GameFileReadTest, MissingOrUnreadableFileFails)
{
    std::filesystem::create_directories(m_dir / "folder.win");
    std::ofstream(m_dir / "empty.win").close();
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"missing.win", "No such file or directory"},
        {"folder.win", "a directory, not a file"},
        {"empty.win", "0 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (m_dir / c.name).string();
        CapturedOutput capture;
        std::string why;
        EXPECT_FALSE(GameFile_Read(path.c_str(), &why));
        const std::string log = capture.Take();
        EXPECT_NE(log.find("FAILED to load File " + path + "\n"), std::string::npos) << log;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(GameFile_Size(), 0u);
    }
}

// The first 8 bytes decide: a file that does not begin with FORM, or whose
// FORM length is not its size less 8, is refused before it is read (a file
// of gigabytes is not read whole first).
TEST_F(GameFileReadTest, FileThatIsNoGameIsRefusedBeforeItIsRead)
{
    const std::vector<uint8_t> game = SmallGame();
    const struct {
        const char* name;
        std::function<void(const std::string&)> write;
        std::string reason;
    } cases[] = {
        {"not FORM",
         [&](const std::string& path) {
             std::vector<uint8_t> bytes = game;
             std::memcpy(bytes.data(), "RIFF", 4);
             std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
         },
         "it does not begin with FORM"},
        {"seven bytes", [](const std::string& path) { std::ofstream(path, std::ios::binary).write("FORM\1\0\0", 7); },
         "7 bytes are too few for a FORM header"},
        {"1 GiB behind a small FORM length",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(game.data()), 64);
             std::filesystem::resize_file(path, 1ull << 30);
         },
         "FORM length " + std::to_string(game.size() - 8) + " + 8 is not the file size 1073741824"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (m_dir / "game.win").string();
        c.write(path);
        CapturedOutput capture;
        std::string why;
        EXPECT_FALSE(GameFile_Read(path.c_str(), &why));
        const std::string log = capture.Take();
        EXPECT_TRUE(why.empty()) << "refused, not unreadable: " << why;
        EXPECT_NE(log.find("Bad game file: " + path + ": " + c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("Loaded File"), std::string::npos) << log;
        EXPECT_EQ(GameFile_Size(), 0u);
        std::filesystem::remove(path);
    }
}

} // namespace
