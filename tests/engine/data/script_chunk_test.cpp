#include "engine/data/script_chunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/script.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "tools/datafile/datafile_writer.h"

namespace {

DKL_FUNCTION(ScriptRow)
{
    return result;
}

class ScriptChunkTest : public testing::Test {
protected:
    void SetUp() override
    {
        Chunk_TestResetRegistrations();
        Script_RegisterChunkHandlers();
        m_info.table = m_rows;
        m_info.functionCount = 2;
        CompiledCode_SetInfo(&m_info);
    }
    void TearDown() override
    {
        CompiledCode_SetInfo(nullptr);
        Chunk_TestResetRegistrations();
        GameData_Free(); // forgets the header the pass read
        testing::internal::CaptureStdout();
        Script_Init();
        testing::internal::GetCapturedStdout();
    }

    // The second pass over a file with these scripts; the log in *log.
    bool Load(const std::vector<DataFileScript>& scripts, std::string* log)
    {
        DataFileWriter w;
        w.Gen8({}).Scpt(scripts);
        m_block = w.Finish();
        testing::internal::CaptureStdout();
        const bool ok = Game_ProcessChunks(m_block.data(), m_block.size());
        *log = testing::internal::GetCapturedStdout();
        return ok;
    }

    const CompiledFunctionEntry m_rows[2] = {{"dkl_Script_a", ScriptRow, nullptr}, {"dkl_Script_b", ScriptRow, nullptr}};
    CompiledCodeInfo m_info;
    std::vector<uint8_t> m_block;
};

TEST_F(ScriptChunkTest, RecordsFillTheTableWithNamesAndConstructorFlags)
{
    std::string log;
    ASSERT_TRUE(Load({{.name = "a", .codeIndex = 0}, {.emptySlot = true}, {.name = "b", .codeIndex = 1, .constructor = true}},
                     &log))
        << log;
    EXPECT_EQ(Script_GetCount(), 3);
    EXPECT_STREQ(Script_GetName(0), "a");
    EXPECT_STREQ(Script_GetFullName(100002), "dkl_Script_b");
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_FindByFunctionName("b"), 100002);
    EXPECT_EQ(Script_Get(2)->codeIndex, int32_t(0x80000001u)) << "the sign bit marks a constructor";
    ASSERT_TRUE(Script_Get(2)->Compile());
    EXPECT_EQ(Script_Get(2)->compiled, &m_rows[1]);
}

TEST_F(ScriptChunkTest, ACodeIndexWithoutARowRefusesTheLoadNamingTheScript)
{
    std::string log;
    EXPECT_FALSE(Load({{.name = "a", .codeIndex = 0}, {.name = "lost", .codeIndex = 7}}, &log));
    EXPECT_NE(log.find("SCPT: script dkl_Script_lost names code entry 7, which no compiled row serves\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Script_GetCount(), 0) << "nothing of the refused chunk is kept";
}

TEST_F(ScriptChunkTest, DamagedChunksAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"count past the chunk", {9, 0, 0, 0, 0, 0, 0, 0}},
        {"record past the file", {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x0F}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        DataFileWriter w;
        w.Gen8({}).Raw("SCPT", c.data);
        m_block = w.Finish();
        testing::internal::CaptureStdout();
        const bool ok = Game_ProcessChunks(m_block.data(), m_block.size());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.data.empty()) << c.name;
        EXPECT_EQ(Script_GetCount(), 0) << c.name;
    }
}

} // namespace
