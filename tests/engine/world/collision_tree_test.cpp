#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/world/collision_test_support.h"
#include "engine/world/collision_tree.h"
#include "engine/world/instance_run_lists.h"

namespace {

// The same tree over plain ids, so the structure tests need no instances.
using IntTree = RTree<int32_t, int, float, 6, 2>;
using Rect = IntTree::Rect;

// Walks the tree checking fill, levels and covers; collects the leaf
// entries. Answers the first broken invariant, empty when none.
std::string CheckNode(const IntTree::Node* node, bool root, int level, std::map<int32_t, Rect>* entries)
{
    if (node->level != level) return "level " + std::to_string(node->level) + " where " + std::to_string(level);
    if (node->count > IntTree::MAXNODES) return "overfull node";
    if (!root && node->count < IntTree::MINNODES) return "node with " + std::to_string(node->count) + " branches";
    if (root && level > 0 && node->count < 2) return "internal root with one branch";
    for (int i = 0; i < node->count; ++i) {
        const IntTree::Branch& b = node->branch[i];
        if (node->IsLeaf()) {
            if (!entries->emplace(b.data, b.rect).second) return "entry listed twice";
            continue;
        }
        if (!(b.rect == IntTree::NodeCover(b.child))) return "branch rectangle is not its child's cover";
        const std::string inner = CheckNode(b.child, false, level - 1, entries);
        if (!inner.empty()) return inner;
    }
    return {};
}

std::string CheckTree(const IntTree& tree, std::map<int32_t, Rect>* entries)
{
    entries->clear();
    return CheckNode(tree.Root(), true, tree.RootLevel(), entries);
}

std::set<int32_t> SearchIds(const IntTree& tree, const Rect& rect)
{
    std::set<int32_t> ids;
    tree.Search(
        rect,
        [](int32_t id, void* context) {
            static_cast<std::set<int32_t>*>(context)->insert(id);
            return true;
        },
        &ids);
    return ids;
}

std::set<int32_t> LineIds(const IntTree& tree, float x1, float y1, float x2, float y2)
{
    std::set<int32_t> ids;
    tree.SearchLine(
        x1, y1, x2, y2,
        [](int32_t id, void* context) {
            static_cast<std::set<int32_t>*>(context)->insert(id);
            return true;
        },
        &ids);
    return ids;
}

// Exact test of a segment against the closed rectangle (Liang-Barsky).
bool SegmentMeets(const Rect& r, double x1, double y1, double x2, double y2)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.minX, r.maxX - x1, y1 - r.minY, r.maxY - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

TEST(RTreeTest, TouchingRectanglesFindEachOther)
{
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        bool meets;
    };
    const Case cases[] = {
        {"shared vertical edge", {0, 0, 15, 15}, {15, 0, 30, 15}, true},
        {"shared horizontal edge", {0, 0, 15, 15}, {0, 15, 15, 30}, true},
        {"shared corner", {0, 0, 15, 15}, {15, 15, 30, 30}, true},
        {"one pixel apart", {0, 0, 15, 15}, {16, 0, 30, 15}, false},
        {"single point on the edge", {0, 0, 15, 15}, {15, 7, 15, 7}, true},
        {"contained", {0, 0, 15, 15}, {4, 4, 5, 5}, true},
        {"diagonal gap", {0, 0, 15, 15}, {16, 16, 20, 20}, false},
    };
    for (const Case& c : cases) {
        IntTree tree(8);
        tree.Insert(c.a, 1);
        tree.Insert(c.b, 2);
        EXPECT_EQ(SearchIds(tree, c.a).count(2), c.meets ? 1u : 0u) << c.name;
        EXPECT_EQ(SearchIds(tree, c.b).count(1), c.meets ? 1u : 0u) << c.name;
    }
}

