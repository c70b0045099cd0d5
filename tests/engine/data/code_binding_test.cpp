#include "engine/data/code_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/builtin_variables.h"
#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/core/variable_names.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "tools/datafile/datafile_writer.h"

namespace bind_test {

DKL_FUNCTION(dkl_GlobalScript_first) { return result; }
DKL_FUNCTION(dkl_Script_second) { return result; }
DKL_FUNCTION(dkl_Object_oShip_Create_0) { return result; }

#define BIND_ROWS(ROW) ROW(dkl_GlobalScript_first) ROW(dkl_Script_second) ROW(dkl_Object_oShip_Create_0)
DKL_DEFINE_ROWS(g_BindRows, BIND_ROWS)

// User variable 2 shares its name with a built-in variable.
#define BIND_USER_VARIABLES(VAR) VAR(levSeq, "levSeq") VAR(hp, "hp") VAR(userX, "x") VAR(frz, "frz")
#define BIND_BOUND_VARIABLES(VAR) VAR(y, "y") VAR(fresh, "notInTheFile")
DKL_DECLARE_VARIABLES(BIND_USER_VARIABLES, BIND_BOUND_VARIABLES)
DKL_DEFINE_VARIABLES(g_BindVariables, BIND_USER_VARIABLES, BIND_BOUND_VARIABLES)

#define BIND_BUILTINS(FN) FN(add, "bind_test_add") FN(missing, "bind_test_missing")
DKL_DEFINE_BUILTINS(g_BindBuiltins, BIND_BUILTINS)

void BuiltinAdd(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const CompiledFunctionEntry& row : g_BindRows) names.emplace_back(row.name);
    return names;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class CodeBindingTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedNames = Variable_TestSwapTables(nullptr);
        Chunk_TestResetRegistrations();
        InitDKLFunctions_TestReset();
        GameData_Free();
        CodeBinding_Free();
        Variable_BuiltIn_Init();
        if (!Function_FindByName("bind_test_add", &addId)) {
            Function_Add("bind_test_add", BuiltinAdd, 2, false);
            Function_FindByName("bind_test_add", &addId);
        }
        info = CompiledCode_MakeInfo(g_BindRows, DKL_USER_VARIABLE_COUNT, g_BindVariables, g_BindBuiltins);
        CompiledCode_SetInfo(&info);
        Code_RegisterChunkHandlers();
        g_GameHeader.bytecode15 = true;
    }
    void TearDown() override
    {
        CompiledCode_SetInfo(nullptr);
        CodeBinding_Free();
        GameData_Free();
        Chunk_TestResetRegistrations();
        Variable_BuiltIn_Free();
        Variable_TestFreeTables(Variable_TestSwapTables(savedNames));
    }

    // Both passes over bytes, as start-up runs them; the error console's
    // lines go to *log when given.
    static bool Load(std::vector<uint8_t>& bytes, std::string* log = nullptr)
    {
        testing::internal::CaptureStdout();
        const bool ok = Game_ScanChunks(bytes.data(), bytes.size()) && Game_ProcessChunks(bytes.data(), bytes.size());
        const std::string out = testing::internal::GetCapturedStdout();
        if (log) *log = out;
        return ok;
    }

    static DataFileWriter& Game(DataFileWriter& w, const std::vector<std::string>& codeNames,
                                const std::vector<int32_t>& glob = {0})
    {
        return w.Gen8({}).Code(codeNames).Vari({.globalCount = 4, .instanceCount = 4}).Func({}).Strg().Glob(glob).Dken({1});
    }

    CompiledCodeInfo info;
    VariableNameTables* savedNames = nullptr;
    int32_t addId = -1;
};

} // namespace bind_test

using namespace bind_test;

