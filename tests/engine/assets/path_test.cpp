#include "engine/assets/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/data/game_file.h"
#include "engine/object/object_base.h"
#include "tools/datafile/datafile_writer.h"

namespace {

struct Sample {
    float x, y;
};

std::vector<Sample> SamplesOf(const CPath& path)
{
    std::vector<Sample> out;
    for (const PathSample& s : path.Samples()) out.push_back({s.x, s.y});
    return out;
}

bool operator==(const Sample& a, const Sample& b)
{
    return a.x == b.x && a.y == b.y;
}

void PrintTo(const Sample& s, std::ostream* os)
{
    *os << "(" << s.x << ", " << s.y << ")";
}

CPath Make(int32_t kind, bool closed, int32_t precision, std::initializer_list<PathPoint> points)
{
    CPath path;
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const PathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
    return path;
}

TEST(CPathTest, SamplesFollowKindClosedFlagAndPrecision)
{
    struct Case {
        const char* name;
        CPath path;
        std::vector<Sample> samples;
        float length;
    };
    const Case cases[] = {
        {"closed straight", Make(0, true, 4, {{0, 0, 100}, {30, 0, 100}, {30, 40, 100}}),
         {{0, 0}, {30, 0}, {30, 40}, {0, 0}}, 120},
        {"open straight", Make(0, false, 4, {{0, 0, 100}, {30, 0, 100}, {30, 40, 100}}),
         {{0, 0}, {30, 0}, {30, 40}}, 70},
        {"smooth open 2 points", Make(1, false, 4, {{0, 0, 100}, {8, 0, 100}}), {{0, 0}, {8, 0}}, 8},
        {"smooth open 3 points, precision 0", Make(1, false, 0, {{0, 0, 100}, {40, 0, 100}, {40, 40, 100}}),
         {{0, 0}, {40, 40}}, std::sqrt(3200.0f)},
        {"smooth open 3 points, precision 1", Make(1, false, 1, {{0, 0, 100}, {40, 0, 100}, {40, 40, 100}}),
         {{0, 0}, {35, 5}, {40, 40}}, std::sqrt(1250.0f) + std::sqrt(1250.0f)},
        {"smooth closed, precision 0", Make(1, true, 0, {{0, 0, 100}, {40, 0, 100}, {40, 40, 100}}), {}, 0},
        {"empty", Make(1, true, 4, {}), {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SamplesOf(c.path), c.samples) << c.name;
        EXPECT_FLOAT_EQ(c.path.GetLength(), c.length) << c.name;
    }
}

TEST(CPathTest, SettersClampAndNormalise)
{
    CPath path;
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-1);
    EXPECT_EQ(path.GetPrecision(), 0);
    path.SetKind(5);
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    path.SetKind(1);
    EXPECT_EQ(path.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(path.GetPoint(3).speed, 1.0f) << "a point out of range is the shared {0, 0, 1}";
}

TEST(CPathTest, PositionsInterpolateByFractionOfTheLength)
{
    float x, y, speed;
    CPath empty;
    empty.GetPosition(0.5f, &x, &y, &speed);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(speed, 100);

    // The open three-point case is in the instance path tests; here the
    // closing segment of a closed path is part of the length.
    CPath closed = Make(0, true, 4, {{0, 0, 100}, {30, 40, 50}, {0, 40, 150}});
    const float length = 50 + 30 + 40;
    EXPECT_FLOAT_EQ(closed.GetLength(), length);
    closed.GetPosition(100 / length, &x, &y, &speed); // half-way along the closing segment
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_FLOAT_EQ(speed, 125);
    EXPECT_FLOAT_EQ(closed.GetX(1), 0) << "the first point again";
}

TEST(CPathTest, EditsAndTransforms)
{
    CPath path = Make(0, false, 4, {{0, 0, 100}, {10, 0, 50}, {10, 10, 70}});
    path.Rotate(90);
    // About the centre (5, 5), a quarter turn counter-clockwise on screen.
    EXPECT_NEAR(path.GetPoint(1).x, 0, 1e-4);
    EXPECT_NEAR(path.GetPoint(1).y, 0, 1e-4);
    EXPECT_NEAR(path.GetPoint(2).x, 10, 1e-4);
    EXPECT_NEAR(path.GetPoint(2).y, 0, 1e-4);
    EXPECT_EQ(path.GetPoint(1).speed, 50);

    CPath line = Make(0, false, 4, {{0, 0, 100}, {10, 0, 100}});
    line.Rotate(90);
    EXPECT_NEAR(line.GetPoint(1).x, 5, 1e-4);
    EXPECT_NEAR(line.GetPoint(1).y, -5, 1e-4) << "the point right of the centre is now above it";

    CPath edited = Make(0, false, 4, {{0, 0, 100}, {10, 0, 100}});
    edited.InsertPoint(1, 5, 5, 100);
    edited.InsertPoint(9, 1, 1, 1); // ignored
    edited.ChangePoint(0, -10, 0, 100);
    edited.DeletePoint(5); // ignored
    edited.Mirror();
    EXPECT_EQ(edited.GetCount(), 3);
    EXPECT_EQ(edited.GetPoint(0).x, 10);
    EXPECT_EQ(edited.GetPoint(2).x, -10);
    edited.Append(edited);
    EXPECT_EQ(edited.GetCount(), 6);
    edited.Reverse();
    EXPECT_EQ(edited.GetPoint(0).x, -10);
    edited.Shift(1, 2);
    EXPECT_EQ(edited.GetPoint(0).y, 2);
    edited.Clear();
    EXPECT_EQ(edited.GetCount(), 0);
    EXPECT_EQ(edited.GetLength(), 0);
}

class PathTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        Path_FreeAll();
        Chunk_TestResetRegistrations();
        Path_Install();
    }
    void TearDown() override
    {
        Path_FreeAll();
        Chunk_TestResetRegistrations();
        GameData_Free(); // forgets the header the pass read
    }

