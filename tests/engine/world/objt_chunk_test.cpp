// The OBJT reader against files made by the project's writer: records,
// version-dependent physics blocks, sprite markers, events bound to compiled
// rows by code index, and the refusal of bad data and parent cycles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "tests/capture_output.h"
#include "tools/datafile/datafile_writer.h"
#include "world_test_support.h"

namespace world_test {
namespace {

class ObjtChunkTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ResetLoader();
        Object_Install();
    }
    void TearDown() override
    {
        ResetLoader();
        WorldTest::TearDown();
    }

    static void ResetLoader()
    {
        Chunk_TestResetRegistrations();
        InitDKLFunctions_TestReset();
        GameData_Free();
    }

    static std::vector<uint8_t> Game(const std::vector<DataFileObject>& objects, uint8_t formatVersion = 15)
    {
        DataFileHeader header;
        header.formatVersion = formatVersion;
        return DataFileWriter().Gen8(header).Objt(objects).Code(RowNames()).Strg().Finish();
    }

    // Both passes, as start-up runs them; the console lines go to *log.
    bool Load(std::vector<uint8_t> bytes, std::string* log = nullptr)
    {
        m_block = std::move(bytes);
        CapturedOutput capture;
        const bool ok = Game_ScanChunks(m_block.data(), m_block.size()) &&
                        Game_ProcessChunks(m_block.data(), m_block.size());
        const std::string out = capture.Take();
        if (log) *log = out;
        return ok;
    }

    // Runs def's event (type, subtype) and answers the compiled row that ran.
    static int32_t RowOf(int32_t index, int32_t type, int32_t subtype)
    {
        CEvent* event = Object_GetEvent(Object_GetDef(index), type, subtype);
        if (!event) return -1;
        Log().clear();
        event->Execute(nullptr, nullptr);
        return Log().size() == 1 ? Log()[0].row : -2;
    }

    std::vector<uint8_t> m_block;
};

TEST_F(ObjtChunkTest, RecordsRoundTripAndEventsRunTheirCompiledRows)
{
    DataFileObject base{.name = "oBase", .sprite = 3, .visible = false, .solid = true, .depth = -7,
                        .persistent = true, .mask = 2, .physics = true, .sensor = true, .shape = 2,
                        .density = 0.75f, .restitution = 0.25f, .group = -3, .linearDamping = 0.5f,
                        .angularDamping = 0.625f, .friction = 0.875f, .awake = false, .kinematic = true,
                        .vertices = {{1.0f, 2.0f}, {3.0f, 4.0f}},
                        .events = {{EV_STEP, 0, 2}, {EV_CREATE, 0, 1}, {EV_COLLISION, 1, 3}, {EV_ALARM, 11, 7}}};
    DataFileObject child{.name = "oChild", .parent = 0, .events = {{EV_DRAW, 0, 4}}};
    DataFileObject empty{.emptySlot = true};
    std::string log;
    ASSERT_TRUE(Load(Game({base, child, empty}), &log)) << log;

    const CObjectDef* b = Object_GetDef(0);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "oBase");
    EXPECT_EQ(b->objectIndex, 0);
    EXPECT_EQ(b->spriteIndex, 3);
    EXPECT_EQ(b->flags, OBJDEF_SOLID | OBJDEF_PERSISTENT | OBJDEF_FRESH | OBJDEF_COLLISION_SPREAD);
    EXPECT_EQ(b->depth, -7);
    EXPECT_EQ(b->maskIndex, 2);
    EXPECT_EQ(b->parentIndex, -1);
    EXPECT_TRUE(b->usesPhysics);
    EXPECT_TRUE(b->physicsSensor);
    EXPECT_EQ(b->physicsShapeKind, 2);
    EXPECT_EQ(b->physicsDensity, 0.75f);
    EXPECT_EQ(b->physicsRestitution, 0.25f);
    EXPECT_EQ(b->physicsGroup, -3);
    EXPECT_EQ(b->physicsLinearDamping, 0.5f);
    EXPECT_EQ(b->physicsAngularDamping, 0.625f);
    EXPECT_EQ(b->physicsFriction, 0.875f);
    EXPECT_FALSE(b->physicsStartAwake);
    EXPECT_TRUE(b->physicsKinematic);
    ASSERT_EQ(b->physicsShapePoints.size(), 2u);
    EXPECT_EQ(b->physicsShapePoints[1].x, 3.0f);
    EXPECT_EQ(b->physicsShapePoints[1].y, 4.0f);

    // Code index k runs compiled row k, for own and inherited events.
    EXPECT_EQ(RowOf(0, EV_STEP, 0), 2);
    EXPECT_EQ(RowOf(0, EV_CREATE, 0), 1);
    EXPECT_EQ(RowOf(0, EV_COLLISION, 1), 3);
    EXPECT_EQ(RowOf(0, EV_ALARM, 11), 7);
    EXPECT_EQ(RowOf(1, EV_DRAW, 0), 4);
    EXPECT_EQ(RowOf(1, EV_STEP, 0), 2);
    EXPECT_EQ(Object_GetEvent(Object_GetDef(1), EV_STEP, 0)->owner, 0);
    EXPECT_EQ(Object_GetOwnEvent(Object_GetDef(1), EV_STEP, 0), nullptr);
    EXPECT_EQ(RowOf(0, EV_DRAW, 0), -1);

    const CObjectDef* c = Object_GetDef(1);
    EXPECT_EQ(c->parent, b);
    EXPECT_EQ(c->flags, OBJDEF_VISIBLE | OBJDEF_FRESH | OBJDEF_COLLISION_SPREAD);
    EXPECT_EQ(Object_GetDef(2), nullptr);
    EXPECT_STREQ(Object_GetName(2), "<undefined>");
    EXPECT_STREQ(Object_GetName(1), "oChild");
    EXPECT_EQ(Object_FindByName("oChild"), 1);
    EXPECT_EQ(Object_FindByName("ochild"), -1);

    // The internal object follows the entries.
    EXPECT_EQ(Object_GetInternalIndex(), 3);
    EXPECT_EQ(Object_GetCount(), 4);
    ASSERT_NE(Object_GetDef(3), nullptr);
    EXPECT_STREQ(Object_GetDef(3)->name, "__QXInternalObject__3");
    EXPECT_EQ(Object_GetDef(3)->events.count, 0);
}