TEST_F(CodeBindingTest, RecordsReceiveTheirIds)
{
    DataFileWriter w;
    std::vector<uint8_t> bytes = Game(w, RowNames()).Finish();
    ASSERT_TRUE(Load(bytes));

    const int32_t slotX = Variable_BuiltIn_Find("x");
    const int32_t slotY = Variable_BuiltIn_Find("y");
    ASSERT_GE(slotX, 0);
    ASSERT_GE(slotY, 0);
    struct Case {
        const char* name;
        int32_t id;
        int32_t expected;
    };
    const Case cases[] = {
        {"levSeq", g_VARREC_levSeq.id, 100000},
        {"hp", g_VARREC_hp.id, 100001},
        {"user x is the built-in", g_VARREC_userX.id, slotX},
        {"frz", g_VARREC_frz.id, 100003},
        {"bound y", g_VAR_y.id, slotY},
        {"called built-in", g_FUNC_add.index, addId},
        {"called name with no function", g_FUNC_missing.index, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.id, c.expected) << c.name;
    // A bound name the file does not list is added after the user variables.
    EXPECT_GE(g_VAR_fresh.id, 100000 + DKL_USER_VARIABLE_COUNT);
    EXPECT_EQ(Code_GetEntryCount(), 3);
    EXPECT_EQ(Code_GetStartupList(), std::vector<int32_t>{0});
    EXPECT_EQ(Code_GetGameEndList(), std::vector<int32_t>{1});
}

TEST_F(CodeBindingTest, CodeEntriesMustMatchTheirRows)
{
    struct Case {
        const char* label;
        std::vector<std::string> names;
        bool loads;
        const char* message;
    };
    const Case cases[] = {
        {"same names", RowNames(), true, nullptr},
        {"fewer entries than rows", {"dkl_GlobalScript_first", "dkl_Script_second"}, true, nullptr},
        {"second differs",
         {"dkl_GlobalScript_first", "dkl_Script_other", "dkl_Object_oShip_Create_0"},
         false,
         "Code entry 1 is named dkl_Script_other but compiled function 1 is dkl_Script_second"},
        {"swapped",
         {"dkl_Script_second", "dkl_GlobalScript_first", "dkl_Object_oShip_Create_0"},
         false,
         "Code entry 0 is named dkl_Script_second"},
        {"entry beyond the rows",
         {"dkl_GlobalScript_first", "dkl_Script_second", "dkl_Object_oShip_Create_0", "dkl_Script_extra"},
         false,
         "Code entry 3 (dkl_Script_extra) has no compiled function"},
    };
    for (const Case& c : cases) {
        DataFileWriter w;
        std::vector<uint8_t> bytes = Game(w, c.names).Finish();
        std::string log;
        EXPECT_EQ(Load(bytes, &log), c.loads) << c.label;
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.label << "\n" << log;
        }
        GameData_Free();
    }
}

TEST_F(CodeBindingTest, CodeIndexListsStayInsideTheCodeEntries)
{
    struct Case {
        const char* label;
        std::vector<int32_t> glob;
        bool loads;
    };
    const Case cases[] = {
        {"in order", {2, 0, 1}, true},
        {"empty", {}, true},
        {"last entry", {2}, true},
        {"one past the end", {3}, false},
        {"negative", {-1}, false},
    };
    for (const Case& c : cases) {
        DataFileWriter w;
        std::vector<uint8_t> bytes = Game(w, RowNames(), c.glob).Finish();
        EXPECT_EQ(Load(bytes), c.loads) << c.label;
        if (c.loads) {
            EXPECT_EQ(Code_GetStartupList(), c.glob) << c.label;
        }
        GameData_Free();
    }
}

TEST_F(CodeBindingTest, CompiledRowsAreTheEntriesWithoutACodeChunk)
{
    DataFileWriter w;
    std::vector<uint8_t> bytes =
        w.Gen8({}).Vari({.globalCount = 4, .instanceCount = 4}).Func({}).Strg().Glob({2}).Dken({}).Finish();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Code_GetEntryCount(), 3);
    EXPECT_EQ(Code_GetStartupList(), std::vector<int32_t>{2});
}

