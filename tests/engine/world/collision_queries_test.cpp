#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/world/collision_test_support.h"
#include "engine/world/collision_tree.h"

namespace {

using collision_test::CollisionTest;

// A (0) with child B (1), C (2), and a probe object (3): a1 at (0, 0), b1 at
// (100, 0), c1 at (200, 0), each 16 x 16; the probe stands far away.
class CollisionQueryTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        BoxDef(0);
        BoxDef(1, 0);
        BoxDef(2);
        BoxDef(3);
        Link();
        a1 = Place(0, 0.0f, 0.0f);
        b1 = Place(1, 100.0f, 0.0f);
        c1 = Place(2, 200.0f, 0.0f);
        probe = Place(3, 1000.0f, 1000.0f);
    }

    static std::vector<int32_t> Sorted(std::vector<int32_t> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::string Raised(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const QXDKLException& e) {
            return world_test::RaisedMessage(e);
        }
        return "<nothing raised>";
    }

    CInstance* a1 = nullptr;
    CInstance* b1 = nullptr;
    CInstance* c1 = nullptr;
    CInstance* probe = nullptr;
};

TEST_F(CollisionQueryTest, EveryQueryHonoursObjectInstanceAndAllTargets)
{
    struct Query {
        const char* name;
        const char* single; // the single-result form
        std::vector<RValue> before; // arguments before the target
        std::vector<RValue> after;  // arguments after it (list forms add list and ordered)
        std::vector<CInstance*> hits; // what the shape reaches
    };
    const std::vector<Query> queries = {
        {"collision_rectangle_list", "collision_rectangle", {-10, -10, 300, 20}, {0, 0}, {a1, b1, c1}},
        {"collision_line_list", "collision_line", {-10, 8, 300, 8}, {0, 0}, {a1, b1, c1}},
        {"collision_circle_list", "collision_circle", {100, 8, 120}, {0, 0}, {a1, b1, c1}},
        {"collision_ellipse_list", "collision_ellipse", {-10, -10, 330, 26}, {0, 0}, {a1, b1, c1}},
        {"collision_point_list", "collision_point", {108, 8}, {0, 0}, {b1}},
        {"instance_position_list", "instance_position", {108, 8}, {}, {b1}},
        {"instance_place_list", "instance_place", {190, 0}, {}, {c1}},
    };
    struct Target {
        const char* name;
        int32_t value;
        std::vector<CInstance*> matches;
    };
    const std::vector<Target> targets = {
        {"child object", 1, {b1}},
        {"object with its child", 0, {a1, b1}},
        {"other object", 2, {c1}},
        {"instance id", c1->id, {c1}},
        {"noone", COLLISION_TARGET_NOONE, {}},
        {"self", COLLISION_TARGET_SELF, {}},
        {"other", COLLISION_TARGET_OTHER, {}},
        {"all", COLLISION_TARGET_ALL, {a1, b1, c1}},
    };
    for (const Target& t : targets) {
        for (const Query& q : queries) {
            std::vector<int32_t> expected;
            for (CInstance* i : q.hits) {
                if (std::find(t.matches.begin(), t.matches.end(), i) != t.matches.end()) expected.push_back(i->id);
            }
            std::sort(expected.begin(), expected.end());
            std::vector<RValue> args = q.before;
            args.emplace_back(t.value);
            args.insert(args.end(), q.after.begin(), q.after.end());

            const std::vector<int32_t> ids = Sorted(ListIds(q.name, probe, args, false));
            EXPECT_EQ(ids, expected) << q.name << " with " << t.name;

            const RValue single = Call(q.single, probe, args);
            if (expected.empty()) {
                EXPECT_EQ(single.val, double(COLLISION_TARGET_NOONE)) << q.single << " with " << t.name;
            } else {
                EXPECT_NE(std::find(expected.begin(), expected.end(), int32_t(single.val)), expected.end())
                    << q.single << " with " << t.name;
            }
            EXPECT_EQ(probe->x, 1000.0f) << "the probe went back";
        }
    }
}

TEST_F(CollisionQueryTest, PlaceMeetingNeverMeetsItselfAndResolvesSelfAndOther)
{
    CInstance* twin = Place(0, 4.0f, 0.0f); // overlaps a1
    struct Case {
        const char* name;
        float x;
        float y;
        int32_t target;
        double expected;
    };
    const Case cases[] = {
        {"self at its own place", 0, 0, COLLISION_TARGET_SELF, 0},
        {"own id", 0, 0, a1->id, 0},
        {"noone", 0, 0, COLLISION_TARGET_NOONE, 0},
        {"own object, met by the twin", 0, 0, 0, 1},
        {"other resolves to the twin", 0, 0, COLLISION_TARGET_OTHER, 1},
        {"moved onto b1 (child of the object)", 96, 0, 0, 1},
        {"moved onto nothing", 50, 50, COLLISION_TARGET_ALL, 0},
        {"all, met by the twin", 0, 0, COLLISION_TARGET_ALL, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("place_meeting", a1, {RValue(int(c.x)), RValue(int(c.y)), RValue(c.target)}, twin).val,
                  c.expected)
            << c.name;
        EXPECT_EQ(a1->x, 0.0f) << c.name;
    }
}

