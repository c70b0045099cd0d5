// Parent linking and event inheritance, collision-event spreading, the
// event-key hash and the registry services of object definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "world_test_support.h"

namespace world_test {
namespace {

using ObjectDefTest = WorldTest;

TEST_F(ObjectDefTest, NearestAncestorDefinitionOfAnEventWins)
{
    CObjectDef* g = Def(0);
    CObjectDef* p = Def(1, 0);
    CObjectDef* c = Def(2, 1);
    AddEvent(g, EVENT_STEP, 0, 1);
    AddEvent(g, EVENT_CREATE, 0, 5);
    AddEvent(p, EVENT_STEP, 0, 2);
    CEvent* own = AddEvent(c, EVENT_DRAW, 0, 3);
    Link();

    const struct {
        const char* name;
        const CObjectDef* def;
        int32_t type;
        int32_t owner; // -1: no event
    } cases[] = {
        {"child takes the parent's Step", c, EVENT_STEP, 1},
        {"child takes the grandparent's Create", c, EVENT_CREATE, 0},
        {"child keeps its own Draw", c, EVENT_DRAW, 2},
        {"parent keeps its own Step", p, EVENT_STEP, 1},
        {"grandparent has no Draw", g, EVENT_DRAW, -1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const CEvent* event = Object_GetEvent(t.def, t.type, 0);
        EXPECT_EQ(event ? event->owner : -1, t.owner);
    }
    // Inherited events are the ancestor's objects, not copies.
    EXPECT_EQ(Object_GetEvent(c, EVENT_STEP, 0), Object_GetEvent(p, EVENT_STEP, 0));
    EXPECT_EQ(Object_GetOwnEvent(c, EVENT_DRAW, 0), own);
    EXPECT_EQ(Object_GetOwnEvent(c, EVENT_STEP, 0), nullptr);
    EXPECT_EQ(c->parent, p);
    EXPECT_EQ(p->children.count, 1);

    c->RemoveInheritedEvents();
    EXPECT_EQ(c->events.count, 1);
    EXPECT_EQ(Object_GetEvent(c, EVENT_DRAW, 0), own);
}

TEST_F(ObjectDefTest, CollisionWithAParentSpreadsToItsDescendants)
{
    CObjectDef* a = Def(0);
    Def(1);        // X
    Def(2, 1);     // Y, child of X
    Def(3, 1);     // Z, child of X
    Def(4, 3);     // W, grandchild of X
    CObjectDef* b = Def(5, 0); // B, child of A
    CEvent* withX = AddEvent(a, EVENT_COLLISION, 1, 1);
    CEvent* withY = AddEvent(a, EVENT_COLLISION, 2, 2);
    Link();

    const struct {
        const CObjectDef* def;
        int32_t other;
        const CEvent* expected;
    } cases[] = {
        {a, 1, withX}, {a, 2, withY}, {a, 3, withX}, {a, 4, withX},
        {b, 1, withX}, {b, 2, withY}, {b, 3, withX}, {b, 4, withX},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.def->name << " with " << t.other);
        EXPECT_EQ(Object_GetEvent(t.def, EVENT_COLLISION, t.other), t.expected);
    }
    EXPECT_EQ(Object_GetEvent(a, EVENT_COLLISION, 5), nullptr);
    EXPECT_TRUE(a->flags & OBJDEF_COLLISION_SPREAD);
}

TEST_F(ObjectDefTest, EventKeysHashApartAndNeverToTheEmptyMark)
{
    // Low words of the map's own probing: keys of one type differ only in
    // the subtype, and every type's row must stay findable.
    CObjectDef* def = Def(0);
    std::set<uint64_t> keys;
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        for (int32_t subtype : {0, 1, 2, 127, 128, 255, 256, 0x7FFFFFFF}) {
            AddEvent(def, type, subtype, 0);
            keys.insert(Event_Key(type, subtype));
        }
    }
    EXPECT_EQ(def->events.count, int32_t(keys.size()));
    for (uint64_t key : keys) {
        EXPECT_TRUE(Object_HasEvent(def, Event_KeyType(key), Event_KeySubtype(key))) << std::hex << key;
    }
    EXPECT_EQ(Event_Key(3, 2), (uint64_t(3) << 32) | 2u);
}

TEST_F(ObjectDefTest, KeyWhoseMaskedHashWouldBeZeroIsStillFound)
{
    // key x C = 0x7FFFFFFF << 32 gives high word 0x7FFFFFFF, plus 1 is
    // 0x80000000: zero once masked to 31 bits, the map's empty mark.
    constexpr uint64_t kC = 0x9E3779B97F4A7C55ull;
    uint64_t inverse = kC; // Newton's iteration doubles the correct low bits
    for (int i = 0; i < 6; ++i) inverse *= 2 - kC * inverse;
    ASSERT_EQ(kC * inverse, 1u);
    const uint64_t key = (uint64_t(0x7FFFFFFF) << 32) * inverse;
    ASSERT_EQ(uint32_t((key * kC) >> 32) + 1u, 0x80000000u);

    CObjectDef* def = Def(0);
    CEvent* event = AddEvent(def, Event_KeyType(key), Event_KeySubtype(key), 0);
    AddEvent(def, EVENT_STEP, 0, 1);
    EXPECT_EQ(def->events.count, 2);
    EXPECT_EQ(Object_GetEvent(def, Event_KeyType(key), Event_KeySubtype(key)), event);
}

TEST_F(ObjectDefTest, IsChildOfWalksEveryAncestor)
{
    Def(0);
    Def(1, 0);
    CObjectDef* c = Def(2, 1);
    CObjectDef* orphan = Def(3, 40); // parent index names no object
    Link();
    const struct {
        const CObjectDef* def;
        int32_t index;
        bool expected;
    } cases[] = {
        {c, 1, true}, {c, 0, true}, {c, 2, false}, {c, 3, false}, {orphan, 40, true}, {orphan, 0, false},
        {nullptr, 0, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << (t.def ? t.def->name : "null") << " of " << t.index);
        EXPECT_EQ(Object_IsChildOf(t.def, t.index), t.expected);
    }
    EXPECT_EQ(orphan->parent, nullptr);
}

TEST_F(ObjectDefTest, MarkCollisionDescendantsStopsAtCollidingObjects)
{
    CObjectDef* a = Def(0);
    CObjectDef* b = Def(1, 0);
    CObjectDef* c = Def(2, 1);
    CObjectDef* d = Def(3, 0);
    CObjectDef* e = Def(4, 3);
    d->flags |= OBJDEF_COLLISION;
    Link();
    a->MarkCollisionDescendants();
    EXPECT_TRUE(a->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(b->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(c->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_FALSE(d->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_FALSE(e->flags & OBJDEF_ANCESTOR_COLLISION);
}

TEST_F(ObjectDefTest, InternalObjectsTakeTheNextIndexAndAName)
{
    Def(0);
    Def(1);
    const int32_t first = Object_CreateInternal();
    const int32_t second = Object_CreateInternal();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    EXPECT_STREQ(Object_GetDef(3)->name, "__QXInternalObject__3");
    EXPECT_EQ(Object_GetCount(), 4);
    EXPECT_EQ(Object_FindByName("__QXInternalObject__2"), 2);
}

TEST_F(ObjectDefTest, DeleteLeavesNoPointerToTheFreedDefinition)
{
    CObjectDef* p = Def(0);
    CObjectDef* d = Def(1, 0);
    CObjectDef* c = Def(2, 1);
    Link();
    CInstance* instance = New(1);
    EXPECT_EQ(p->recursiveInstances.size(), 1u);

    EXPECT_TRUE(Object_Delete(1));
    EXPECT_EQ(Object_GetDef(1), nullptr);
    EXPECT_EQ(instance->objectDef, nullptr);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(p->children.count, 0);
    EXPECT_TRUE(p->recursiveInstances.empty());
    EXPECT_TRUE(Object_Delete(1));
    (void)d;
}

TEST_F(ObjectDefTest, ResetAllEmptiesEveryInstanceList)
{
    Def(0);
    Def(1, 0);
    Link();
    New(1);
    New(0);
    Object_ResetAll();
    for (int32_t i : {0, 1}) {
        EXPECT_TRUE(Object_GetDef(i)->instances.empty());
        EXPECT_TRUE(Object_GetDef(i)->recursiveInstances.empty());
    }
}

} // namespace
} // namespace world_test
