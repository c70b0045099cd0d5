// Timelines: moment searches, script moments inserted and replacing, moments
// cleared, the table's added and deleted slots with their names, and a
// writer-built TMLN chunk whose moment runs its compiled row through the
// step's timeline phase.
#include "engine/world/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/step_phases.h"
#include "engine/world/instance.h"
#include "tests/engine/world/room_test_support.h"
#include "tools/datafile/datafile_writer.h"

namespace {

using room_test::Log;

// Moments at 10, 20 and 30 holding scripts 1, 2 and 3.
void ThreeMoments(CTimeLine& timeline)
{
    for (int32_t k = 1; k <= 3; ++k) timeline.InsertMoment(10 * k, k);
}

std::vector<int32_t> Times(const CTimeLine& timeline)
{
    std::vector<int32_t> times;
    for (const TimelineMoment& m : timeline.moments) times.push_back(m.time);
    return times;
}

TEST(Timeline, FindNextAndFindPrevAnswerTheMomentAroundAPosition)
{
    CTimeLine timeline;
    ThreeMoments(timeline);
    struct Case {
        float position;
        int32_t next, prev;
    };
    const Case cases[] = {{5, 0, -1}, {10, 0, 0}, {10.5f, 1, 0}, {20, 1, 1}, {29.9f, 2, 1}, {31, 3, 2}, {100, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeline.FindNext(c.position), c.next) << c.position;
        EXPECT_EQ(timeline.FindPrev(c.position), c.prev) << c.position;
    }
    const CTimeLine empty;
    EXPECT_EQ(empty.FindNext(3), 0);
    EXPECT_EQ(empty.FindPrev(3), -1);
}

TEST(Timeline, ScriptMomentsReplaceOrInsertInOrderAndClearingRemovesOnlyAnExactStep)
{
    CTimeLine timeline;
    ThreeMoments(timeline);
    timeline.SetMomentScript(20, 9);
    EXPECT_EQ(Times(timeline), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(timeline.GetEvent(1), TimeLine_ScriptEntry(9));
    timeline.InsertMoment(15, 4);
    EXPECT_EQ(Times(timeline), (std::vector<int32_t>{10, 15, 20, 30}));
    timeline.InsertMoment(15, 5); // a moment exists: nothing changes
    EXPECT_EQ(timeline.GetEvent(1), TimeLine_ScriptEntry(4));

    timeline.ClearMoment(11);
    EXPECT_EQ(timeline.GetCount(), 4);
    timeline.ClearMoment(10);
    EXPECT_EQ(Times(timeline), (std::vector<int32_t>{15, 20, 30}));
    EXPECT_EQ(timeline.GetEvent(1), TimeLine_ScriptEntry(9));
    timeline.InsertMoment(1, 7);
    EXPECT_EQ(Times(timeline).front(), 1);
}

class TimelineTable : public testing::Test {
protected:
    void SetUp() override { TimeLine_Init(); }
    void TearDown() override { TimeLine_Free(); }
};

TEST_F(TimelineTable, AddedTimelinesAreNamedByIndexAndDeletingMovesLaterSlotsDown)
{
    for (int i = 0; i < 3; ++i) TimeLine_Add();
    ASSERT_EQ(TimeLine_Count(), 3);
    TimeLine_Get(0)->InsertMoment(1, 1);
    TimeLine_Get(1)->InsertMoment(2, 2);
    TimeLine_Get(2)->InsertMoment(3, 3);
    EXPECT_STREQ(TimeLine_GetTableName(1), "__newtimeline1");

    ASSERT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_Get(0)->GetTime(0), 2);
    EXPECT_EQ(TimeLine_Get(1)->GetTime(0), 3);
    EXPECT_EQ(TimeLine_Get(2), nullptr);
    EXPECT_STREQ(TimeLine_GetTableName(0), "__newtimeline1");
    EXPECT_STREQ(TimeLine_GetTableName(2), "<undefined>");
    EXPECT_EQ(TimeLine_FindByName("__newtimeline2"), 1);
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_EQ(TimeLine_Add(), 3) << "the new index is the slot count";
    EXPECT_STREQ(TimeLine_GetTableName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_CountExisting(), 3);
}


class TimelineChunk : public room_test::RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        TimeLine_Install();
    }
    void TearDown() override
    {
        TimeLine_Free();
        RoomGameTest::TearDown();
    }
};

TEST_F(TimelineChunk, AWriterBuiltMomentRunsItsCompiledRowThroughTheTimelinePhase)
{
    const std::vector<DataFileTimeline> timelines = {
        {.name = "tlA", .moments = {{0, 1}, {5, 2}}},
        {.emptySlot = true},
        {.name = "tlC", .moments = {{2, 0}}},
    };
    std::vector<uint8_t> file = DataFileWriter()
                                    .Gen8({})
                                    .Objt({DataFileObject{.name = "oA"}})
                                    .Room({DataFileRoom{.name = "rm"}})
                                    .Code(room_test::RowNames())
                                    .Tmln(timelines)
                                    .Strg()
                                    .Finish();
    std::string log;
    ASSERT_TRUE(Load(std::move(file), &log)) << log;
    ASSERT_EQ(TimeLine_Count(), 3);
    EXPECT_STREQ(TimeLine_GetTableName(0), "tlA");
    EXPECT_EQ(TimeLine_Get(1), nullptr);
    EXPECT_EQ(TimeLine_FindByName("tlC"), 2);
    EXPECT_TRUE(TimeLine_Prepare());

    CRoom room;
    g_RunRoom = &room;
    CInstance* instance = room.CreateInstanceAtDepth(0, 0, 0, 0);
    PathTimelineState* block = instance->GetPathTimeline();
    block->timelineIndex = 0;
    block->timelineSpeed = 1;
    instance->instanceFlags |= INSTFLAG_TIMELINE_RUNNING;
    Log().clear();
    HandleTimeline();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].row, 1);
    EXPECT_EQ(Log()[0].type, 100000);
    room.Reset();
    g_RunRoom = nullptr;
}

TEST_F(TimelineChunk, CountsOffsetsAndCodeIndicesOutsideTheFileAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"count beyond the chunk", {0xFF, 0xFF, 0xFF, 0x0F}},
        {"record past the file", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file =
            DataFileWriter().Gen8({}).Code(room_test::RowNames()).Raw("TMLN", c.body).Strg().Finish();
        std::string log;
        EXPECT_FALSE(Load(std::move(file), &log)) << c.name;
    }
    const std::vector<DataFileTimeline> badCode = {{.name = "tl", .moments = {{0, 999}}}};
    std::vector<uint8_t> file =
        DataFileWriter().Gen8({}).Code(room_test::RowNames()).Tmln(badCode).Strg().Finish();
    std::string log;
    EXPECT_FALSE(Load(std::move(file), &log)) << "a code index outside the code entries";
}

} // namespace