TEST_F(CodeBindingTest, VariableChunkCounts)
{
    struct Case {
        const char* label;
        size_t size;
        uint32_t instances;
        bool result;
        int32_t globalCount;
        int32_t instanceCount;
    };
    const Case cases[] = {
        {"31 bytes", 31, 7, false, 0, 0},
        {"32 bytes, no records", 32, 7, true, 5, 7},
        {"instance count 0 is 2", 32, 0, true, 5, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk(c.size, 0);
        PutU32(chunk, 0, 5);
        PutU32(chunk, 4, c.instances);
        PutU32(chunk, 8, 3);
        ChunkFault fault;
        ChunkReader reader(chunk.data(), chunk.size(), 0, chunk.size(), "VARI", &fault);
        testing::internal::CaptureStdout();
        EXPECT_EQ(VARI_Load(reader), c.result) << c.label;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Code_GetVariGlobalCount(), c.globalCount) << c.label;
        EXPECT_EQ(Code_GetVariInstanceCount(), c.instanceCount) << c.label;
        EXPECT_EQ(Variable_GetInstanceCount(), c.instanceCount) << c.label;
        EXPECT_EQ(fault.what, nullptr) << c.label;
    }
}

// Bytecode words at 64.. name a function or variable; the chunk's records
// sit at 0.. and its name strings at 200.
TEST_F(CodeBindingTest, OccurrenceChainsArePatchedForTheirCountOnly)
{
    constexpr uint32_t kName = 200;
    auto makeFile = [&](std::vector<uint8_t>& file) {
        file.assign(256, 0);
        std::memcpy(file.data() + kName, "bind_test_add", 14);
    };

    struct Case {
        const char* label;
        bool format15;
        uint32_t uses;
        std::vector<std::pair<size_t, uint32_t>> words; // before
        std::vector<std::pair<size_t, uint32_t>> expected;
    };
    const Case cases[] = {
        {"one use stops, distance or not", true, 1, {{64, 4}, {68, 7}}, {{64, uint32_t(addId)}, {68, 7}}},
        {"two uses", true, 2, {{64, 8}, {72, 99}, {80, 5}}, {{64, uint32_t(addId)}, {72, uint32_t(addId)}, {80, 5}}},
        {"old format patches the word after", false, 1, {{64, 1}, {68, 8}}, {{64, 1}, {68, uint32_t(addId)}}},
    };
    for (const Case& c : cases) {
        g_GameHeader.bytecode15 = c.format15;
        std::vector<uint8_t> file;
        makeFile(file);
        size_t at = 0;
        if (c.format15) PutU32(file, at, 1), at += 4;
        PutU32(file, at, kName);
        PutU32(file, at + 4, c.uses);
        PutU32(file, at + 8, 64);
        at += 12;
        if (c.format15) PutU32(file, at, 0), at += 4; // no code-locals lists
        for (const auto& [offset, word] : c.words) PutU32(file, offset, word);
        ChunkFault fault;
        ChunkReader reader(file.data(), file.size(), 0, at, "FUNC", &fault);
        EXPECT_TRUE(FUNC_Load(reader)) << c.label;
        for (const auto& [offset, word] : c.expected) EXPECT_EQ(GetU32(file, offset), word) << c.label << " @" << offset;
    }
}

TEST_F(CodeBindingTest, VariableChainKeepsTheHighBits)
{
    // One record: "hp", kind -1, id 1, two uses from 64; the word after each
    // instruction carries the distance in its low 28 bits (signed).
    std::vector<uint8_t> file(256, 0);
    std::memcpy(file.data() + 200, "hp", 3);
    PutU32(file, 0, 2);
    PutU32(file, 4, 2);
    PutU32(file, 8, 0);
    PutU32(file, 12, 200);
    PutU32(file, 16, uint32_t(-1));
    PutU32(file, 20, 1);
    PutU32(file, 24, 2);
    PutU32(file, 28, 96);
    PutU32(file, 68, 0xA0000000u);               // second use, last
    PutU32(file, 100, 0xF0000000u | 0x0FFFFFE0u); // first use: distance -32
    ChunkFault fault;
    ChunkReader reader(file.data(), file.size(), 0, 52, "VARI", &fault);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(VARI_Load(reader));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetU32(file, 100), 0xF8000000u | 100001u);
    EXPECT_EQ(GetU32(file, 68), 0xA0000000u | 100001u);
    EXPECT_EQ(fault.what, nullptr);
}

