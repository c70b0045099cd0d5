#include "tools/datafile/datafile_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"

namespace {

DKL_FUNCTION(RowA) { return result; }
DKL_FUNCTION(RowB) { return result; }

// The one list: code entry n of the file is row n here.
const CompiledFunctionEntry kRows[] = {
    {"dkl_GlobalScript_init", &RowA, nullptr},
    {"dkl_Script_fire", &RowB, nullptr},
    {"dkl_Object_oShip_Create_0", &RowA, nullptr},
    {"dkl_Object_oShip_Step_2", &RowB, nullptr},
    {"dkl_Room_rmStart_Create", &RowA, nullptr},
};

// A reader over the data of the first chunk tagged tag (a failed reader when none).
ChunkReader FindChunk(std::vector<uint8_t>& file, const char* tag, ChunkFault* fault)
{
    size_t pos = 8;
    while (pos + 8 <= file.size()) {
        uint32_t length;
        std::memcpy(&length, file.data() + pos + 4, 4);
        if (std::memcmp(file.data() + pos, tag, 4) == 0) {
            return ChunkReader(file.data(), file.size(), pos + 8, length, tag, fault);
        }
        pos += 8 + length;
    }
    ChunkReader missing(file.data(), file.size(), 0, 0, tag, fault);
    missing.Fail("no such chunk");
    return missing;
}

class DataFileWriterTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        Chunk_TestResetRegistrations();
        InitDKLFunctions_TestReset();
        GameData_Free();
    }
};

TEST_F(DataFileWriterTest, HeaderReadsBackAsWritten)
{
    DataFileHeader header{.noDebug = true,
                          .configName = "Release",
                          .lastTileId = 10000042,
                          .gameId = 0xC0FFEE,
                          .guid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                          .gameName = "shooter",
                          .majorVersion = 2,
                          .windowWidth = 960,
                          .windowHeight = 540,
                          .infoFlags = HEADER_INFO_VSYNC | HEADER_INFO_SCRIPT_OBJECTS,
                          .displayName = "Shooter",
                          .functionUseFlags = HEADER_USES_XINPUT,
                          .applicationId = 4242,
                          .debuggerPort = 6510,
                          .gameSpeed = 60.0f};
    DataFileRoom withInstances{.name = "rmA",
                               .instances = {{.object = 0}, {.object = 0, .id = 100010}, {.object = 0}}};
    DataFileWriter w;
    w.Gen8(header).Room({withInstances, {.emptySlot = true}, {.name = "rmB"}});
    const std::vector<uint8_t> bytes = w.Finish();
    EXPECT_EQ(w.Finish(), bytes); // finishing again gives the same file

    testing::internal::CaptureStdout();
    ASSERT_TRUE(GameFile_ReadMemory(bytes.data(), bytes.size(), "memory"));
    ASSERT_TRUE(Game_ScanChunks(GameFile_Data(), GameFile_Size()));
    ASSERT_TRUE(LoadGameData());
    testing::internal::GetCapturedStdout();

    const GameHeader& h = g_GameHeader;
    EXPECT_TRUE(h.read);
    EXPECT_TRUE(h.noDebug);
    EXPECT_EQ(h.formatVersion, 15);
    EXPECT_STREQ(h.configName, "Release");
    EXPECT_EQ(h.lastInstanceId, 100011); // the highest id the rooms use
    EXPECT_EQ(h.lastTileId, 10000042);
    EXPECT_EQ(h.gameId, 0xC0FFEEu);
    EXPECT_EQ(std::memcmp(h.guid, header.guid.data(), 16), 0);
    EXPECT_STREQ(h.gameName, "shooter");
    EXPECT_EQ(h.majorVersion, 2);
    EXPECT_EQ(h.windowWidth, 960);
    EXPECT_EQ(h.windowHeight, 540);
    EXPECT_EQ(h.infoFlags, HEADER_INFO_VSYNC | HEADER_INFO_SCRIPT_OBJECTS);
    EXPECT_STREQ(h.displayName, "Shooter");
    EXPECT_EQ(h.functionUseFlags, HEADER_USES_XINPUT);
    EXPECT_EQ(h.applicationId, 4242u);
    EXPECT_EQ(h.debuggerPort, 6510u);
    EXPECT_EQ(h.roomOrder, (std::vector<int32_t>{0, 2})); // the rooms written, empty slots left out
    EXPECT_TRUE(h.hasGameSpeed);
    EXPECT_EQ(h.gameSpeed, 60.0f);
    // Texts point into the loaded block.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(h.gameName), GameFile_Data());
    EXPECT_LT(reinterpret_cast<const uint8_t*>(h.gameName), GameFile_Data() + GameFile_Size());
}