TEST_F(CollisionQueryTest, NotmeWithOwnIdFindsNothingAndSkipsSelfOtherwise)
{
    EXPECT_EQ(Call("collision_rectangle", a1, {0, 0, 8, 8, a1->id, 0, 1}).val, double(COLLISION_TARGET_NOONE));
    EXPECT_EQ(Call("collision_rectangle", a1, {0, 0, 8, 8, a1->id, 0, 0}).val, double(a1->id));
    EXPECT_EQ(Call("collision_rectangle", a1, {0, 0, 8, 8, 0, 0, 1}).val, double(COLLISION_TARGET_NOONE));
    EXPECT_EQ(Call("collision_line", a1, {0, 8, 120, 8, 0, 0, 1}).val, double(b1->id));
    EXPECT_EQ(Call("collision_point", a1, {8, 8, COLLISION_TARGET_ALL, 0, 1}).val, double(COLLISION_TARGET_NOONE));
    EXPECT_EQ(Call("collision_circle", a1, {8, 8, 4, a1->id, 0, 1}).val, double(COLLISION_TARGET_NOONE));
}

TEST_F(CollisionQueryTest, RectangleCornersAreTruncatedForTheSearchOnly)
{
    // c1 covers x 200..215; the search rectangle starts at trunc(215.5).
    struct Case {
        const char* name;
        double x1;
        double x2;
        double expected;
    };
    const Case cases[] = {
        {"fraction inside the last column", 215.5, 230.0, double(c1->id)},
        {"starts one past the box", 216.0, 230.0, double(COLLISION_TARGET_NOONE)},
        {"reaches the first column", 180.0, 200.0, double(c1->id)},
        {"ends just before the box", 180.0, 199.9, double(COLLISION_TARGET_NOONE)},
    };
    for (const Case& c : cases) {
        RValue x1;
        x1.val = c.x1;
        x1.kind = VALUE_REAL;
        RValue x2;
        x2.val = c.x2;
        x2.kind = VALUE_REAL;
        const std::vector<RValue> args = {x1, RValue(4), x2, RValue(8), RValue(2), RValue(0), RValue(0)};
        EXPECT_EQ(Call("collision_rectangle", nullptr, args).val, c.expected)
            << c.name;
    }
}

TEST_F(CollisionQueryTest, PositionMeetingTestsTheTruncatedPointOnlyInTheTree)
{
    // Box -16..-1: the point -0.5 lies inside it, its truncation 0 does not.
    CInstance* left = Place(2, -16.0f, 0.0f);
    RValue x;
    x.val = -0.5;
    x.kind = VALUE_REAL;
    const RValue byObject = Call("position_meeting", nullptr, {x, RValue(4), RValue(2)});
    EXPECT_EQ(byObject.Kind(), VALUE_BOOL);
    EXPECT_EQ(byObject.val, 0.0);
    EXPECT_EQ(Call("position_meeting", nullptr, {x, RValue(4), RValue(left->id)}).val, 1.0);
    EXPECT_EQ(Call("position_meeting", left, {x, RValue(4), RValue(COLLISION_TARGET_SELF)}).val, 1.0);
    EXPECT_EQ(Call("position_empty", nullptr, {x, RValue(4)}).val, 0.0);
    EXPECT_EQ(Call("position_empty", nullptr, {RValue(50), RValue(50)}).val, 1.0);
}

TEST_F(CollisionQueryTest, PlaceFreeSeesOnlySolidsAndPlaceEmptySeesEverything)
{
    CInstance* wall = Place(2, 300.0f, 0.0f);
    wall->instanceFlags |= INSTFLAG_SOLID;
    Collision_Enqueue(wall);
    struct Case {
        const char* name;
        int x;
        double placeFree;
        double placeEmpty;
        double placeEmptyOfB;
    };
    const Case cases[] = {
        {"onto the solid wall", 296, 0, 0, 1},
        {"onto non-solid c1", 196, 1, 0, 1},
        {"onto b1", 96, 1, 0, 0},
        {"open floor", 500, 1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("place_free", a1, {c.x, 0}).val, c.placeFree) << c.name;
        EXPECT_EQ(Call("place_empty", a1, {c.x, 0}).val, c.placeEmpty) << c.name;
        EXPECT_EQ(Call("place_empty", a1, {c.x, 0, 1}).val, c.placeEmptyOfB) << c.name;
        EXPECT_EQ(a1->x, 0.0f) << c.name;
    }
}