TEST(RTreeTest, SeventhEntrySplitsTheLeafAndUnderfullNodesDissolve)
{
    IntTree tree(16);
    // Five near the origin and two far away: the split keeps them apart.
    const Rect rects[] = {{0, 0, 4, 4},     {6, 0, 10, 4},    {0, 6, 4, 10},  {6, 6, 10, 10},
                          {12, 0, 16, 4},   {500, 500, 504, 504}, {510, 500, 514, 504}};
    std::map<int32_t, Rect> entries;
    for (int32_t i = 0; i < 6; ++i) tree.Insert(rects[i], i);
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.Root()->count, 6);

    tree.Insert(rects[6], 6);
    ASSERT_EQ(CheckTree(tree, &entries), "");
    EXPECT_EQ(tree.RootLevel(), 1);
    ASSERT_EQ(tree.Root()->count, 2);
    const IntTree::Node* a = tree.Root()->branch[0].child;
    const IntTree::Node* b = tree.Root()->branch[1].child;
    EXPECT_GE(a->count, 2);
    EXPECT_GE(b->count, 2);
    EXPECT_EQ(a->count + b->count, 7);
    EXPECT_EQ(entries.size(), 7u);

    // Taking one entry from the smaller node leaves it with one: it is
    // dissolved, its entry reinserted, and the single-branch root collapses.
    const IntTree::Node* small = a->count <= b->count ? a : b;
    ASSERT_EQ(small->count, 2);
    const int32_t victim = small->branch[0].data;
    const int32_t survivor = small->branch[1].data;
    EXPECT_FALSE(tree.Remove(rects[victim], victim));
    ASSERT_EQ(CheckTree(tree, &entries), "");
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.Root()->count, 6);
    EXPECT_EQ(SearchIds(tree, rects[survivor]).count(survivor), 1u);
    EXPECT_EQ(tree.NodesInUse(), 1);
}

TEST(RTreeTest, RemoveMissesOutsideItsRectangleAndTheRootCoverReachesEverything)
{
    IntTree tree(16);
    for (int32_t i = 0; i < 40; ++i) tree.Insert(Rect{i * 20, 0, i * 20 + 10, 10}, i);
    std::map<int32_t, Rect> entries;
    // Entry 3 lies at x 60..70; a rectangle far from it does not reach it.
    EXPECT_TRUE(tree.Remove(Rect{700, 0, 710, 10}, 3));
    ASSERT_EQ(CheckTree(tree, &entries), "");
    EXPECT_EQ(entries.count(3), 1u);
    EXPECT_FALSE(tree.Remove(IntTree::NodeCover(tree.Root()), 3));
    ASSERT_EQ(CheckTree(tree, &entries), "");
    EXPECT_EQ(entries.count(3), 0u);
    EXPECT_EQ(entries.size(), 39u);
    EXPECT_TRUE(tree.Remove(IntTree::NodeCover(tree.Root()), 3)) << "removed twice";
}

TEST(RTreeTest, SearchStopsWhenTheCallbackSaysSoAndCountsTheStoppingEntry)
{
    IntTree tree(16);
    for (int32_t i = 0; i < 20; ++i) tree.Insert(Rect{0, 0, 10, 10}, i);
    int32_t calls = 0;
    const int found = tree.Search(
        Rect{5, 5, 5, 5},
        [](int32_t, void* context) { return ++*static_cast<int32_t*>(context) < 3; }, &calls);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(tree.Search(Rect{5, 5, 5, 5}, [](int32_t, void*) { return true; }, nullptr), 20);
}

TEST(RTreeTest, ReleasedNodesAreReusedBeforeNewBlocks)
{
    IntTree tree(64);
    std::vector<Rect> rects;
    for (int32_t i = 0; i < 3000; ++i) rects.push_back(Rect{(i * 37) % 1000, (i * 91) % 1000, 0, 0});
    for (Rect& r : rects) {
        r.maxX = r.minX + 8;
        r.maxY = r.minY + 8;
    }
    for (int32_t i = 0; i < 3000; ++i) tree.Insert(rects[i], i);
    const int blocks = tree.BlockCount();
    EXPECT_GT(blocks, 1);
    for (int round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 3000; ++i) ASSERT_FALSE(tree.Remove(rects[i], i));
        EXPECT_EQ(tree.NodesInUse(), 1);
        for (int32_t i = 0; i < 3000; ++i) tree.Insert(rects[i], i);
    }
    EXPECT_EQ(tree.BlockCount(), blocks);
}

