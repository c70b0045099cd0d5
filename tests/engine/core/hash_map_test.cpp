#include "engine/core/hash_map.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Every key's home is one of the last four entries: long runs that wrap.
struct CrowdedTraits {
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key & 3) - 4u; }
    static bool Equals(int32_t a, int32_t b) { return a == b; }
};

// Hash = key, so a test can place keys at chosen home indexes (keys > 0).
struct IdentityTraits {
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key); }
    static bool Equals(int32_t a, int32_t b) { return a == b; }
};

struct alignas(64) Obj {
    char pad[64];
};

template <typename Map>
int Distance(const Map& map, int i)
{
    return (map.capacity + i - (map.entries[i].hash & map.mask)) & map.mask;
}

// count matches the occupied entries, and each run is in Robin Hood order:
// an entry away from home follows an occupied entry at most one step nearer
// its own home, so no lookup can stop short of it.
template <typename Map>
void ExpectWellFormed(const Map& map)
{
    int occupied = 0;
    for (int i = 0; i < map.capacity; ++i) {
        if (map.entries[i].hash == 0) continue;
        ASSERT_GT(map.entries[i].hash, 0);
        ++occupied;
        const int d = Distance(map, i);
        if (d == 0) continue;
        const int prev = (i - 1) & map.mask;
        ASSERT_NE(map.entries[prev].hash, 0) << "hole before entry " << i;
        ASSERT_GE(Distance(map, prev), d - 1) << "entry " << i << " is out of order";
    }
    ASSERT_EQ(occupied, map.count);
}

TEST(HashMapHash, IntegerKeys)
{
    const struct {
        int32_t key;
        uint32_t expected;
    } cases[] = {
        {0, 0x1u},           {1, 0x9E3779B2u},          {-1, 0x61C88650u},   {100000, 0x660FB4A1u},
        {1000000, 0xFC9D0E41u}, {0x7FFFFFFF, 0xE1C88650u}, {INT32_MIN, 0x80000001u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashMap_HashInt(c.key), c.expected) << c.key;
        // The same number through the negated multiplier.
        EXPECT_EQ(HashMap_HashInt(c.key), 1u - static_cast<uint32_t>(c.key) * 0x61C8864Fu) << c.key;
    }
}