TEST_F(ObjtChunkTest, PhysicsBlockFollowsTheFormatVersion)
{
    const struct {
        const char* name;
        uint8_t version;
        float friction;
        bool awake;
        bool kinematic;
    } cases[] = {
        {"version 8: defaults", 8, 0.2f, true, false},
        {"version 9: from the record", 9, 0.5f, false, true},
        {"version 15: from the record", 15, 0.5f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileObject o{.name = "o", .physics = true, .density = 0.3f, .friction = 0.5f, .awake = false,
                         .kinematic = true, .vertices = {{5.0f, 6.0f}}, .events = {{EV_STEP, 0, 6}}};
        std::string log;
        ASSERT_TRUE(Load(Game({o}, c.version), &log)) << log;
        const CObjectDef* def = Object_GetDef(0);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->physicsFriction, c.friction);
        EXPECT_EQ(def->physicsStartAwake, c.awake);
        EXPECT_EQ(def->physicsKinematic, c.kinematic);
        EXPECT_EQ(def->physicsDensity, 0.3f);
        ASSERT_EQ(def->physicsShapePoints.size(), 1u);
        EXPECT_EQ(def->physicsShapePoints[0].y, 6.0f);
        // The event table follows the vertices.
        EXPECT_EQ(RowOf(0, EV_STEP, 0), 6);
    }
}

TEST_F(ObjtChunkTest, SpriteMarkerBitIsClearedOnlyForPlainIndices)
{
    const struct {
        const char* name;
        uint32_t stored;
        int32_t expected;
    } cases[] = {
        {"none", 0xFFFFFFFFu, -1},
        {"plain index", 7u, 7},
        {"marked index", 0x80000005u, 5},
        {"bit 28 keeps the value", 0x90000005u, int32_t(0x90000005u)},
        {"bit 30 keeps the value", 0xC0000001u, int32_t(0xC0000001u)},
    };
    std::vector<DataFileObject> objects;
    for (const auto& c : cases) objects.push_back({.name = c.name, .sprite = int32_t(c.stored)});
    std::string log;
    ASSERT_TRUE(Load(Game(objects), &log)) << log;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_NE(Object_GetDef(int32_t(i)), nullptr);
        EXPECT_EQ(Object_GetDef(int32_t(i))->spriteIndex, cases[i].expected);
    }
}

TEST_F(ObjtChunkTest, ParentCycleRefusesTheFile)
{
    const struct {
        const char* name;
        std::vector<int32_t> parents;
    } cases[] = {
        {"own parent", {0}},
        {"two objects", {1, 0}},
        {"cycle above a chain", {1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DataFileObject> objects;
        for (int32_t parent : c.parents) objects.push_back({.name = "o", .parent = parent, .events = {{EV_STEP, 0, 0}}});
        std::string log;
        EXPECT_FALSE(Load(Game(objects), &log));
        EXPECT_NE(log.find("Creating a cycle in the parent relation."), std::string::npos) << log;
        // Nothing is left linked for a later walk to loop on.
        for (size_t i = 0; i < c.parents.size(); ++i) {
            ASSERT_NE(Object_GetDef(int32_t(i)), nullptr);
            EXPECT_EQ(Object_GetDef(int32_t(i))->parent, nullptr);
        }
    }
}

TEST_F(ObjtChunkTest, EventCodeIndexOutsideTheCodeEntriesRefusesTheFile)
{
    const int32_t rows = int32_t(std::size(kRows));
    for (int32_t index : {-1, rows, 1 << 30}) {
        SCOPED_TRACE(index);
        std::string log;
        EXPECT_FALSE(Load(Game({{.name = "o", .events = {{EV_STEP, 0, index}}}}), &log));
        EXPECT_NE(log.find("code index outside the code entries"), std::string::npos) << log;
    }
    std::string log;
    EXPECT_TRUE(Load(Game({{.name = "o", .events = {{EV_STEP, 0, rows - 1}}}}), &log)) << log;
}

TEST_F(ObjtChunkTest, CountLargerThanTheChunkRefusesTheFile)
{
    std::vector<uint8_t> bytes = DataFileWriter().Gen8({}).Raw("OBJT", {0xFF, 0xFF, 0x00, 0x00}).Strg().Finish();
    std::string log;
    EXPECT_FALSE(Load(bytes, &log));
    EXPECT_NE(log.find("count too large"), std::string::npos) << log;
}

} // namespace
} // namespace world_test