TEST_F(DataFileWriterTest, RowsNameTheCodeEntriesInOrder)
{
    CompiledCodeInfo info;
    info.table = kRows;
    info.functionCount = static_cast<int32_t>(std::size(kRows));
    const struct {
        uint8_t version;
        uint32_t recordSize;
    } cases[] = {{14, 8}, {15, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        std::vector<uint8_t> bytes = DataFileWriter().Gen8({.formatVersion = c.version}).Code(info).Finish();
        ChunkFault fault;
        ChunkReader code = FindChunk(bytes, "CODE", &fault);
        const uint32_t count = code.ReadU32();
        ASSERT_EQ(count, std::size(kRows));
        uint32_t previous = 0;
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t record = code.ReadU32();
            if (n > 0) {
                EXPECT_EQ(record - previous, c.recordSize);
            }
            previous = record;
            ChunkReader entry = code.At(record);
            EXPECT_STREQ(entry.ReadStringField(), kRows[n].name);
            EXPECT_EQ(entry.ReadU32(), 0u); // no bytecode
        }
        EXPECT_FALSE(fault.what) << fault.what;
    }
}

TEST_F(DataFileWriterTest, ObjectRecordsFollowTheFormatVersion)
{
    const DataFileObject ship{.name = "oShip",
                              .depth = -10,
                              .parent = 3,
                              .vertices = {{0, 0}, {8, 8}},
                              .events = {{EV_CREATE, 0, 2}, {EV_STEP, 2, 3}, {EV_STEP, 0, 1}}};
    const struct {
        uint8_t version;
        size_t eventTableAt;
    } cases[] = {{8, 68 + 16}, {9, 80 + 16}, {15, 80 + 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        std::vector<uint8_t> bytes =
            DataFileWriter().Gen8({.formatVersion = c.version}).Objt({{.emptySlot = true}, ship}).Finish();
        ChunkFault fault;
        ChunkReader objt = FindChunk(bytes, "OBJT", &fault);
        ASSERT_EQ(objt.ReadI32(), 2);
        EXPECT_EQ(objt.ReadU32(), 0u); // empty slot
        ChunkReader record = objt.At(objt.ReadU32());
        EXPECT_STREQ(record.ReadStringField(), "oShip");
        record.Seek(16);
        EXPECT_EQ(record.ReadI32(), -10);
        record.Seek(24);
        EXPECT_EQ(record.ReadI32(), 3);
        record.Seek(64);
        EXPECT_EQ(record.ReadI32(), 2); // vertex count

        record.Seek(c.eventTableAt);
        ASSERT_EQ(record.ReadI32(), EV_TYPE_COUNT);
        // {type, subtype, code index} in list order, read through the offsets.
        std::vector<std::vector<int32_t>> read;
        for (int32_t type = 0; type < EV_TYPE_COUNT; ++type) {
            ChunkReader list = record.At(record.ReadU32());
            const int32_t count = list.ReadI32();
            for (int32_t i = 0; i < count; ++i) {
                ChunkReader entry = list.At(list.ReadU32());
                const int32_t subtype = entry.ReadI32();
                EXPECT_EQ(entry.ReadI32(), 1); // one action
                ChunkReader action = entry.At(entry.ReadU32());
                action.Seek(32);
                read.push_back({type, subtype, action.ReadI32()});
            }
        }
        EXPECT_EQ(read, (std::vector<std::vector<int32_t>>{{0, 0, 2}, {3, 2, 3}, {3, 0, 1}}));
        EXPECT_FALSE(fault.what) << fault.what;
    }
}

TEST_F(DataFileWriterTest, RoomRecordsHoldTheirInstances)
{
    const DataFileRoom room{.name = "rmStart",
                            .width = 800,
                            .creationCode = 4,
                            .instances = {{.x = 5, .y = -6, .object = 1, .creationCode = 2},
                                          {.x = 7, .y = 8, .object = 0, .id = 100050}}};
    std::vector<uint8_t> bytes = DataFileWriter().Room({room}).Finish();
    ChunkFault fault;
    ChunkReader chunk = FindChunk(bytes, "ROOM", &fault);
    ASSERT_EQ(chunk.ReadU32(), 1u);
    ChunkReader record = chunk.At(chunk.ReadU32());
    EXPECT_STREQ(record.ReadStringField(), "rmStart");
    EXPECT_EQ(record.ReadStringField(), nullptr); // no caption
    EXPECT_EQ(record.ReadI32(), 800);
    record.Seek(32);
    EXPECT_EQ(record.ReadI32(), 4);
    EXPECT_EQ(record.ReadU16(), 0u);
    EXPECT_EQ(record.ReadU16(), 1u); // format level 1: no layers
    const uint32_t lists[] = {record.ReadU32(), record.ReadU32(), record.ReadU32(), record.ReadU32()};
    EXPECT_EQ(record.At(lists[0]).ReadU32(), 8u); // backgrounds
    EXPECT_EQ(record.At(lists[1]).ReadU32(), 8u); // views
    EXPECT_EQ(record.At(lists[3]).ReadU32(), 0u); // tiles

    ChunkReader instances = record.At(lists[2]);
    ASSERT_EQ(instances.ReadU32(), 2u);
    const int32_t expected[][5] = {{5, -6, 1, 100001, 2}, {7, 8, 0, 100050, -1}};
    for (const auto& e : expected) {
        ChunkReader inst = instances.At(instances.ReadU32());
        for (int32_t field : e) EXPECT_EQ(inst.ReadI32(), field);
        inst.Seek(44);
        EXPECT_EQ(inst.ReadI32(), -1); // pre-create code
    }
    EXPECT_FALSE(fault.what) << fault.what;
}

TEST_F(DataFileWriterTest, NameListsAndStringTable)
{
    DataFileOptions options;
    options.constants = {{"@@SleepMargin", "1"}, {"VersionMajor", ""}};
    const DataFileVariables vars{.globalCount = 2, .instanceCount = 2, .localCount = 1,
                                 .records = {{"hp", -1, 100000}, {"x", -1, -1}}};
    const DataFileFunctions funcs{.names = {"show_debug_message", "dkl_Script_fire"},
                                  .codeLocals = {{"dkl_Script_fire", {{0, "i"}}}}};
    std::vector<uint8_t> bytes =
        DataFileWriter().Gen8({}).Optn(options).Vari(vars).Func(funcs).Strg().Glob({0}).Dken({4, 1}).Finish();
    ChunkFault fault;

    ChunkReader optn = FindChunk(bytes, "OPTN", &fault);
    EXPECT_LT(optn.ReadI32(), 0);
    EXPECT_EQ(optn.ReadI32(), 2);
    optn.Seek(60);
    ASSERT_EQ(optn.ReadU32(), 2u);
    EXPECT_STREQ(optn.ReadStringField(), "@@SleepMargin");
    EXPECT_STREQ(optn.ReadStringField(), "1");
    EXPECT_STREQ(optn.ReadStringField(), "VersionMajor");
    EXPECT_EQ(optn.ReadStringField(), nullptr);

    ChunkReader vari = FindChunk(bytes, "VARI", &fault);
    EXPECT_EQ(vari.Length(), 12u + 20u * 2 + 20u); // ends with a record named 0
    EXPECT_EQ(vari.ReadU32(), 2u);
    EXPECT_EQ(vari.ReadU32(), 2u);
    EXPECT_EQ(vari.ReadU32(), 1u);
    for (const DataFileVariable& v : vars.records) {
        EXPECT_STREQ(vari.ReadStringField(), v.name.c_str());
        EXPECT_EQ(vari.ReadI32(), v.kind);
        EXPECT_EQ(vari.ReadI32(), v.id);
        vari.Skip(8);
    }
    EXPECT_EQ(vari.ReadU32(), 0u);

    ChunkReader func = FindChunk(bytes, "FUNC", &fault);
    ASSERT_EQ(func.ReadU32(), 2u);
    for (const std::string& name : funcs.names) {
        EXPECT_STREQ(func.ReadStringField(), name.c_str());
        func.Skip(8);
    }
    ASSERT_EQ(func.ReadU32(), 1u);
    EXPECT_EQ(func.ReadU32(), 1u);
    EXPECT_STREQ(func.ReadStringField(), "dkl_Script_fire");
    EXPECT_EQ(func.ReadU32(), 0u);
    EXPECT_STREQ(func.ReadStringField(), "i");
    EXPECT_EQ(func.Remaining(), 0u);

    ChunkReader dken = FindChunk(bytes, "DKEN", &fault);
    EXPECT_EQ(dken.ReadU32(), 2u);
    EXPECT_EQ(dken.ReadI32(), 4);
    EXPECT_EQ(dken.ReadI32(), 1);

    // Each text is stored once as {u32 length, text, NUL}; a string field
    // points at the text.
    ChunkReader strg = FindChunk(bytes, "STRG", &fault);
    const uint32_t count = strg.ReadU32();
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) {
        ChunkReader text = strg.At(strg.ReadU32());
        const uint32_t length = text.ReadU32();
        const char* s = text.ReadString(static_cast<uint32_t>(text.FileOffset()));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::strlen(s), length);
        texts.emplace_back(s);
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "dkl_Script_fire"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "game"), 1);
    EXPECT_FALSE(fault.what) << fault.what;
}

} // namespace
