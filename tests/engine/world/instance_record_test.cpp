#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/core/value_buffer.h"
#include "engine/core/variable_names.h"
#include "engine/world/instance.h"
#include "engine/world/instance_test_support.h"
#include "tests/engine/core/typed_buffer.h"
#include "engine/assets/sprite_table.h"

namespace {

struct FieldCase {
    const char* name;
    std::function<double(const CInstance&)> get;
};

const FieldCase kRecordFields[] = {
    {"id", [](const CInstance& c) { return c.id; }},
    {"objectIndex", [](const CInstance& c) { return c.objectIndex; }},
    {"spriteIndex", [](const CInstance& c) { return c.spriteIndex; }},
    {"imageIndex", [](const CInstance& c) { return c.imageIndex; }},
    {"imageSpeed", [](const CInstance& c) { return c.imageSpeed; }},
    {"imageXScale", [](const CInstance& c) { return c.imageXScale; }},
    {"imageYScale", [](const CInstance& c) { return c.imageYScale; }},
    {"imageAngle", [](const CInstance& c) { return c.imageAngle; }},
    {"imageAlpha", [](const CInstance& c) { return c.imageAlpha; }},
    {"imageBlend", [](const CInstance& c) { return c.imageBlend; }},
    {"maskIndex", [](const CInstance& c) { return c.maskIndex; }},
    {"depth", [](const CInstance& c) { return c.depth; }},
    {"x", [](const CInstance& c) { return c.x; }},
    {"y", [](const CInstance& c) { return c.y; }},
    {"xstart", [](const CInstance& c) { return c.xstart; }},
    {"ystart", [](const CInstance& c) { return c.ystart; }},
    {"xprevious", [](const CInstance& c) { return c.xprevious; }},
    {"yprevious", [](const CInstance& c) { return c.yprevious; }},
    {"direction", [](const CInstance& c) { return c.direction; }},
    {"speed", [](const CInstance& c) { return c.speed; }},
    {"friction", [](const CInstance& c) { return c.friction; }},
    {"gravityDirection", [](const CInstance& c) { return c.gravityDirection; }},
    {"gravity", [](const CInstance& c) { return c.gravity; }},
    {"hspeed", [](const CInstance& c) { return c.hspeed; }},
    {"vspeed", [](const CInstance& c) { return c.vspeed; }},
    {"bbox.left", [](const CInstance& c) { return c.bbox.left; }},
    {"bbox.top", [](const CInstance& c) { return c.bbox.top; }},
    {"bbox.right", [](const CInstance& c) { return c.bbox.right; }},
    {"bbox.bottom", [](const CInstance& c) { return c.bbox.bottom; }},
    {"alarm0", [](const CInstance& c) { return c.alarms[0]; }},
    {"alarm11", [](const CInstance& c) { return c.alarms[11]; }},
    {"layerId", [](const CInstance& c) { return c.layerId; }},
    {"pathIndex", [](const CInstance& c) { return c.pathTimeline->pathIndex; }},
    {"pathPosition", [](const CInstance& c) { return c.pathTimeline->pathPosition; }},
    {"pathPositionPrevious", [](const CInstance& c) { return c.pathTimeline->pathPositionPrevious; }},
    {"pathSpeed", [](const CInstance& c) { return c.pathTimeline->pathSpeed; }},
    {"pathScale", [](const CInstance& c) { return c.pathTimeline->pathScale; }},
    {"pathOrientation", [](const CInstance& c) { return c.pathTimeline->pathOrientation; }},
    {"pathEndAction", [](const CInstance& c) { return c.pathTimeline->pathEndAction; }},
    {"pathAnchorX", [](const CInstance& c) { return c.pathTimeline->pathAnchorX; }},
    {"pathAnchorY", [](const CInstance& c) { return c.pathTimeline->pathAnchorY; }},
    {"timelineIndex", [](const CInstance& c) { return c.pathTimeline->timelineIndex; }},
    {"timelinePrevious", [](const CInstance& c) { return c.pathTimeline->timelinePrevious; }},
    {"timelinePosition", [](const CInstance& c) { return c.pathTimeline->timelinePosition; }},
    {"timelineSpeed", [](const CInstance& c) { return c.pathTimeline->timelineSpeed; }},
};

class InstanceRecordTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        CSprite sprite;
        sprite.frameCount = 8;
        sprite.bboxRight = 15;
        sprite.bboxBottom = 7;
        AddSprite(3, sprite);
        AddSprite(4, sprite);
        CObjectDef def;
        def.spriteIndex = 3;
        def.flags = OBJDEF_VISIBLE | OBJDEF_SOLID;
        m_def = AddObject(2, def);
    }

    // An instance with no field left at its default.
    CInstance* Busy()
    {
        CInstance* i = New(10.25f, -7.5f, 2);
        i->id = 123456;
        i->SetSpriteIndex(4);
        i->imageIndex = 2.5f;
        i->imageSpeed = 0.25f;
        i->SetImageXScale(-1.5f);
        i->SetImageYScale(3);
        i->SetImageAngle(30);
        i->imageAlpha = 0.75f;
        i->imageBlend = 0xFF00FF;
        i->maskIndex = 3;
        i->depth = -12.5f;
        i->xstart = 1;
        i->ystart = 2;
        i->xprevious = 3;
        i->yprevious = 4;
        i->SetSpeed(2);
        i->SetDirection(135);
        i->friction = 0.125f;
        i->gravityDirection = 180;
        i->gravity = 0.5f;
        i->instanceFlags |= INSTFLAG_PERSISTENT | INSTFLAG_TIMELINE_RUNNING | INSTFLAG_CREATED;
        i->instanceFlags &= ~INSTFLAG_VISIBLE;
        for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) i->alarms[a] = a * 3 - 1;
        i->layerId = 77;
        PathTimelineState* p = i->GetPathTimeline();
        *p = PathTimelineState{5, 0.5f, 0.25f, 3, 1.5f, 90, 2, 11, 12, 6, 0.5f, 7.5f, 2};
        RValue_SetString(i->GetSlotByName("recordName"), "saved");
        RValue* score = i->GetSlotByName("recordScore");
        score->val = 1234.5;
        score->kind = VALUE_REAL;
        return i;
    }

    CObjectDef* m_def = nullptr;
};