    bool Load(std::vector<uint8_t> file)
    {
        m_block = std::move(file);
        testing::internal::CaptureStdout();
        const bool ok = Game_ProcessChunks(m_block.data(), m_block.size());
        testing::internal::GetCapturedStdout();
        return ok;
    }
    std::vector<uint8_t> m_block;
};

TEST_F(PathTableTest, PathChunkFillsTheTable)
{
    DataFileWriter w;
    w.Gen8({}).Path({{.name = "pLoop", .kind = 0, .closed = true, .precision = 1000,
                      .points = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}},
                     {.emptySlot = true},
                     {.name = "pLoop", .kind = 1, .closed = false, .precision = -3, .points = {}}});
    ASSERT_TRUE(Load(w.Finish()));
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_EQ(Path_CountExisting(), 2);
    ASSERT_TRUE(Path_Exists(0));
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Get(0)->GetPrecision(), 8) << "stored as read, clamped on load";
    EXPECT_EQ(Path_Get(2)->GetPrecision(), 0);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 100 + 100 + std::sqrt(20000.0f));
    EXPECT_EQ(Path_FindByName("pLoop"), 0) << "the lowest index of that name";
    EXPECT_EQ(Path_FindByName("none"), -1);
}

TEST_F(PathTableTest, BadRecordsAreRefused)
{
    // A record whose point count is negative, one whose points run past the
    // end of the file, and a good record that two slots name (its samples
    // would be made twice from the same bytes).
    struct Case {
        const char* name;
        int32_t count;
        uint32_t slots;
    };
    const Case cases[] = {{"negative count", -1, 1}, {"points past the end", 1000, 1}, {"one record, two slots", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter w;
        w.Gen8({});
        std::vector<uint8_t> file = w.Finish();
        // Append a PATH chunk by hand: {slots, offsets} then the record.
        const uint32_t chunkStart = uint32_t(file.size()) + 8;
        std::vector<uint8_t> data(4 + 4 * c.slots + 20, 0);
        const uint32_t recordAt = chunkStart + 4 + 4 * c.slots;
        std::memcpy(&data[0], &c.slots, 4);
        for (uint32_t i = 0; i < c.slots; ++i) std::memcpy(&data[4 + 4 * i], &recordAt, 4);
        std::memcpy(&data[4 + 4 * c.slots + 16], &c.count, 4);
        file.insert(file.end(), {'P', 'A', 'T', 'H'});
        const uint32_t length = uint32_t(data.size());
        file.insert(file.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
        file.insert(file.end(), data.begin(), data.end());
        const uint32_t form = uint32_t(file.size()) - 8;
        std::memcpy(&file[4], &form, 4);
        EXPECT_FALSE(Load(file));
    }
}

TEST_F(PathTableTest, AddDuplicateAssignDelete)
{
    const int32_t a = Path_Add();
    EXPECT_STREQ(Path_GetName(a), ("__newpath" + std::to_string(a)).c_str());
    Path_Get(a)->AddPoint(1, 2, 100);
    const int32_t b = Path_Duplicate(a);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Path_Get(b)->GetCount(), 1);
    EXPECT_EQ(Path_Duplicate(99), -1);

    EXPECT_TRUE(Path_Delete(a));
    EXPECT_FALSE(Path_Exists(a));
    EXPECT_EQ(Path_Add(), b + 1) << "a deleted slot is not reused";
    EXPECT_TRUE(Path_Assign(a, b)) << "an empty destination gets a fresh path";
    EXPECT_EQ(Path_Get(a)->GetCount(), 1);
    EXPECT_FALSE(Path_Assign(a, 99));
    EXPECT_FALSE(Path_Assign(99, b));

    std::string raised;
    try {
        Path_Assign(b, b);
    } catch (const QXDKLException& e) {
        raised = e.value.pObj->FindSlotByName("message")->pRefString->Get();
    }
    EXPECT_EQ(raised, "ERROR: Can not assign a path to itself!");
    g_ErrorState.silenced = true;
    EXPECT_FALSE(Path_Assign(b, b));
    g_ErrorState = ErrorState();
}

} // namespace
