#include "engine/ds/ds_containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/value_fixture.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/core/random.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"

using namespace value_test;

namespace {

class DsContainersTest : public ValueTest {
protected:
    void TearDown() override
    {
        DS_FreeAll();
        g_DSPrecision = DS_PRECISION_DEFAULT;
        ValueTest::TearDown();
    }
};

// A mark pass of its own: a fresh collection number, and the gray list
// emptied again afterwards so that no other test sees its entries.
class MarkPass {
public:
    MarkPass() { GC_GetState().collectionNumber += 1; }
    ~MarkPass()
    {
        GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) gray.entries[i].object->flags &= ~OBJFLAG_GRAY;
        gray.count = 0;
        gray.next = 0;
        GC_GetState().collectionNumber += 1;
    }
    bool Mark(QXObjectBase* object)
    {
        const int32_t bits = GC_GetObjectTable()->capacity;
        m_bitmap.assign(size_t(bits + 31) / 32, 0);
        return object->Mark(m_bitmap.data(), bits);
    }
    static bool Queued(const QXObjectBase* object)
    {
        const GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) {
            if (gray.entries[i].object == object) return true;
        }
        return false;
    }

private:
    std::vector<uint32_t> m_bitmap;
};

std::vector<double> Reals(const RValue* items, int32_t count)
{
    std::vector<double> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(items[i].Kind() == VALUE_REAL ? items[i].val : -999.0);
    return out;
}

void Fill(CDS_List& list, std::initializer_list<double> values)
{
    for (double v : values) list.Add(Real(v));
}

} // namespace

TEST(DsValue, OnlyCollectedKindsNeedAProxy)
{
    const struct {
        uint32_t kind;
        bool needs;
    } cases[] = {
        {VALUE_ARRAY, true},   {VALUE_OBJECT, true},  {VALUE_ACCESSOR, true},
        {VALUE_ARRAY | DS_MARK_LIST, true},           {VALUE_REAL | DS_MARK_MAP, false},
        {VALUE_REAL, false},   {VALUE_STRING, false}, {VALUE_PTR, false},
        {VALUE_UNDEFINED, false}, {VALUE_INT32, false}, {VALUE_INT64, false},
        {VALUE_BOOL, false},   {VALUE_UNSET, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DS_KindNeedsProxy(c.kind), c.needs) << std::hex << c.kind;

    const RValue one = Real(1);
    const RValue two = Real(2);
    EXPECT_EQ(DS_CompareValues(nullptr, &one, 1), 0);
    EXPECT_EQ(DS_CompareValues(&one, nullptr, -1), 0);
    EXPECT_LT(DS_CompareValues(&one, &two, 1), 0);
    EXPECT_GT(DS_CompareValues(&one, &two, -1), 0);
}

TEST_F(DsContainersTest, ListGrowsBy16UpTo128ThenByAnEighth)
{
    const struct {
        int32_t adds;
        int32_t capacity;
    } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {128, 128}, {129, 144}, {144, 144}, {145, 162}, {163, 182}};
    CDS_List list;
    for (const auto& c : cases) {
        while (list.GetSize() < c.adds) list.Add(Real(list.GetSize()));
        EXPECT_EQ(list.capacity, c.capacity) << "after " << c.adds << " adds";
    }
    EXPECT_EQ(list.items[150].val, 150.0);
}

TEST_F(DsContainersTest, ListSetPastTheEndExtendsWithRealZeros)
{
    CDS_List list;
    ASSERT_TRUE(list.Set(5, Str("five"), nullptr));
    EXPECT_EQ(list.GetSize(), 6);
    EXPECT_EQ(list.capacity, 22);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.items[i].kind, uint32_t(VALUE_REAL));
        EXPECT_EQ(list.items[i].val, 0.0);
    }
    RValue previous = Str("stale");
    list.Set(5, Real(7), &previous);
    EXPECT_STREQ(RValue_GetString(previous), "five");
    EXPECT_EQ(list.GetItem(5)->val, 7.0);

    EXPECT_EQ(RaisedBy([&] { list.Set(-1, Real(1), nullptr); }), "DS_LIST index is negative (-1)\n");
    g_ErrorState.silenced = true;
    EXPECT_FALSE(list.Set(-3, Real(1), nullptr));
    EXPECT_EQ(list.GetSize(), 6);
}