// Random inserts, moves, stale-box removals and removals against a plain
// map; after every operation the structure holds and searches agree with a
// brute-force scan.
TEST(RTreeTest, RandomOperationsMatchABruteForceModel)
{
    for (const uint32_t seed : {1u, 7u, 12345u}) {
        std::mt19937 random(seed);
        const auto coordinate = [&] { return int(random() % 400) - 200; };
        const auto rectangle = [&] {
            const int x = coordinate();
            const int y = coordinate();
            return Rect{x, y, x + int(random() % 40), y + int(random() % 40)};
        };
        IntTree tree(32);
        std::map<int32_t, Rect> model;
        std::map<int32_t, Rect> entries;
        int32_t nextId = 0;
        constexpr int kSteps = 2000;
        for (int step = 0; step < kSteps; ++step) {
            // Growing in the first half (deep trees), shrinking in the second
            // (dissolved nodes and collapsing roots).
            const uint32_t insertPercent = step < kSteps / 2 ? 60 : 20;
            if (model.empty() || random() % 100 < insertPercent) {
                const Rect r = rectangle();
                tree.Insert(r, nextId);
                model[nextId++] = r;
            } else {
                auto it = model.begin();
                std::advance(it, random() % model.size());
                const int32_t id = it->first;
                const uint32_t op = random() % 100;
                if (op < 50) {
                    ASSERT_FALSE(tree.Remove(it->second, id)) << "seed " << seed << " step " << step;
                    it->second = rectangle();
                    tree.Insert(it->second, id);
                } else if (op < 85) {
                    ASSERT_FALSE(tree.Remove(it->second, id)) << "seed " << seed << " step " << step;
                    model.erase(it);
                } else {
                    // The box changed without an update: the root's cover finds it.
                    if (tree.Remove(rectangle(), id)) {
                        ASSERT_FALSE(tree.Remove(IntTree::NodeCover(tree.Root()), id));
                    }
                    model.erase(it);
                }
            }
            // A broken structure persists, so a full walk every few steps finds it.
            if (step % 8 == 0 || step == kSteps - 1) {
                ASSERT_EQ(CheckTree(tree, &entries), "") << "seed " << seed << " step " << step;
                ASSERT_EQ(entries, model) << "seed " << seed << " step " << step;
            }

            const Rect query = rectangle();
            std::set<int32_t> expected;
            for (const auto& [id, r] : model) {
                if (IntTree::Overlap(query, r)) expected.insert(id);
            }
            ASSERT_EQ(SearchIds(tree, query), expected) << "seed " << seed << " step " << step;

            const float x1 = float(coordinate()) + 0.5f;
            const float y1 = float(coordinate()) + 0.25f;
            const float x2 = float(coordinate());
            const float y2 = float(coordinate());
            const std::set<int32_t> crossed = LineIds(tree, x1, y1, x2, y2);
            for (const int32_t id : crossed) {
                const Rect& r = model[id];
                const Rect cells{r.minX - 1, r.minY - 1, r.maxX + 2, r.maxY + 2};
                ASSERT_TRUE(SegmentMeets(cells, x1, y1, x2, y2)) << "segment far from entry " << id;
            }
            for (const auto& [id, r] : model) {
                if (SegmentMeets(r, x1, y1, x2, y2)) {
                    ASSERT_EQ(crossed.count(id), 1u) << "segment missed entry " << id << " seed " << seed
                                                     << " from (" << x1 << ", " << y1 << ") to (" << x2 << ", "
                                                     << y2 << ")";
                }
            }
        }
    }
}

