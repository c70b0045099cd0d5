#include "engine/debug/debug_pick.h"

#include <gtest/gtest.h>

#include "engine/assets/sprite_table.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/world/instance_test_support.h"

namespace {

class DebugPickTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        AddObject(0, CObjectDef{});
        CSprite box;
        box.width = box.height = 10;
        box.frameCount = 1;
        box.bboxRight = box.bboxBottom = 9;
        AddSprite(1, box);
    }
    CInstance* Listed(float x, float y)
    {
        CInstance* i = New(x, y, 0);
        i->SetSpriteIndex(1);
        Room_AddActiveInstance(&list, i);
        return i;
    }
    void TearDown() override
    {
        while (list.head) Room_RemoveActiveInstance(&list, list.head);
        InstanceTest::TearDown();
    }
    InstanceList list;
};

TEST_F(DebugPickTest, TheFirstEligibleInstanceUnderThePointInListOrder)
{
    CInstance* marked = Listed(0, 0);
    CInstance* deactivated = Listed(0, 0);
    CInstance* first = Listed(0, 0);
    Listed(0, 0);
    CInstance* apart = Listed(50, 50);
    marked->instanceFlags |= INSTFLAG_DESTROYED;
    deactivated->instanceFlags |= INSTFLAG_DEACTIVATED;
    EXPECT_EQ(Debug_PickInstanceAt(list, 5, 5), first->id);
    EXPECT_EQ(Debug_PickInstanceAt(list, 55, 55), apart->id);
    EXPECT_EQ(Debug_PickInstanceAt(list, 30, 30), -1);
    marked->instanceFlags &= ~INSTFLAG_DESTROYED;
    deactivated->instanceFlags &= ~INSTFLAG_DEACTIVATED;
}

} // namespace