TEST_F(DsContainersTest, ListInsertDeleteAndReplaceIgnoreBadPositions)
{
    const struct {
        const char* name;
        std::function<void(CDS_List&)> op;
        std::vector<double> expected;
    } cases[] = {
        {"insert at count appends", [](CDS_List& l) { l.Insert(3, Real(9)); }, {1, 2, 3, 9}},
        {"insert past count", [](CDS_List& l) { l.Insert(4, Real(9)); }, {1, 2, 3}},
        {"insert at -1", [](CDS_List& l) { l.Insert(-1, Real(9)); }, {1, 2, 3}},
        {"insert at 0", [](CDS_List& l) { l.Insert(0, Real(9)); }, {9, 1, 2, 3}},
        {"insert in the middle", [](CDS_List& l) { l.Insert(1, Real(9)); }, {1, 9, 2, 3}},
        {"delete first", [](CDS_List& l) { l.Delete(0); }, {2, 3}},
        {"delete last", [](CDS_List& l) { l.Delete(2); }, {1, 2}},
        {"delete at count", [](CDS_List& l) { l.Delete(3); }, {1, 2, 3}},
        {"replace", [](CDS_List& l) { l.Replace(1, Real(9)); }, {1, 9, 3}},
        {"replace at count", [](CDS_List& l) { l.Replace(3, Real(9)); }, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        CDS_List list;
        Fill(list, {1, 2, 3});
        c.op(list);
        EXPECT_EQ(Reals(list.items, list.count), c.expected) << c.name;
        EXPECT_EQ(list.GetItem(list.count), nullptr) << c.name;
    }

    // A full list grows by 16 for an insert; a deleted slot reads as real 0.
    CDS_List full;
    for (int32_t i = 0; i < 16; ++i) full.Add(Str("s"));
    full.Insert(8, Real(1));
    EXPECT_EQ(full.capacity, 32);
    full.Delete(16);
    EXPECT_EQ(full.items[16].kind, uint32_t(VALUE_REAL));
}

TEST_F(DsContainersTest, SearchesUseTheDataStructurePrecision)
{
    CDS_List list;
    Fill(list, {1, 2, 2});
    const struct {
        double precision;
        RValue probe;
        int32_t index;
    } cases[] = {
        {1e-08, Real(2.000000001), 1},
        {1e-08, Real(2.0001), -1},
        {1e-08, Int32(2), 1},
        {1e-08, Str("2"), 1},
        {0.01, Real(2.0001), 1},
        {0.0, Real(2.000000001), -1},
    };
    for (const auto& c : cases) {
        DS_SetPrecision(-c.precision);
        EXPECT_EQ(g_DSPrecision, c.precision);
        EXPECT_EQ(list.FindIndex(c.probe), c.index) << "precision " << c.precision;
    }
}

TEST_F(DsContainersTest, SortIsStableUnderThePrecision)
{
    // 1, 1 + 1e-9 and 1 + 2e-9 are equal within the precision.
    CDS_List list;
    Fill(list, {2, 1.000000001, 1, 1.000000002, 0});
    list.Sort(true);
    EXPECT_EQ(Reals(list.items, list.count), (std::vector<double>{0, 1.000000001, 1, 1.000000002, 2}));
    list.Sort(false);
    EXPECT_EQ(Reals(list.items, list.count), (std::vector<double>{2, 1.000000001, 1, 1.000000002, 0}));

    CDS_List texts;
    for (const char* t : {"pear", "apple", "fig"}) texts.Add(Str(t));
    texts.Sort(true);
    EXPECT_STREQ(RValue_GetString(texts.items[0]), "apple");
    EXPECT_STREQ(RValue_GetString(texts.items[2]), "pear");
}

TEST_F(DsContainersTest, SortSurvivesComparisonsThatAreNoOrder)
{
    // A chain of steps below the precision: neighbours are equal, the ends
    // are not; plus kinds that compare unordered. The result must still be a
    // permutation with every reference intact.
    CDS_List list;
    for (int32_t i = 40; i >= 0; --i) list.Add(Real(i * 0.6e-8));
    list.Add(RValue());
    list.Add(Str("word"));
    list.Add(ArrayOf({Real(1)}));
    for (int32_t i = 0; i < 10; ++i) list.Add(Real(i % 3));
    list.Sort(true);
    list.Sort(false);

    int32_t reals = 0, undefineds = 0, strings = 0, arrays = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        switch (list.items[i].Kind()) {
        case VALUE_REAL: ++reals; break;
        case VALUE_UNDEFINED: ++undefineds; break;
        case VALUE_STRING: ++strings; break;
        case VALUE_ARRAY: ++arrays; break;
        default: break;
        }
    }
    EXPECT_EQ(reals, 51);
    EXPECT_EQ(undefineds + strings + arrays, 3);
}