TEST(HashMapHash, PointerKeys)
{
    const struct {
        uintptr_t address;
        uint32_t expected;
    } cases[] = {
        {0x0, 0x1u},
        {0x40, 0x8u},
        {0x7F, 0x8u},                    // the low six bits are dropped
        {0x7FFF12345678, 0xE5FDB970u},   // bits above 32 take part before truncation
        {0xFFFF800000000000, 0x1u},      // the shift is arithmetic
        {0xFFFFFFFFFFFFFFC0, 0xFFFFFFFAu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashMap_HashPointer(reinterpret_cast<const void*>(c.address)), c.expected) << std::hex << c.address;
}

TEST(HashMapHash, MurmurHash3Vectors)
{
    // Checked against a separate implementation; the lengths cover every tail.
    const struct {
        std::string text;
        uint32_t expected;
    } cases[] = {
        {"", 0x0u},
        {"a", 0x3C2569B2u},
        {"ab", 0x9BBFD75Fu},
        {"abc", 0xB3DD93FAu},
        {"abcd", 0x43ED676Au},
        {"test", 0xBA6BD213u},
        {"Hello, world!", 0xC0363E43u},
        {"The quick brown fox jumps over the lazy dog", 0x2E4FF723u},
        {"\xFF\xFE\xFD", 0xD2BEF2DCu}, // tail bytes are unsigned
        {"\x80\x81\x82\x83\x84\x85\x86", 0x5769CE95u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashString(c.text.c_str()), c.expected) << c.text;
        EXPECT_EQ(MurmurHash3_x86_32(c.text.data(), c.text.size(), 0), c.expected) << c.text;
    }
    EXPECT_EQ(MurmurHash3_x86_32("aaaa", 4, 0x9747B28Cu), 0x5A97808Au);
}

TEST(HashMapHash, StringEquals)
{
    EXPECT_EQ(StringEquals("x", "x"), 1);
    EXPECT_EQ(StringEquals("", ""), 1);
    EXPECT_EQ(StringEquals("x", "xy"), 0);
    EXPECT_EQ(StringEquals("xy", "x"), 0);
    EXPECT_EQ(StringEquals("x", "y"), 0);
}

TEST(HashMap, GrowsWhenThresholdIsPassed)
{
    const struct {
        const char* name;
        int32_t initial;
        int keys;
        int32_t capacity;
        int32_t threshold;
    } cases[] = {
        {"five keys fit in 8", 8, 5, 8, 4},
        {"the sixth key doubles 8", 8, 6, 16, 9},
        {"ten keys fit in 16", 16, 10, 16, 9},
        {"the eleventh key doubles 16", 16, 11, 32, 19},
        {"forty keys from 8", 8, 40, 128, 76},
    };
    for (const auto& c : cases) {
        CHashMap<int32_t, int32_t> map(c.initial);
        for (int k = 0; k < c.keys; ++k) map.Insert(k * 100000, k);
        EXPECT_EQ(map.capacity, c.capacity) << c.name;
        EXPECT_EQ(map.growThreshold, c.threshold) << c.name;
        EXPECT_EQ(map.mask, c.capacity - 1) << c.name;
        EXPECT_EQ(map.count, c.keys) << c.name;
        for (int k = 0; k < c.keys; ++k) {
            int32_t* value = map.Find(k * 100000);
            ASSERT_NE(value, nullptr) << c.name << " key " << k;
            EXPECT_EQ(*value, k) << c.name;
        }
        ExpectWellFormed(map);
    }
}

TEST(HashMap, InsertOfPresentKeyReplacesValue)
{
    // Crowded keys also replace entries that sit away from their home.
    CHashMap<int32_t, int32_t, CrowdedTraits> map(16);
    for (int k = 0; k < 9; ++k) map.Insert(k, k);
    for (int k = 0; k < 9; ++k) {
        map.Insert(k, 100 + k);
        EXPECT_EQ(map.count, 9);
    }
    for (int k = 0; k < 9; ++k) {
        ASSERT_NE(map.Find(k), nullptr) << k;
        EXPECT_EQ(*map.Find(k), 100 + k);
    }
    EXPECT_EQ(map.capacity, 16);
    ExpectWellFormed(map);
}

TEST(HashMap, FindOfAbsentKey)
{
    CHashMap<int32_t, int32_t> empty(8);
    EXPECT_EQ(empty.FindIndex(5), -1);
    EXPECT_EQ(empty.Find(5), nullptr);
    EXPECT_FALSE(empty.Remove(5));

    CHashMap<int32_t, int32_t, CrowdedTraits> crowded(8);
    for (int k : {1, 5, 9, 13}) crowded.Insert(k, k);
    EXPECT_EQ(crowded.FindIndex(17), -1); // same home, end of the run
    EXPECT_EQ(crowded.FindIndex(2), -1);  // home inside another key's run
}

TEST(HashMap, RemoveAtShiftsBackUntilEntryAtHome)
{
    // Capacity 8, hash = key; 0 in a layout is an empty entry.
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        int32_t removed;
        int32_t layout[8];
    } cases[] = {
        {"entry at its home stops the shift", {1, 9, 3}, 1, {0, 9, 0, 3, 0, 0, 0, 0}},
        {"whole run shifts", {1, 9, 17, 2}, 1, {0, 9, 17, 2, 0, 0, 0, 0}},
        {"shift wraps around", {7, 15, 8}, 7, {8, 0, 0, 0, 0, 0, 0, 15}},
        {"last of a run", {1, 9}, 9, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"alone at home", {4}, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CHashMap<int32_t, int32_t, IdentityTraits> map(8);
        for (int32_t k : c.keys) map.Insert(k, -k);
        const int index = map.FindIndex(c.removed);
        ASSERT_GE(index, 0) << c.name;
        map.RemoveAt(index);
        EXPECT_EQ(map.count, static_cast<int32_t>(c.keys.size()) - 1) << c.name;
        for (int i = 0; i < 8; ++i) {
            const int32_t key = map.entries[i].hash == 0 ? 0 : map.entries[i].key;
            EXPECT_EQ(key, c.layout[i]) << c.name << " index " << i;
            if (key != 0) {
                EXPECT_EQ(map.entries[i].value, -key) << c.name;
            }
        }
        ExpectWellFormed(map);
    }
}

template <typename Traits>
void RunAgainstModel(uint32_t seed)
{
    std::mt19937 rng(seed);
    CHashMap<int32_t, int32_t, Traits> map(8);
    std::unordered_map<int32_t, int32_t> model;
    std::uniform_int_distribution<int32_t> keyOf(-40, 40);
    std::uniform_int_distribution<int> opOf(0, 99);
    for (int step = 0; step < 1200; ++step) {
        const int32_t key = keyOf(rng);
        const int op = opOf(rng);
        if (op < 55) {
            map.Insert(key, step);
            model[key] = step;
        } else if (op < 97) {
            EXPECT_EQ(map.Remove(key), model.erase(key) == 1) << "seed " << seed << " step " << step;
        } else {
            map.ShrinkToFit();
        }
        ASSERT_EQ(map.count, static_cast<int32_t>(model.size())) << "seed " << seed << " step " << step;
        for (int32_t k = -40; k <= 40; ++k) {
            const int32_t* value = map.Find(k);
            const auto it = model.find(k);
            if (it == model.end()) {
                ASSERT_EQ(value, nullptr) << "seed " << seed << " step " << step << " key " << k;
            } else {
                ASSERT_NE(value, nullptr) << "seed " << seed << " step " << step << " key " << k;
                ASSERT_EQ(*value, it->second) << "seed " << seed << " step " << step << " key " << k;
            }
        }
        ExpectWellFormed(map);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(HashMap, RandomInsertRemoveMatchesModel)
{
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        RunAgainstModel<CHashMapTraits<int32_t>>(seed);
        RunAgainstModel<CrowdedTraits>(seed);
        if (HasFatalFailure()) return;
    }
}

TEST(HashMap, ShrinkToFit)
{
    const struct {
        const char* name;
        int32_t capacity;
        int inserted;
        int removed;
        int32_t expected;
    } cases[] = {
        {"10 of 64", 64, 10, 0, 16},
        {"20 of 64 stays", 64, 20, 0, 64},
        {"16 of 64, a quarter, stays", 64, 16, 0, 64},
        {"15 of 64", 64, 15, 0, 32},
        {"empty", 64, 0, 0, 8},
        {"1 of 8 rebuilt at 8", 8, 1, 0, 8},
        {"100 of 1024", 1024, 100, 0, 256},
        {"30 less 20 removed", 64, 30, 20, 16},
    };
    static Obj objects[128];
    for (const auto& c : cases) {
        CHashMap<Obj*, Obj*> set(c.capacity);
        for (int i = 0; i < c.inserted; ++i) set.Insert(&objects[i], &objects[i]);
        for (int i = 0; i < c.removed; ++i) EXPECT_TRUE(set.Remove(&objects[i]));
        ASSERT_EQ(set.capacity, c.capacity) << c.name;
        set.ShrinkToFit();
        EXPECT_EQ(set.capacity, c.expected) << c.name;
        EXPECT_EQ(set.growThreshold, static_cast<int32_t>(c.expected * 0.6f)) << c.name;
        EXPECT_EQ(set.count, c.inserted - c.removed) << c.name;
        for (int i = 0; i < c.inserted; ++i) {
            Obj* const* found = set.Find(&objects[i]);
            if (i < c.removed) {
                EXPECT_EQ(found, nullptr) << c.name << " object " << i;
            } else {
                ASSERT_NE(found, nullptr) << c.name << " object " << i;
                EXPECT_EQ(*found, &objects[i]) << c.name;
            }
        }
        ExpectWellFormed(set);
    }
}

TEST(HashMap, NextEntryVisitsEveryEntryOnce)
{
    CHashMap<int32_t, int32_t> map(8);
    int index = 0;
    int32_t key = 0;
    EXPECT_EQ(map.NextEntry(index, &key), nullptr);

    for (int32_t k = 100000; k < 100020; ++k) map.Insert(k, k + 1);
    std::set<int32_t> seen;
    index = 0;
    int previous = -1;
    while (auto* e = map.NextEntry(index, &key)) {
        EXPECT_EQ(e, &map.entries[index - 1]); // index moved just past it
        EXPECT_GT(index - 1, previous);
        previous = index - 1;
        EXPECT_EQ(e->key, key);
        EXPECT_EQ(e->value, key + 1);
        EXPECT_TRUE(seen.insert(key).second) << key;
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(index, map.capacity);
    EXPECT_EQ(map.NextEntry(index, nullptr), nullptr);
}

TEST(HashMap, NextEntryCountedStopsAtCount)
{
    CHashMap<int32_t, int32_t> map(64);
    for (int32_t k : {3, 17, 100005, -8}) map.Insert(k, k);
    int last = 0;
    for (int i = 0; i < map.capacity; ++i)
        if (map.entries[i].hash > 0) last = i;

    int index = 0, found = 0;
    int32_t key;
    std::set<int32_t> seen;
    while (map.NextEntryCounted(index, found, &key)) seen.insert(key);
    EXPECT_EQ(seen, (std::set<int32_t>{3, 17, 100005, -8}));
    EXPECT_EQ(found, 4);
    EXPECT_EQ(index, last + 1); // the empty tail was not scanned
}

TEST(HashMap, TakeNextEntryDrains)
{
    CHashMap<int32_t, int32_t> map(8);
    for (int32_t k = 1; k <= 5; ++k) map.Insert(k, 10 * k);
    std::set<int32_t> taken;
    int index = 0;
    int32_t key;
    while (auto* e = map.TakeNextEntry(index, &key)) {
        EXPECT_EQ(e->hash, 0);
        EXPECT_EQ(e->value, 10 * key); // still readable
        taken.insert(key);
    }
    EXPECT_EQ(taken.size(), 5u);
    EXPECT_EQ(map.count, 0);
    for (int i = 0; i < map.capacity; ++i) EXPECT_EQ(map.entries[i].hash, 0);

    map.Insert(3, 33);
    ASSERT_NE(map.Find(3), nullptr);
    EXPECT_EQ(*map.Find(3), 33);
    EXPECT_EQ(map.Find(1), nullptr);
}

TEST(HashMap, PointerSetKeysByIdentity)
{
    // Pointers within one 64-byte line share a hash and differ only by key.
    alignas(64) static std::byte line[192];
    std::byte* keys[] = {&line[0], &line[1], &line[63], &line[64], &line[128]};
    CHashMap<std::byte*, std::byte*> set(8);
    for (std::byte* k : keys) set.Insert(k, k);
    EXPECT_EQ(set.count, 5);
    EXPECT_EQ(set.entries[set.FindIndex(&line[0])].hash, set.entries[set.FindIndex(&line[63])].hash);
    for (std::byte* k : keys) {
        ASSERT_NE(set.Find(k), nullptr);
        EXPECT_EQ(*set.Find(k), k);
    }
    EXPECT_EQ(set.Find(&line[2]), nullptr);

    EXPECT_TRUE(set.Remove(&line[1]));
    EXPECT_EQ(set.Find(&line[1]), nullptr);
    EXPECT_GE(set.FindIndex(&line[0]), 0);
    EXPECT_GE(set.FindIndex(&line[63]), 0);
    ExpectWellFormed(set);
}

TEST(HashMap, TextMapKeepsCollidingNames)
{
    // Same 31-bit MurmurHash3, different top bit.
    const char* first = "var47053";
    const char* second = "var66952";
    ASSERT_NE(HashString(first), HashString(second));
    ASSERT_EQ(HashString(first) & 0x7FFFFFFFu, HashString(second) & 0x7FFFFFFFu);

    CStringHashMap names(8);
    auto valueOf = [&names](const char* name) {
        const int32_t* value = names.Find(name);
        return value ? *value : -1;
    };
    names.Insert(first, 1);
    names.Insert(second, 2);
    names.Insert("x", 3);
    EXPECT_EQ(names.count, 3);

    // Lookups compare content, not the stored pointer.
    std::string a = first, b = second;
    EXPECT_EQ(valueOf(a.c_str()), 1);
    EXPECT_EQ(valueOf(b.c_str()), 2);

    names.Insert(b.c_str(), 20);
    EXPECT_EQ(names.count, 3);
    EXPECT_EQ(valueOf(second), 20);

    EXPECT_TRUE(names.Remove(first));
    EXPECT_EQ(valueOf(first), -1);
    EXPECT_EQ(valueOf(second), 20);
    EXPECT_EQ(valueOf("x"), 3);
}

} // namespace