TEST_F(CollisionQueryTest, OrderedListsStartWithTheNearest)
{
    EXPECT_EQ(ListIds("collision_line_list", nullptr, {-10, 8, 300, 8, COLLISION_TARGET_ALL, 0, 0}),
              (std::vector<int32_t>{a1->id, b1->id, c1->id}));
    EXPECT_EQ(ListIds("collision_line_list", nullptr, {300, 8, -10, 8, COLLISION_TARGET_ALL, 0, 0}),
              (std::vector<int32_t>{c1->id, b1->id, a1->id}));
    EXPECT_EQ(ListIds("collision_rectangle_list", nullptr, {150, -10, 400, 20, COLLISION_TARGET_ALL, 0, 0}),
              (std::vector<int32_t>{c1->id}));
    EXPECT_EQ(ListIds("collision_circle_list", nullptr, {60, 8, 60, COLLISION_TARGET_ALL, 0, 0}),
              (std::vector<int32_t>{b1->id, a1->id}));
}

TEST_F(CollisionQueryTest, SortByDistancePutsInstancesWithoutADistanceLast)
{
    // Distances 300, NaN, 10, 200 from the origin: with NaN compared as a
    // number the insertion order leaves 300 before 200.
    CInstance* lost = Place(2, 0.0f, 0.0f);
    lost->x = std::numeric_limits<float>::quiet_NaN();
    a1->x = 10.0f;
    b1->x = 200.0f;
    c1->x = 300.0f;
    CollisionHits hits = {c1, lost, a1, b1};
    Collision_SortByDistance(&hits, 0.0, 0.0);
    EXPECT_EQ(hits, (CollisionHits{a1, b1, c1, lost}));
}

TEST_F(CollisionQueryTest, ListsAppendToTheCallersList)
{
    const int32_t id = DS_NewListIndex();
    g_DSLists.slots[id] = new CDS_List();
    g_DSLists.slots[id]->Add(RValue(7));
    const RValue count = Call("instance_position_list", nullptr, {8, 8, COLLISION_TARGET_ALL, id, 0});
    EXPECT_EQ(count.val, 1.0);
    ASSERT_EQ(g_DSLists.slots[id]->GetSize(), 2);
    EXPECT_EQ(g_DSLists.slots[id]->GetItem(0)->val, 7.0);
    EXPECT_EQ(g_DSLists.slots[id]->GetItem(1)->val, double(a1->id));
    DS_DestroyList(id);
}

TEST_F(CollisionQueryTest, BadArgumentsRaise)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing list", [] { Call("collision_point_list", nullptr, {8, 8, 0, 0, 0, 9999, 0}); },
         "Data structure with index does not exist."},
        {"place_meeting without an instance", [] { Call("place_meeting", nullptr, {0, 0, 0}); },
         "current self is not an instance"},
        {"instance_place without an instance", [] { Call("instance_place", nullptr, {0, 0, 0}); },
         "current self is not an instance"},
        {"place_free without an instance", [] { Call("place_free", nullptr, {0, 0}); },
         "current self is not an instance"},
        {"change into a missing object", [] { Call("position_change", nullptr, {8, 8, 99, 0}); },
         "Asking to change into non-existing object: 99"},
        {"too few arguments", [] { Call("collision_point", nullptr, {8, 8}); },
         "collision_point() - wrong number of arguments"},
        {"place_empty with one argument", [] { Call("place_empty", nullptr, {8}); },
         "place_empty() - wrong number of arguments"},
    };
    for (const Case& c : cases) EXPECT_EQ(Raised(c.call), c.message) << c.name;
}

TEST_F(CollisionQueryTest, PlaceSnapped)
{
    struct Case {
        const char* name;
        float x;
        double hsnap;
        double vsnap;
        double expected;
    };
    const Case cases[] = {
        {"on both grids", 32.0f, 16, 16, 1},
        {"off the horizontal grid", 32.0f, 10, 0, 0},
        {"no grid", 33.0f, 0, 0, 1},
        {"negative snap not tested", 33.0f, -4, 16, 1},
        {"within a thousandth", 32.0005f, 16, 0, 1},
        {"two thousandths off", 32.002f, 16, 0, 0},
        {"vertical grid misses", 32.0f, 16, 20, 0},
    };
    for (const Case& c : cases) {
        a1->x = c.x;
        a1->y = 48.0f;
        RValue h;
        h.val = c.hsnap;
        h.kind = VALUE_REAL;
        RValue v;
        v.val = c.vsnap;
        v.kind = VALUE_REAL;
        EXPECT_EQ(Call("place_snapped", a1, {h, v}).val, c.expected) << c.name;
    }
}

TEST_F(CollisionQueryTest, PositionDestroyMarksOnlyInstancesContainingThePoint)
{
    CInstance* twin = Place(0, 4.0f, 0.0f);
    Call("position_destroy", nullptr, {10, 8});
    EXPECT_TRUE(a1->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_TRUE(twin->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_FALSE(b1->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_EQ(Call("collision_point", nullptr, {10, 8, COLLISION_TARGET_ALL, 0, 0}).val,
              double(COLLISION_TARGET_NOONE));
}

} // namespace
