#include "engine/ds/ds_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/value_fixture.h"
#include "engine/core/crc32.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"

using namespace value_test;

namespace {

class DsMapTest : public ValueTest {
protected:
    void TearDown() override
    {
        DS_FreeAll();
        ValueTest::TearDown();
    }
};

// Keys as text, for comparing walks: strings as they are, numbers by %g.
std::string KeyText(const RValue& key)
{
    if (key.Kind() == VALUE_STRING) return RValue_GetString(key);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", RValue_ToReal(key));
    return buffer;
}

std::vector<std::string> Walk(const CDS_Map& map)
{
    std::vector<std::string> keys;
    for (CDS_MapPair* e = map.FindFirst(); e; e = map.FindNext(e->key)) keys.push_back(KeyText(e->key));
    return keys;
}

} // namespace

TEST(DsCrc32, CheckValues)
{
    EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(CRC32_Buffer("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}

TEST_F(DsMapTest, KeysOfOneNumberShareAHashAcrossKinds)
{
    const double negativeZero = -0.0;
    const struct {
        const char* name;
        RValue a;
        RValue b;
        bool sameHash;
    } cases[] = {
        {"int32 1, real 1", Int32(1), Real(1), true},
        {"int64 5, real 5", Int64(5), Real(5), true},
        {"bool 1, real 1", Bool(1), Real(1), true},
        {"0.0, -0.0", Real(0), Real(negativeZero), false},
        {"undefined, unset", RValue(), OfKind(VALUE_UNSET), true},
        {"string 1, real 1", Str("1"), Real(1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DS_HashKey(c.a) == DS_HashKey(c.b), c.sameHash) << c.name;
    EXPECT_EQ(DS_HashKey(RValue()), 0u);
    EXPECT_EQ(DS_HashKey(Str("a")) & 255, 188u);
    EXPECT_EQ(DS_HashKey(Str("b")) & 255, 6u);
    EXPECT_EQ(DS_HashKey(Real(2)) & 255, 6u);
}

TEST_F(DsMapTest, Int32OneAndRealOneAreOneKeyButTheTwoZerosAreTwo)
{
    CDS_Map map;
    EXPECT_TRUE(map.Add(Int32(1), Str("int")));
    EXPECT_FALSE(map.Add(Real(1), Str("real")));
    EXPECT_STREQ(RValue_GetString(map.Find(Real(1))->value), "int");

    const double negativeZero = -0.0;
    EXPECT_TRUE(map.Add(Real(0), Str("plus")));
    EXPECT_TRUE(map.Add(Real(negativeZero), Str("minus")));
    EXPECT_EQ(map.Size(), 3);
    EXPECT_STREQ(RValue_GetString(map.Find(Real(0))->value), "plus");
    EXPECT_STREQ(RValue_GetString(map.Find(Real(negativeZero))->value), "minus");

    // Equal within the precision but with other bits: another hash, not found.
    EXPECT_EQ(map.Find(Real(1.000000001)), nullptr);
    EXPECT_FALSE(map.Exists(Str("1")));
}

TEST_F(DsMapTest, WalkFollowsBucketOrderThenInsertionOrder)
{
    // "a" lands in bucket 188, "b" and 2.0 both in bucket 6 (2.0 first).
    CDS_Map map;
    map.Add(Str("a"), Real(1));
    map.Add(Real(2), Real(2));
    map.Add(Str("b"), Real(3));
    EXPECT_EQ(Walk(map), (std::vector<std::string>{"2", "b", "a"}));
    EXPECT_EQ(KeyText(map.FindLast()->key), "a");
    EXPECT_EQ(map.FindNext(Str("a")), nullptr);
    EXPECT_EQ(map.FindNext(Str("absent")), nullptr);
    EXPECT_EQ(map.FindPrevious(Real(2)), nullptr);
    EXPECT_EQ(KeyText(map.FindPrevious(Str("a"))->key), "b");
    EXPECT_EQ(map.FindPrevious(Str("absent")), nullptr);

    CDS_Map empty;
    EXPECT_EQ(empty.FindFirst(), nullptr);
    EXPECT_EQ(empty.FindLast(), nullptr);
}

TEST_F(DsMapTest, SmallBucketCountsListBucketByBucket)
{
    const char* keys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"};
    for (int32_t buckets : {8, 1, 6}) {
        CDS_Map map(buckets);
        const int32_t mask = map.hash->mask;
        std::vector<std::pair<uint32_t, std::string>> expected;
        for (const char* k : keys) {
            map.Add(Str(k), Real(0));
            expected.push_back({DS_HashKey(Str(k)) & uint32_t(mask), k});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::string> order;
        for (const auto& e : expected) order.push_back(e.second);
        EXPECT_EQ(Walk(map), order) << buckets << " buckets";
    }

    const struct {
        int32_t requested;
        int32_t mask;
    } sizes[] = {{256, 255}, {8, 7}, {6, 7}, {1, 0}, {0, 0}, {-5, 0}, {1 << 30, DS_MAP_BUCKETS_MAX - 1}};
    for (const auto& s : sizes) {
        CDS_Map map(s.requested);
        EXPECT_EQ(map.hash->mask, s.mask) << s.requested;
    }
}

TEST_F(DsMapTest, SetReplacesTheStoredKeyAndRefusesIllegalKeys)
{
    CDS_Map map;
    map.Add(Real(3), Str("three"));
    RValue previous;
    map.Set(Int32(3), Str("drei"), &previous);
    EXPECT_STREQ(RValue_GetString(previous), "three");
    CDS_MapPair* entry = map.Find(Real(3));
    EXPECT_EQ(entry->key.Kind(), uint32_t(VALUE_INT32));
    EXPECT_STREQ(RValue_GetString(entry->value), "drei");

    map.Set(Str("new"), Real(7), &previous);
    EXPECT_EQ(previous.val, 7.0);
    EXPECT_EQ(map.Size(), 2);

    QXObjectBase* method = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_METHOD, false);
    const RValue illegal[] = {Object(method), OfKind(VALUE_VEC3), OfKind(VALUE_NULL), OfKind(VALUE_ITERATOR),
                              OfKind(VALUE_UNSET), OfKind(VALUE_ACCESSOR)};
    for (const RValue& key : illegal) {
        EXPECT_EQ(RaisedBy([&] { map.Set(key, Real(1), nullptr); }), "Illegal key type for ds_map") << key.Kind();
    }
    QXObjectBase* structure = NewStruct();
    map.Set(Object(structure), Real(5), nullptr);
    EXPECT_EQ(map.Find(Object(structure))->value.val, 5.0);

    // Silenced, the key is stored anyway.
    g_ErrorState.silenced = true;
    map.Set(Object(method), Real(6), nullptr);
    EXPECT_EQ(map.Find(Object(method))->value.val, 6.0);
    map.Clear();
}

TEST_F(DsMapTest, ReplaceDeleteAndAddNamed)
{
    CDS_Map map;
    EXPECT_FALSE(map.Replace(Str("k"), Real(1))); // absent: added
    EXPECT_TRUE(map.Replace(Str("k"), Real(2)));
    EXPECT_EQ(map.Find(Str("k"))->value.val, 2.0);

    EXPECT_TRUE(map.AddNamed("name", 0, "text"));
    EXPECT_TRUE(map.AddNamed("score", 12.5, nullptr));
    EXPECT_FALSE(map.AddNamed("score", 99, nullptr));
    EXPECT_STREQ(RValue_GetString(map.Find(Str("name"))->value), "text");
    EXPECT_EQ(map.Find(Str("score"))->value.val, 12.5);

    map.Delete(Str("absent"));
    EXPECT_EQ(map.Size(), 3);
    map.Delete(Str("name"));
    EXPECT_FALSE(map.Exists(Str("name")));
    EXPECT_EQ(map.Size(), 2);
}

TEST_F(DsMapTest, DeleteRemovesTheEntryFoundEvenWhenItSharesItsHash)
{
    // Text readers insert without looking, so two entries may share a key.
    CDS_Map map;
    map.Insert(Str("dup"), Real(1));
    map.Insert(Str("dup"), Real(2));
    map.Insert(Str("other"), Real(3));
    map.Delete(Str("dup"));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map.Find(Str("dup"))->value.val, 2.0);
}

TEST_F(DsMapTest, CopyKeepsTheOrderAndEmptiesTheTargetFirst)
{
    CDS_Map source;
    for (const char* k : {"x", "y", "z", "a", "b"}) source.Add(Str(k), Str(k));
    CDS_Map target;
    target.Add(Str("gone"), Real(1));
    target.Assign(&source);
    EXPECT_EQ(Walk(target), Walk(source));
    EXPECT_FALSE(target.Exists(Str("gone")));
    EXPECT_EQ(target.proxy, nullptr);

    source.Add(Str("arr"), ArrayOf({Real(1)}));
    target.Assign(&source);
    EXPECT_NE(target.proxy, nullptr);
    EXPECT_NE(target.proxy, source.proxy);
    source.Clear();
    target.Clear();
}

TEST_F(DsMapTest, MapsFromPairsAndTheAddRealEntryPoint)
{
    const int32_t id = DS_CreateMapFromPairs(3, "type", 1.0, static_cast<const char*>(nullptr), "ip", 0.0,
                                             "127.0.0.1", "type", 2.0, static_cast<const char*>(nullptr));
    CDS_Map* map = DS_GetMap(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(map->Find(Str("type"))->value.val, 1.0);
    EXPECT_STREQ(RValue_GetString(map->Find(Str("ip"))->value), "127.0.0.1");

    EXPECT_TRUE(DS_MapAddReal(id, "port", 80));
    EXPECT_TRUE(DS_MapAddReal(id, "port", 81)); // true whatever Add answered
    EXPECT_EQ(map->Find(Str("port"))->value.val, 80.0);

    DS_DestroyMap(id);
    const struct {
        int32_t id;
        const char* key;
    } refused[] = {{id, nullptr}, {-1, "k"}, {g_DSMaps.capacity, "k"}, {id, "k"}};
    for (const auto& r : refused) EXPECT_FALSE(DS_MapAddReal(r.id, r.key, 1)) << r.id;
}

TEST_F(DsMapTest, ClearFollowsMarkedValuesButNeverKeys)
{
    const int32_t valueList = DS_NewListIndex();
    g_DSLists.slots[valueList] = new CDS_List();
    const int32_t keyList = DS_NewListIndex();
    g_DSLists.slots[keyList] = new CDS_List();

    CDS_Map map;
    RValue markedValue = Real(valueList);
    markedValue.kind |= DS_MARK_LIST;
    RValue markedKey = Real(keyList);
    markedKey.kind |= DS_MARK_LIST;
    map.Add(Str("nested"), markedValue);
    map.Add(markedKey, Real(0));
    map.Clear();
    EXPECT_FALSE(DS_Exists(valueList, DS_TYPE_LIST));
    EXPECT_TRUE(DS_Exists(keyList, DS_TYPE_LIST));
    EXPECT_TRUE(map.IsEmpty());
}

// Far more keys than buckets: every key is found through the index, the
// walk still follows bucket order then insertion order (each bucket's keys
// in the order they came), deletes leave the rest findable, and of two
// entries the text reader inserted with one key the first is found.
TEST_F(DsMapTest, ManyKeysAreFoundThroughTheIndexInBucketOrder)
{
    CDS_Map map;
    const int32_t count = 5000;
    for (int32_t i = 0; i < count; ++i) map.Add(Str(("key" + std::to_string(i)).c_str()), Real(i));
    ASSERT_EQ(map.Size(), count);
    for (int32_t i = 0; i < count; ++i) {
        const CDS_MapPair* found = map.Find(Str(("key" + std::to_string(i)).c_str()));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->value.val, double(i));
    }
    EXPECT_EQ(map.Find(Str("key5000")), nullptr);

    // Bucket order: buckets ascending, each in insertion order.
    std::vector<std::string> expected;
    for (int32_t b = 0; b < DS_MAP_BUCKETS_DEFAULT; ++b) {
        for (int32_t i = 0; i < count; ++i) {
            const std::string key = "key" + std::to_string(i);
            if (int32_t(DS_HashKey(Str(key.c_str())) & (DS_MAP_BUCKETS_DEFAULT - 1)) == b) expected.push_back(key);
        }
    }
    std::vector<std::string> walked;
    map.ForEach([&walked](const CDS_MapPair* e) { walked.push_back(KeyText(e->key)); });
    EXPECT_EQ(walked, expected);

    for (int32_t i = 0; i < count; i += 2) map.Delete(Str(("key" + std::to_string(i)).c_str()));
    EXPECT_EQ(map.Size(), count / 2);
    for (int32_t i = 0; i < count; ++i) {
        const CDS_MapPair* found = map.Find(Str(("key" + std::to_string(i)).c_str()));
        EXPECT_EQ(found != nullptr, i % 2 == 1) << i;
    }

    map.Insert(Str("twice"), Real(1));
    map.Insert(Str("twice"), Real(2));
    EXPECT_EQ(map.Find(Str("twice"))->value.val, 1.0);
    map.Delete(Str("twice"));
    EXPECT_EQ(map.Find(Str("twice"))->value.val, 2.0);

    CDS_Map copy;
    copy.Assign(&map);
    EXPECT_EQ(copy.Find(Str("key4999"))->value.val, 4999.0);
    map.Clear();
    EXPECT_EQ(map.Find(Str("key1")), nullptr);
    map.Add(Str("again"), Real(7));
    EXPECT_EQ(map.Find(Str("again"))->value.val, 7.0);
}
