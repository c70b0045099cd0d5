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
#include "tests/capture_output.h"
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
        CapturedOutput capture;
        const bool ok = Game_ScanChunks(bytes.data(), bytes.size()) && Game_ProcessChunks(bytes.data(), bytes.size());
        const std::string out = capture.Take();
        if (log) *log = out;
        return ok;
    }

    // VARI as a file lists the code's four user variables: one record each.
    static DataFileVariables UserVariables()
    {
        return {.globalCount = 4,
                .instanceCount = 4,
                .records = {{"levSeq", -1, 0}, {"hp", -1, 1}, {"x", -1, 2}, {"frz", -1, 3}}};
    }

    static DataFileWriter& Game(DataFileWriter& w, const std::vector<std::string>& codeNames,
                                const std::vector<int32_t>& glob = {0})
    {
        return w.Gen8({}).Code(codeNames).Vari(UserVariables()).Func({}).Strg().Glob(glob).Dken({1});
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
        w.Gen8({}).Vari(UserVariables()).Func({}).Strg().Glob({2}).Dken({}).Finish();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Code_GetEntryCount(), 3);
    EXPECT_EQ(Code_GetStartupList(), std::vector<int32_t>{2});
}

// Counts size the name tables, so each must be backed by the chunk's 20-byte
// records ((length - 12) / 20 of them; instance count 0 is read as 2).
TEST_F(CodeBindingTest, VariableChunkCounts)
{
    struct Case {
        const char* label;
        size_t size;
        uint32_t globals, instances, locals;
        bool result;
        const char* fault; // null: none
        int32_t globalCount;
        int32_t instanceCount;
    };
    const Case cases[] = {
        {"31 bytes", 31, 5, 7, 3, false, nullptr, 0, 0},
        {"32 bytes: room for one record", 32, 1, 1, 1, true, nullptr, 1, 1},
        {"instance count 0 is 2", 32, 1, 0, 1, true, nullptr, 1, 2},
        {"72 bytes: three records", 72, 3, 2, 3, true, nullptr, 3, 2},
        {"globals beyond the records", 32, 5, 1, 1, false, "variable count larger than the chunk's records", -1, -1},
        {"instances beyond the records", 72, 1, 4, 0, false, "variable count larger than the chunk's records", -1, -1},
        {"locals beyond the records", 32, 0, 0, 2, false, "variable count larger than the chunk's records", -1, -1},
        {"instance count 2^28", 32, 0, 1u << 28, 0, false, "variable count larger than the chunk's records", -1, -1},
        {"global count 2^31 - 1", 32, 0x7FFFFFFF, 0, 0, false, "variable count larger than the chunk's records", -1,
         -1},
        {"negative count", 32, 0x80000000u, 0, 0, false, "negative variable count", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> chunk(c.size, 0);
        PutU32(chunk, 0, c.globals);
        PutU32(chunk, 4, c.instances);
        PutU32(chunk, 8, c.locals);
        ChunkFault fault;
        ChunkReader reader(chunk.data(), chunk.size(), 0, chunk.size(), "VARI", &fault);
        testing::internal::CaptureStdout();
        EXPECT_EQ(VARI_Load(reader), c.result);
        testing::internal::GetCapturedStdout();
        if (c.fault) {
            EXPECT_STREQ(fault.what, c.fault);
            continue;
        }
        EXPECT_EQ(fault.what, nullptr);
        EXPECT_EQ(Code_GetVariGlobalCount(), c.globalCount);
        EXPECT_EQ(Code_GetVariInstanceCount(), c.instanceCount);
        EXPECT_EQ(Variable_GetInstanceCount(), c.instanceCount);
    }
}

// Each kind against record numbers below, at and past the chunk's counts
// (2 globals, 3 instances, 1 local): a registering kind names a position of
// the name lists (below 3), a local one of the locals (below 1); the
// built-in kind answers a built-in name's slot whatever the number.
TEST_F(CodeBindingTest, VariableRecordNumbersByKind)
{
    const int32_t slotX = Variable_BuiltIn_Find("x");
    ASSERT_GE(slotX, 0);
    constexpr int32_t kRefused = INT32_MIN;
    struct Case {
        const char* name;
        int32_t kind;
        int32_t record;
        int32_t id; // kRefused: the chunk faults
    };
    const Case cases[] = {
        {"hp", VARIABLE_KIND_SELF, -1, kRefused},
        {"hp", VARIABLE_KIND_SELF, 0, 100000},
        {"hp", VARIABLE_KIND_SELF, 2, 100002},
        {"hp", VARIABLE_KIND_SELF, 3, kRefused},
        {"hp", VARIABLE_KIND_SELF, 2147483647, kRefused},
        {"hp", VARIABLE_KIND_GLOBAL, -6, kRefused},
        {"hp", VARIABLE_KIND_GLOBAL, 0, 100000},
        {"hp", VARIABLE_KIND_GLOBAL, 1, 100001},
        {"hp", VARIABLE_KIND_GLOBAL, 3, kRefused},
        {"hp", VARIABLE_KIND_STATIC, -1, kRefused},
        {"hp", VARIABLE_KIND_STATIC, 0, 100000},
        {"hp", VARIABLE_KIND_STATIC, 2, 100002},
        {"hp", VARIABLE_KIND_STATIC, 1 << 28, kRefused},
        {"x", VARIABLE_KIND_BUILTIN, -6, slotX},
        {"x", VARIABLE_KIND_BUILTIN, 0, slotX},
        {"x", VARIABLE_KIND_BUILTIN, 2, slotX},
        {"x", VARIABLE_KIND_BUILTIN, 2147483647, slotX},
        {"hp", VARIABLE_KIND_BUILTIN, -6, kRefused},
        {"hp", VARIABLE_KIND_BUILTIN, 0, 1000000},
        {"hp", VARIABLE_KIND_BUILTIN, 2, 1000002},
        {"hp", VARIABLE_KIND_BUILTIN, 3, kRefused},
        {"i", VARIABLE_KIND_LOCAL, -1, kRefused},
        {"i", VARIABLE_KIND_LOCAL, 0, 100000},
        {"i", VARIABLE_KIND_LOCAL, 1, kRefused},
        {"i", VARIABLE_KIND_LOCAL, 2147483647, kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind) + " record " + std::to_string(c.record));
        // counts, one record {name at 200, kind, number, 1 use at 96}, the end
        // record; the use's word at 100 takes the id.
        std::vector<uint8_t> file(256, 0);
        std::memcpy(file.data() + 200, c.name, std::strlen(c.name) + 1);
        PutU32(file, 0, 2);
        PutU32(file, 4, 3);
        PutU32(file, 8, 1);
        PutU32(file, 12, 200);
        PutU32(file, 16, uint32_t(c.kind));
        PutU32(file, 20, uint32_t(c.record));
        PutU32(file, 24, 1);
        PutU32(file, 28, 96);
        ChunkFault fault;
        ChunkReader reader(file.data(), file.size(), 0, 72, "VARI", &fault);
        testing::internal::CaptureStdout();
        const bool loaded = VARI_Load(reader);
        testing::internal::GetCapturedStdout();
        if (c.id == kRefused) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(fault.what, nullptr);
            EXPECT_EQ(GetU32(file, 100), 0u) << "no word patched";
            continue;
        }
        EXPECT_TRUE(loaded);
        EXPECT_EQ(fault.what, nullptr) << fault.what;
        EXPECT_EQ(GetU32(file, 100) & 0x07FFFFFFu, uint32_t(c.id));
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
        // FUNC: a chain whose distance 0 comes back to the word it patched.
        {"chain comes back to its word", "FUNC", {{0, 1}, {4, 200}, {8, 3}, {12, 64}, {16, 0}, {64, 0}}, 20},
        // FUNC: two names whose chains patch one word.
        {"two chains share a word",
         "FUNC",
         {{0, 2}, {4, 200}, {8, 1}, {12, 64}, {16, 200}, {20, 1}, {24, 64}, {28, 0}},
         32},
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