TEST_F(InstanceRecordTest, RoundTripRestoresEveryField)
{
    CInstance* writer = Busy();
    TypedBuffer buffer;
    writer->WriteToBuffer(&buffer);

    CInstance* reader = New(0, 0, -1);
    reader->instanceFlags |= INSTFLAG_ON_LAYER; // the reading room's, kept
    reader->ReadFromBuffer(&buffer, true);
    EXPECT_EQ(buffer.next, buffer.items.size());

    ASSERT_NE(reader->pathTimeline, nullptr);
    for (const FieldCase& f : kRecordFields) EXPECT_EQ(f.get(*reader), f.get(*writer)) << f.name;
    EXPECT_EQ(reader->instanceFlags, writer->instanceFlags | INSTFLAG_ON_LAYER);
    EXPECT_EQ(reader->objectDef, m_def);
    EXPECT_TRUE(Contains(m_def->instances, reader));
    EXPECT_EQ(reader->lastImageCount, -1.0f);

    const RValue* name = reader->FindSlotByName("recordName");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->Kind(), VALUE_STRING);
    EXPECT_STREQ(name->pRefString->text, "saved");
    const RValue* score = reader->FindSlotByName("recordScore");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->val, 1234.5);
}

TEST_F(InstanceRecordTest, OnLayerBitOfTheRecordIsNotApplied)
{
    CInstance* writer = Busy();
    writer->instanceFlags |= INSTFLAG_ON_LAYER;
    TypedBuffer buffer;
    writer->WriteToBuffer(&buffer);
    CInstance* reader = New(0, 0, -1);
    reader->ReadFromBuffer(&buffer, true);
    EXPECT_FALSE(reader->instanceFlags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(reader->instanceFlags, writer->instanceFlags & ~INSTFLAG_ON_LAYER);
}

TEST_F(InstanceRecordTest, RecordLayout)
{
    CInstance* i = New(3, 4, 2);
    i->bbox = BoundingBox{1, 2, 3, 4};
    i->instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
    TypedBuffer buffer;
    i->WriteToBuffer(&buffer);

    std::vector<int32_t> expected = {eBuffer_S32, eBuffer_U32, eBuffer_S32, eBuffer_S32};
    expected.insert(expected.end(), 6, eBuffer_F32);
    expected.insert(expected.end(), {eBuffer_U32, eBuffer_S32, eBuffer_F32});
    expected.insert(expected.end(), 13, eBuffer_F32);
    expected.insert(expected.end(), 4 + 1 + 12 + 1 + 1 + 1, eBuffer_S32); // box, persistent, alarms, no path, layer, no properties
    std::vector<int32_t> types;
    for (const TypedBuffer::Item& item : buffer.items) types.push_back(item.type);
    EXPECT_EQ(types, expected);

    // Box edges go left, right, top, bottom.
    const size_t box = 4 + 6 + 3 + 13;
    EXPECT_EQ(buffer.items[box].number, 1);
    EXPECT_EQ(buffer.items[box + 1].number, 3);
    EXPECT_EQ(buffer.items[box + 2].number, 2);
    EXPECT_EQ(buffer.items[box + 3].number, 4);
}

TEST_F(InstanceRecordTest, WriterRecomputesADirtyBoxAndReaderClampsPathPositions)
{
    CInstance* writer = New(100, 50, 2);
    ASSERT_TRUE(writer->instanceFlags & INSTFLAG_BBOX_DIRTY);
    PathTimelineState* p = writer->GetPathTimeline();
    p->pathPosition = 1.5f;
    p->pathPositionPrevious = -0.5f;
    TypedBuffer buffer;
    writer->WriteToBuffer(&buffer);
    EXPECT_FALSE(writer->instanceFlags & INSTFLAG_BBOX_DIRTY);
    EXPECT_EQ(writer->bbox.right, 115);

    CInstance* reader = New(0, 0, -1);
    reader->ReadFromBuffer(&buffer, true);
    EXPECT_EQ(reader->pathTimeline->pathPosition, 1.0f);
    EXPECT_EQ(reader->pathTimeline->pathPositionPrevious, 0.0f);
    EXPECT_EQ(reader->bbox.right, 115);
}

TEST_F(InstanceRecordTest, ADeactivatedRecordStaysOutOfTheObjectLists)
{
    CInstance* writer = New(0, 0, 2, false);
    writer->instanceFlags |= INSTFLAG_DEACTIVATED;
    TypedBuffer buffer;
    writer->WriteToBuffer(&buffer);
    CInstance* reader = New(0, 0, -1);
    reader->ReadFromBuffer(&buffer, true);
    EXPECT_EQ(reader->objectDef, m_def);
    EXPECT_FALSE(Contains(m_def->instances, reader));
    EXPECT_TRUE(reader->instanceFlags & INSTFLAG_DEACTIVATED);
}

} // namespace