TEST(RTreeTest, SegmentFindsTheSameEntriesInEitherDirection)
{
    IntTree tree(16);
    for (int32_t i = 0; i < 100; ++i) {
        const int x = (i % 10) * 20;
        const int y = (i / 10) * 20;
        tree.Insert(Rect{x, y, x + 9, y + 9}, i);
    }
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"horizontal", 0, 5, 190, 5},    {"vertical", 5, 0, 5, 190},     {"diagonal", 0, 0, 199, 199},
        {"steep", 20, 0, 40, 199},       {"rising", 0, 199, 199, 0},     {"single point", 25, 25, 25, 25},
    };
    for (const Case& c : cases) {
        const std::set<int32_t> forward = LineIds(tree, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(forward, LineIds(tree, c.x2, c.y2, c.x1, c.y1)) << c.name;
        EXPECT_FALSE(forward.empty()) << c.name;
    }
}

// ---- The collision service -------------------------------------------------------

using collision_test::CollisionTest;

class CollisionServiceTest : public CollisionTest {
public:
    static std::set<CInstance*> InTree(const CollisionRTree::Rect& rect)
    {
        std::set<CInstance*> found;
        if (const CollisionRTree* tree = Collision_GetTree()) {
            tree->Search(
                rect,
                [](CInstance* i, void* context) {
                    static_cast<std::set<CInstance*>*>(context)->insert(i);
                    return true;
                },
                &found);
        }
        return found;
    }
    static std::set<CInstance*> Everything() { return InTree({-100000, -100000, 100000, 100000}); }
};

TEST_F(CollisionServiceTest, TrackingRule)
{
    struct Case {
        const char* name;
        uint32_t setFlags;
        uint32_t clearFlags;
        bool solid;
        bool trackAll;
        bool tracked;
    };
    const Case cases[] = {
        {"plain object", 0, 0, false, false, false},
        {"collision events", OBJDEF_COLLISION, 0, false, false, true},
        {"query tracked", OBJDEF_ANCESTOR_COLLISION, 0, false, false, true},
        {"solid instance", 0, 0, true, false, true},
        {"all tracked", 0, 0, false, true, true},
        {"not collidable", OBJDEF_COLLISION, OBJDEF_FRESH, true, true, false},
    };
    int32_t index = 0;
    for (const Case& c : cases) {
        CObjectDef* def = BoxDef(index, -1, c.setFlags);
        def->flags &= ~c.clearFlags;
        CInstance* instance = Place(index++, 0.0f, 0.0f);
        if (c.solid) instance->instanceFlags |= INSTFLAG_SOLID;
        g_CollisionTrackAll = c.trackAll;
        EXPECT_EQ(Collision_Tracks(instance), c.tracked) << c.name;
        g_CollisionTrackAll = false;
    }
}

TEST_F(CollisionServiceTest, MovesReachTheTreeOnlyAtTheFlush)
{
    BoxDef(0, -1, OBJDEF_COLLISION);
    BoxDef(1);
    CInstance* tracked = Place(0, 0.0f, 0.0f);
    CInstance* plain = Place(1, 0.0f, 0.0f);
    EXPECT_TRUE(Collision_IsPending(tracked));
    EXPECT_TRUE(Collision_IsMoved(tracked));
    EXPECT_FALSE(Collision_IsPending(plain));
    Collision_FlushPending();
    EXPECT_EQ(Collision_PendingCount(), 0);
    EXPECT_EQ(Everything(), std::set<CInstance*>{tracked});
    EXPECT_TRUE(tracked->instanceFlags & INSTFLAG_IN_TREE);

    tracked->SetPosition(500.0f, 0.0f);
    EXPECT_EQ(InTree({0, 0, 15, 15}).count(tracked), 1u) << "the entry waits for the flush";
    Collision_FlushPending();
    EXPECT_TRUE(InTree({0, 0, 15, 15}).empty());
    EXPECT_EQ(InTree({515, 15, 515, 15}), std::set<CInstance*>{tracked});

    Collision_Remove(tracked);
    EXPECT_TRUE(Everything().empty());
    EXPECT_FALSE(tracked->instanceFlags & INSTFLAG_IN_TREE);
    EXPECT_FALSE(Collision_IsMoved(tracked));
}