TEST_F(CodeBindingTest, BadChainsAndStringsRefuseTheChunk)
{
    struct Case {
        const char* label;
        const char* tag;
        std::vector<std::pair<size_t, uint32_t>> words;
        size_t length;
    };
    const Case cases[] = {
        // FUNC: one record whose chain starts past the end of the file.
        {"chain past the end", "FUNC", {{0, 1}, {4, 200}, {8, 1}, {12, 4096}, {16, 0}}, 20},
        // FUNC: a chain whose distance leads past the end.
        {"chain walks out", "FUNC", {{0, 1}, {4, 200}, {8, 2}, {12, 64}, {16, 0}, {64, 0x10000}}, 20},
        // FUNC: more uses than the file has words.
        {"absurd use count", "FUNC", {{0, 1}, {4, 200}, {8, 0xFFFFFFFF}, {12, 64}, {16, 0}}, 20},
        // STRG: a text whose length runs past its NUL.
        {"string without NUL", "STRG", {{0, 1}, {4, 64}, {64, 188}}, 8},
        // STRG: a count larger than the chunk.
        {"string count", "STRG", {{0, 9}, {4, 64}}, 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file(256, 0);
        std::memcpy(file.data() + 200, "bind_test_add", 14);
        for (const auto& [offset, word] : c.words) PutU32(file, offset, word);
        ChunkFault fault;
        ChunkReader reader(file.data(), file.size(), 0, c.length, c.tag, &fault);
        if (std::strcmp(c.tag, "FUNC") == 0) {
            FUNC_Load(reader);
        } else {
            STRG_Load(reader);
        }
        EXPECT_NE(fault.what, nullptr) << c.label;
    }
}

TEST_F(CodeBindingTest, StringTable)
{
    DataFileWriter w;
    std::vector<uint8_t> bytes = Game(w, RowNames()).Finish();
    ASSERT_TRUE(Load(bytes));
    ASSERT_GT(StringTable_GetCount(), 0);
    int32_t script = -1;
    for (int32_t i = 0; i < StringTable_GetCount() && script < 0; ++i) {
        if (std::strcmp(StringTable_Get(i), "dkl_Script_second") == 0) script = i;
    }
    ASSERT_GE(script, 0);
    EXPECT_EQ(StringTable_Find("dkl_Script_second"), 100000 + script);
    EXPECT_EQ(StringTable_Find("no such text"), -1);
    EXPECT_EQ(StringTable_Get(StringTable_GetCount()), nullptr);
}

TEST_F(CodeBindingTest, OldBytecodeTakesTheCurrentOpcodes)
{
    // CODE {count 1, entry at 16}; entry {name 0, length 12, three words}.
    g_GameHeader.bytecode15 = false;
    std::vector<uint8_t> file(64, 0);
    PutU32(file, 0, 1);
    PutU32(file, 4, 16);
    PutU32(file, 16, 0);
    PutU32(file, 20, 12);
    PutU32(file, 24, 0x11000000u); // old 17: a comparison, kind 1
    PutU32(file, 28, 0x42020000u); // old 2 with an int operand
    PutU32(file, 32, 0x11000000u); // the operand: left as it is
    ChunkFault fault;
    ChunkReader reader(file.data(), file.size(), 0, 8, "CODE", &fault);
    Code_Prepass(reader);
    EXPECT_EQ(fault.what, nullptr);
    EXPECT_EQ(GetU32(file, 24), 0x15000100u);
    EXPECT_EQ(GetU32(file, 28), 0x46020000u);
    EXPECT_EQ(GetU32(file, 32), 0x11000000u);
}