TEST_F(DsContainersTest, ShuffleIsAPermutationDrawnFromTheSharedGenerator)
{
    auto shuffled = [](uint32_t seed) {
        CDS_List list;
        for (int32_t i = 0; i < 10; ++i) list.Add(Real(i));
        Random_Seed(seed);
        list.Shuffle();
        return Reals(list.items, list.count);
    };
    std::vector<double> a = shuffled(42);
    EXPECT_EQ(a, shuffled(42));
    std::vector<double> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // An empty list draws nothing; a negative modulus draws from |n|.
    Random_Seed(7);
    const uint32_t first = Random_Next();
    Random_Seed(7);
    CDS_List empty;
    empty.Shuffle();
    EXPECT_EQ(Random_Next(), first);
    for (uint32_t seed : {0u, 1u, 99u}) {
        Random_Seed(seed);
        const uint32_t positive = Random_Mod(6);
        Random_Seed(seed);
        EXPECT_EQ(Random_Mod(-6), positive);
        EXPECT_LT(positive, 6u);
    }
}

TEST_F(DsContainersTest, StackPopsMoveTheTopOut)
{
    CDS_Stack stack;
    RValue out;
    EXPECT_FALSE(stack.Pop(&out));
    EXPECT_EQ(stack.Top(), nullptr);
    for (int32_t i = 1; i <= 17; ++i) stack.Push(Real(i));
    EXPECT_EQ(stack.capacity, 32);
    EXPECT_EQ(stack.Top()->val, 17.0);

    RValue text = Str("held");
    stack.Push(text);
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_STREQ(RValue_GetString(out), "held");
    EXPECT_EQ(text.pRefString->refCount, 2); // text and out; the slot let go
    EXPECT_EQ(stack.items[17].Kind(), uint32_t(VALUE_UNDEFINED));
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out.val, 17.0);
    EXPECT_EQ(stack.Size(), 16);

    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.items, nullptr);
}

TEST_F(DsContainersTest, QueueCompactsAfterMostEntriesLeft)
{
    CDS_Queue queue;
    EXPECT_EQ(queue.Dequeue(), nullptr);
    for (int32_t i = 0; i < 20; ++i) queue.Enqueue(Real(i));
    EXPECT_EQ(queue.Head()->val, 0.0);
    EXPECT_EQ(queue.Tail()->val, 19.0);

    const RValue* last = nullptr;
    for (int32_t i = 0; i < 17; ++i) {
        last = queue.Dequeue();
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->val, double(i));
        if (i < 16) {
            EXPECT_EQ(queue.head, i + 1);
        }
    }
    // head 17 > 16 and 17 > 20 / 2: the three live entries moved down.
    EXPECT_EQ(queue.head, 0);
    EXPECT_EQ(queue.tail, 3);
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(Reals(queue.items, 3), (std::vector<double>{17, 18, 19}));
    EXPECT_EQ(last->val, 16.0); // the entry handed back was not overwritten
    EXPECT_EQ(queue.Head()->val, 17.0);
    EXPECT_EQ(queue.Tail()->val, 19.0);
}

