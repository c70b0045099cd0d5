// InstanceIterator over every kind of target, and walks whose body changes
// the list being walked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/global_scope.h"
#include "engine/core/variable_access.h"
#include "engine/world/instance_iterator.h"
#include "world_test_support.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace world_test {
namespace {

std::vector<QXObjectBase*> Walk(int32_t target, QXObjectBase* self, QXObjectBase* other, bool deactivated)
{
    std::vector<QXObjectBase*> seen;
    InstanceIterator it;
    for (it.Init(target, self, other, deactivated); it.Current(); it.Next()) {
        seen.push_back(it.Current());
        if (seen.size() > 100) break;
    }
    EXPECT_EQ(it.Current(), nullptr);
    return seen;
}

class InstanceIteratorTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Def(0);    // P
        Def(1, 0); // C, child of P
        Def(2);    // D
        Link();
        p = New(0, 1.0f);
        c = New(1, 2.0f);
        d = New(2, 3.0f);
        // Changed from D to C this step: still in D's lists until the phase ends.
        changed = New(2, 4.0f);
        changed->SetObjectIndex(1);
        // Deactivated instances sit outside the object lists.
        asleep = new CInstance(0.0f, 0.0f, 300000, 1, false);
        asleep->instanceFlags |= INSTFLAG_DEACTIVATED;
        Room_AddActiveInstance(&m_room.deactivatedInstances, asleep);
        Instance_GetIdMap().Insert(asleep->id, asleep);
        ++g_InstanceLiveCount;
    }

    CInstance* p = nullptr;
    CInstance* c = nullptr;
    CInstance* d = nullptr;
    CInstance* changed = nullptr;
    CInstance* asleep = nullptr;
};

TEST_F(InstanceIteratorTest, EachTargetYieldsItsInstances)
{
    QXObjectBase* global = Global_CreateObject(0);

    using List = std::vector<QXObjectBase*>;
    const struct {
        const char* name;
        int32_t target;
        bool deactivated;
        List expected;
    } cases[] = {
        {"self", TARGET_SELF, false, {d}},
        {"other", TARGET_OTHER, false, {c}},
        {"global", TARGET_GLOBAL, false, {global}},
        {"all, room order", TARGET_ALL, false, {p, c, d, changed}},
        {"instance id", c->id, false, {c}},
        {"missing instance id", 100000 + 77, false, {}},
        {"parent: object and descendants", 0, false, {p, c}},
        {"child: its list, then changed into it", 1, false, {c, changed}},
        {"old object keeps a changed instance until the phase ends", 2, false, {d, changed}},
        {"deactivated descendants on request", 0, true, {p, c, asleep}},
        {"deactivated of the object itself", 1, true, {c, changed, asleep}},
        {"no deactivated of another object", 2, true, {d, changed}},
        {"noone", TARGET_NOONE, false, {}},
        {"object with no definition", 50, false, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Walk(t.target, d, c, t.deactivated), t.expected);
    }
    Global_Free();
}

TEST_F(InstanceIteratorTest, NoRoomMeansNothingForAllAndDeactivated)
{
    g_RunRoom = nullptr;
    EXPECT_TRUE(Walk(TARGET_ALL, p, p, false).empty());
    EXPECT_EQ(Walk(0, p, p, true), (std::vector<QXObjectBase*>{p, c}));
}

TEST_F(InstanceIteratorTest, ActivationChangedInstancesOfTheExactObjectFollow)
{
    g_InstanceRunLists.activationChanged = {d, changed, asleep};
    EXPECT_EQ(Walk(1, p, p, false), (std::vector<QXObjectBase*>{c, changed, changed, asleep}));
}

TEST_F(InstanceIteratorTest, BodyMayAddOrRemoveInstancesOfTheWalkedObject)
{
    // Removing the current instance must not skip its successor.
    CInstance* c2 = New(1);
    std::vector<QXObjectBase*> seen;
    InstanceIterator it;
    for (it.Init(0, p, p, false); it.Current(); it.Next()) {
        seen.push_back(it.Current());
        if (it.Current() == c) Object_RemoveInstance(c->objectDef, c);
    }
    EXPECT_EQ(seen, (std::vector<QXObjectBase*>{p, c, c2}));

    // An instance added during the walk is reached at the end.
    seen.clear();
    CInstance* added = nullptr;
    for (it.Init(0, p, p, false); it.Current(); it.Next()) {
        seen.push_back(it.Current());
        if (!added) added = New(0);
    }
    EXPECT_EQ(seen, (std::vector<QXObjectBase*>{p, c2, added}));
    Object_AddInstance(c->objectDef, c);
}

} // namespace
} // namespace world_test