TEST_F(CollisionServiceTest, AnEntryWhoseBoxChangedWithoutUpdateIsStillRemoved)
{
    BoxDef(0, -1, OBJDEF_COLLISION);
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < 50; ++i) instances.push_back(Place(0, float(i * 30), 0.0f));
    Collision_FlushPending();
    CInstance* moved = instances[7];
    moved->bbox = BoundingBox{5000, 5000, 5015, 5015};
    Collision_Remove(moved);
    const std::set<CInstance*> left = Everything();
    EXPECT_EQ(left.size(), 49u);
    EXPECT_EQ(left.count(moved), 0u);
}

TEST_F(CollisionServiceTest, PrepareQueryDecidesBetweenTreeDirectAndNothing)
{
    BoxDef(0, -1, OBJDEF_COLLISION);
    BoxDef(1);    // one instance
    BoxDef(2);    // three instances
    BoxDef(3, 2); // child of 2, its instances count for 2
    BoxDef(4);    // no instances
    Link();
    // 60 tracked entries make a tree of root level 2.
    for (int32_t i = 0; i < 60; ++i) Place(0, float(i * 20), 0.0f);
    CInstance* single = Place(1, 0.0f, 100.0f);
    for (int32_t i = 0; i < 2; ++i) Place(2, float(i * 20), 200.0f);
    CInstance* child = Place(3, 0.0f, 300.0f);
    Collision_FlushPending();
    ASSERT_EQ(Collision_GetTree()->RootLevel(), 2);

    struct Case {
        const char* name;
        int32_t target;
        int32_t expected;
    };
    const Case cases[] = {
        {"no definition", 77, COLLISION_QUERY_NONE},
        {"noone", COLLISION_TARGET_NOONE, COLLISION_QUERY_NONE},
        {"object without instances", 4, COLLISION_QUERY_NONE},
        {"instance id", single->id, COLLISION_QUERY_DIRECT},
        {"fewer instances than the root level", 1, COLLISION_QUERY_DIRECT},
        {"object taking part in collisions", 0, COLLISION_QUERY_TREE},
        {"parent whose subtree has enough", 2, COLLISION_QUERY_TREE},
    };
    for (const Case& c : cases) {
        CObjectDef* def = nullptr;
        EXPECT_EQ(Collision_PrepareQuery(c.target, &def), c.expected) << c.name;
    }
    // The last query marked the parent and its child and entered their
    // instances; the single instance was never asked for through the tree.
    EXPECT_TRUE(Object_GetDef(2)->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(Object_GetDef(3)->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(child->instanceFlags & INSTFLAG_IN_TREE);
    EXPECT_FALSE(single->instanceFlags & INSTFLAG_IN_TREE);
    EXPECT_EQ(Everything().size(), 63u);
}

TEST_F(CollisionServiceTest, AQueryOnAllKeepsEveryObjectTrackedUntilTheRoomIsFreed)
{
    BoxDef(0);
    BoxDef(1);
    CInstance* a = Place(0, 0.0f, 0.0f);
    CInstance* b = Place(1, 40.0f, 0.0f);
    EXPECT_EQ(Collision_PrepareQuery(COLLISION_TARGET_ALL, nullptr), COLLISION_QUERY_TREE);
    EXPECT_TRUE(g_CollisionTrackAll);
    EXPECT_EQ(Everything(), (std::set<CInstance*>{a, b}));

    // Later instances and moves of those objects keep reaching the tree.
    CInstance* c = Place(1, 80.0f, 0.0f);
    a->SetPosition(200.0f, 0.0f);
    Collision_FlushPending();
    EXPECT_EQ(InTree({200, 0, 200, 0}), std::set<CInstance*>{a});
    EXPECT_EQ(Everything().count(c), 1u);

    Collision_FreeRoom();
    EXPECT_FALSE(g_CollisionTrackAll);
    EXPECT_FALSE(Object_GetDef(0)->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(Everything().empty());
}

TEST_F(CollisionServiceTest, AllTrackedEntriesFollowTheirBoxesAfterTheQueryFlagsWereReset)
{
    BoxDef(0);
    CInstance* a = Place(0, 0.0f, 0.0f);
    EXPECT_EQ(Collision_PrepareQuery(COLLISION_TARGET_ALL, nullptr), COLLISION_QUERY_TREE);
    // A room start rebuilds with reset query flags; the switch stays on, so
    // the plain object's instance is still held in the tree.
    Collision_RebuildTree(true);
    ASSERT_FALSE(Object_GetDef(0)->flags & OBJDEF_ANCESTOR_COLLISION);
    ASSERT_TRUE(a->instanceFlags & INSTFLAG_IN_TREE);

    a->SetPosition(500.0f, 0.0f);
    EXPECT_EQ(Call("collision_rectangle", nullptr, {500, 0, 510, 10, COLLISION_TARGET_ALL, 0, 0}).val,
              double(a->id));
    EXPECT_TRUE(InTree({0, 0, 15, 15}).empty()) << "no entry is left at the old place";
}

// Freeing the running room leaves no tree, no query flags and no
// all-tracked switch behind for the next room.
TEST_F(CollisionServiceTest, FreeingTheRunningRoomClearsTheQueryTracking)
{
    BoxDef(0, -1, OBJDEF_ANCESTOR_COLLISION);
    BoxDef(1);
    Place(0, 0.0f, 0.0f);
    Place(1, 50.0f, 0.0f);
    EXPECT_EQ(Collision_PrepareQuery(COLLISION_TARGET_ALL, nullptr), COLLISION_QUERY_TREE);
    ASSERT_TRUE(g_CollisionTrackAll);
    m_room.Reset();
    EXPECT_FALSE(g_CollisionTrackAll);
    EXPECT_FALSE(Object_GetDef(0)->flags & OBJDEF_ANCESTOR_COLLISION);
    EXPECT_TRUE(Everything().empty());
}

TEST_F(CollisionServiceTest, RebuildFillsTheTreeFromTheRoomAndResetsQueryFlags)
{
    BoxDef(0, -1, OBJDEF_COLLISION);
    BoxDef(1, -1, OBJDEF_ANCESTOR_COLLISION);
    CInstance* a = Place(0, 0.0f, 0.0f);
    CInstance* b = Place(1, 50.0f, 0.0f);
    CInstance* sleeping = Place(0, 100.0f, 0.0f);
    Collision_FlushPending();
    sleeping->instanceFlags |= INSTFLAG_DEACTIVATED;

    Collision_RebuildTree(false);
    EXPECT_EQ(Everything(), (std::set<CInstance*>{a, b}));
    Collision_RebuildTree(true);
    EXPECT_EQ(Everything(), std::set<CInstance*>{a});
    EXPECT_FALSE(b->instanceFlags & INSTFLAG_IN_TREE);
    EXPECT_FALSE(sleeping->instanceFlags & INSTFLAG_IN_TREE);
}

TEST_F(CollisionServiceTest, DeletingMoreThan250InstancesRebuildsTheTree)
{
    struct Case {
        int32_t deleted;
        bool rebuilt;
    };
    BoxDef(0, -1, OBJDEF_COLLISION);
    for (const Case& c : {Case{250, false}, Case{251, true}}) {
        std::vector<CInstance*> instances;
        for (int32_t i = 0; i < 300; ++i) instances.push_back(Place(0, float(i * 20), 0.0f));
        Collision_FlushPending();
        for (int32_t i = 0; i < c.deleted; ++i) instances[size_t(i)]->instanceFlags |= INSTFLAG_DESTROYED;
        g_InstanceRunLists.markedForDeletion = c.deleted;
        m_room.DeleteMarkedInstances();

        const size_t left = size_t(300 - c.deleted);
        // A rebuild is due: the dropped tree is empty until the next search.
        EXPECT_EQ(Everything().size(), c.rebuilt ? 0u : left) << c.deleted;
        EXPECT_EQ(Collision_PrepareQuery(0, nullptr), COLLISION_QUERY_TREE);
        Collision_FlushPending();
        const std::set<CInstance*> found = Everything();
        EXPECT_EQ(found.size(), left) << c.deleted;
        EXPECT_EQ(found.count(instances.back()), 1u) << c.deleted;

        Instance_FreeAll();
        m_room = CRoom{};
        Collision_ResetTree();
    }
}

} // namespace