TEST_F(DsContainersTest, PrioritySelectionKeepsTheFirstAddedAmongEquals)
{
    CDS_Priority queue;
    RValue result = Str("old");
    queue.DeleteMax(&result);
    EXPECT_EQ(result.kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(queue.FindMin(), nullptr);

    const char* names[] = {"a", "b", "c", "d"};
    const double priorities[] = {5, 5, 1, 1};
    for (int32_t i = 0; i < 4; ++i) queue.Add(Str(names[i]), Real(priorities[i]));
    EXPECT_STREQ(RValue_GetString(*queue.FindMax()), "a");
    EXPECT_STREQ(RValue_GetString(*queue.FindMin()), "c");
    EXPECT_EQ(queue.FindPriority(Str("d"))->val, 1.0);
    EXPECT_EQ(queue.FindPriority(Str("zz")), nullptr);

    queue.DeleteMax(&result);
    EXPECT_STREQ(RValue_GetString(result), "a");
    // The last entry filled the hole: d, b, c.
    EXPECT_STREQ(RValue_GetString(queue.values[0]), "d");
    EXPECT_EQ(queue.values[3].kind, uint32_t(VALUE_REAL));

    queue.ChangePriority(Str("c"), Real(9));
    queue.DeleteMax(&result);
    EXPECT_STREQ(RValue_GetString(result), "c");
    queue.DeleteValue(Str("d"));
    EXPECT_EQ(queue.Size(), 1);
    queue.DeleteMin(&result);
    EXPECT_STREQ(RValue_GetString(result), "b");
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(DsContainersTest, CopiesTakeTheSourceShapeAndReleaseWhatFallsOutside)
{
    RValue shared = Str("shared");
    CDS_List source;
    source.Add(Real(1));
    source.Add(shared);
    CDS_List target;
    for (int32_t i = 0; i < 40; ++i) target.Add(shared);
    target.Assign(&source);
    EXPECT_EQ(target.count, 2);
    EXPECT_EQ(target.capacity, 16);
    EXPECT_EQ(shared.pRefString->refCount, 3); // shared, source, target
    target.Assign(&target);
    EXPECT_EQ(target.count, 2);
    target.Assign(nullptr);
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(shared.pRefString->refCount, 2);

    CDS_Queue queue;
    for (int32_t i = 0; i < 3; ++i) queue.Enqueue(shared);
    queue.Dequeue();
    CDS_Queue queueCopy;
    queueCopy.Assign(&queue);
    EXPECT_EQ(queueCopy.head, 1);
    EXPECT_EQ(queueCopy.tail, 3);
    EXPECT_EQ(queueCopy.capacity, 16);

    CDS_Priority priority;
    priority.Add(shared, Real(2));
    CDS_Priority priorityCopy;
    priorityCopy.Assign(&priority);
    EXPECT_STREQ(RValue_GetString(*priorityCopy.FindMax()), "shared");

    CDS_Stack stack;
    stack.Push(shared);
    CDS_Stack stackCopy;
    stackCopy.Assign(&stack);
    EXPECT_STREQ(RValue_GetString(*stackCopy.Top()), "shared");
}

// One row per container kind: how to store a value, how to reach its proxy,
// and the structure kind that the proxy carries.
struct ProxyCase {
    const char* name;
    int32_t kind;
    std::function<void(const RValue&)> store;
    std::function<DS_GCProxy*()> proxy;
    std::function<void()> clear;
};

TEST_F(DsContainersTest, ProxyComesWithTheFirstCollectedValueAndGoesWithClear)
{
    auto* root = new GCObjectContainer();
    GC_SetRootContainer(root);

    CDS_List list;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    CDS_Map map;
    const ProxyCase cases[] = {
        {"list", DS_TYPE_LIST, [&](const RValue& v) { list.Add(v); }, [&] { return list.proxy; }, [&] { list.Clear(); }},
        {"stack", DS_TYPE_STACK, [&](const RValue& v) { stack.Push(v); }, [&] { return stack.proxy; },
         [&] { stack.Clear(); }},
        {"queue", DS_TYPE_QUEUE, [&](const RValue& v) { queue.Enqueue(v); }, [&] { return queue.proxy; },
         [&] { queue.Clear(); }},
        {"priority", DS_TYPE_PRIORITY, [&](const RValue& v) { priority.Add(Real(0), v); },
         [&] { return priority.proxy; }, [&] { priority.Clear(); }},
        {"map", DS_TYPE_MAP, [&](const RValue& v) { map.Add(Real(map.Size()), v); }, [&] { return map.proxy; },
         [&] { map.Clear(); }},
    };
    for (const ProxyCase& c : cases) {
        c.store(Real(1));
        c.store(Str("text"));
        c.store(RValue());
        EXPECT_EQ(c.proxy(), nullptr) << c.name;

        QXObjectBase* structure = NewStruct();
        RValue array = ArrayOf({Real(1)});
        c.store(array);
        c.store(Object(structure));
        DS_GCProxy* proxy = c.proxy();
        ASSERT_NE(proxy, nullptr) << c.name;
        EXPECT_EQ(proxy->structureKind, c.kind) << c.name;
        EXPECT_EQ(proxy->kind, OBJECT_KIND_CONTAINER) << c.name;
        EXPECT_NE(root->members->FindIndex(proxy), -1) << c.name;
        {
            MarkPass pass;
            EXPECT_TRUE(pass.Mark(proxy)) << c.name;
            EXPECT_TRUE(MarkPass::Queued(array.pArray)) << c.name;
            EXPECT_TRUE(MarkPass::Queued(structure)) << c.name;
            EXPECT_FALSE(pass.Mark(proxy)) << c.name; // once per collection
        }

        c.clear();
        EXPECT_EQ(c.proxy(), nullptr) << c.name;
        EXPECT_FALSE(proxy->IsAttached()) << c.name;
        EXPECT_EQ(root->members->FindIndex(proxy), -1) << c.name;
        {
            MarkPass pass;
            EXPECT_TRUE(pass.Mark(proxy)) << c.name;
            EXPECT_FALSE(MarkPass::Queued(array.pArray)) << c.name;
        }
        // A cleared container makes a fresh proxy for the next such value.
        c.store(array);
        EXPECT_NE(c.proxy(), nullptr) << c.name;
        EXPECT_NE(c.proxy(), proxy) << c.name;
    }

    // Copying from a source with a proxy gives the copy one of its own;
    // destruction detaches it.
    auto* copy = new CDS_List();
    copy->Assign(&list);
    DS_GCProxy* proxy = copy->proxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(proxy, list.proxy);
    delete copy;
    EXPECT_FALSE(proxy->IsAttached());
    EXPECT_EQ(root->members->FindIndex(proxy), -1);

    GC_SetRootContainer(nullptr);
    list.Clear();
    stack.Clear();
    queue.Clear();
    priority.Clear();
    map.Clear();
    GC_DisposeObject(root, false);
}

TEST_F(DsContainersTest, AProxyFreedWhileAttachedLetsGoOfItsContainer)
{
    CDS_List list;
    list.Add(ArrayOf({}));
    DS_GCProxy* proxy = list.proxy;
    ASSERT_NE(proxy, nullptr);
    GC_DisposeObject(proxy, false);
    EXPECT_EQ(list.proxy, nullptr);
}
