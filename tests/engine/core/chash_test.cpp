#include "engine/core/chash.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

struct Base {
    virtual ~Base() = default;
};

// Records every destruction; large enough to be a heap block, so the
// manager's byte count shows when it is freed.
struct Tracked : Base {
    explicit Tracked(int k) : key(k) {}
    ~Tracked() override { destroyed.push_back(key); }
    int key;
    char pad[1000] = {};
    static std::vector<int> destroyed;
};
std::vector<int> Tracked::destroyed;

// Keys in bucket order, checking both link directions and the count.
template <typename T>
std::vector<std::vector<int32_t>> Buckets(const CHash<T>& hash)
{
    std::vector<std::vector<int32_t>> result;
    int nodes = 0;
    for (int32_t b = 0; b <= hash.mask; ++b) {
        std::vector<int32_t> keys;
        typename CHash<T>::Node* prev = nullptr;
        for (auto* n = hash.buckets[b].head; n; n = n->next) {
            EXPECT_EQ(n->prev, prev) << "bucket " << b;
            EXPECT_EQ(n->key & hash.mask, b);
            keys.push_back(n->key);
            prev = n;
            ++nodes;
        }
        EXPECT_EQ(hash.buckets[b].tail, prev) << "bucket " << b;
        result.push_back(keys);
    }
    EXPECT_EQ(nodes, hash.count);
    return result;
}

using Layout = std::vector<std::vector<int32_t>>;

TEST(CHash, InsertAppendsToBucketTail)
{
    int values[8];
    CHash<int> hash(4);
    for (int32_t k : {0, 5, 4, 1, -3, 4}) hash.Insert(k, &values[k & 7]);
    EXPECT_EQ(hash.count, 6);
    EXPECT_EQ(Buckets(hash), (Layout{{0, 4, 4}, {5, 1, -3}, {}, {}}));
    EXPECT_EQ(hash.Find(5), &values[5]);
    EXPECT_EQ(hash.Find(-3), &values[5]);
    EXPECT_EQ(hash.Find(8), nullptr);
}

TEST(CHash, Remove)
{
    // Bucket 0 holds 0, 4, 8, 4 (a duplicate), bucket 1 holds 1.
    const struct {
        const char* name;
        int32_t key;
        bool result;
        Layout after;
    } cases[] = {
        {"head", 0, true, {{4, 8, 4}, {1}, {}, {}}},
        {"middle, first duplicate only", 4, true, {{0, 8, 4}, {1}, {}, {}}},
        {"tail", 1, true, {{0, 4, 8, 4}, {}, {}, {}}},
        {"absent key in used bucket", 12, false, {{0, 4, 8, 4}, {1}, {}, {}}},
        {"absent key in empty bucket", 2, false, {{0, 4, 8, 4}, {1}, {}, {}}},
    };
    for (const auto& c : cases) {
        int value = 0;
        CHash<int> hash(4);
        for (int32_t k : {0, 4, 8, 4, 1}) hash.Insert(k, &value);
        EXPECT_EQ(hash.Remove(c.key), c.result) << c.name;
        EXPECT_EQ(hash.count, c.result ? 4 : 5) << c.name;
        EXPECT_EQ(Buckets(hash), c.after) << c.name;
    }
}

TEST(CHash, RemoveLastNodeEmptiesBucket)
{
    int value = 0;
    CHash<int> hash(2);
    hash.Insert(3, &value);
    EXPECT_TRUE(hash.Remove(3));
    EXPECT_EQ(hash.buckets[1].head, nullptr);
    EXPECT_EQ(hash.buckets[1].tail, nullptr);
    EXPECT_FALSE(hash.Remove(3));
    hash.Insert(3, &value);
    EXPECT_EQ(Buckets(hash), (Layout{{}, {3}}));
}

TEST(CHash, ClearModes)
{
    // Buckets (of 4): 0 {0, 4}, 1 {1, 5}, 2 {2}, 3 {3}; key 6 holds null.
    const int32_t keys[] = {0, 1, 2, 3, 4, 5};
    const std::vector<int> bucketOrder = {3, 2, 1, 5, 0, 4};
    const struct {
        int mode;
        bool destroys;
        bool frees;
    } cases[] = {
        {CHASH_KEEP, false, false},
        {CHASH_DELETE, true, true},
        {CHASH_FREE, false, true},
        {CHASH_DESTROY_FREE, true, true},
    };
    for (const auto& c : cases) {
        Tracked::destroyed.clear();
        std::vector<Tracked*> values;
        CHash<Tracked> hash(4);
        for (int32_t k : keys) {
            Tracked* t = c.mode == CHASH_DELETE
                ? new Tracked(k)
                : new (MemoryManager::Alloc(sizeof(Tracked), __FILE__, __LINE__, true)) Tracked(k);
            values.push_back(t);
            hash.Insert(k, t);
        }
        hash.Insert(6, nullptr);
        const uint64_t before = MemoryManager::GetTotalBytes();

        hash.Clear(c.mode);

        EXPECT_EQ(hash.count, 0) << c.mode;
        for (int32_t b = 0; b <= hash.mask; ++b) {
            EXPECT_EQ(hash.buckets[b].head, nullptr);
            EXPECT_EQ(hash.buckets[b].tail, nullptr);
        }
        EXPECT_EQ(Tracked::destroyed, c.destroys ? bucketOrder : std::vector<int>{}) << c.mode;
        // Manager blocks of the values are released exactly when freed.
        const uint64_t released = before - MemoryManager::GetTotalBytes();
        if (c.mode != CHASH_DELETE) {
            if (c.frees)
                EXPECT_GE(released, 6 * sizeof(Tracked)) << c.mode;
            else
                EXPECT_LT(released, sizeof(Tracked)) << c.mode;
        }
        if (!c.frees) {
            for (Tracked* t : values) {
                t->~Tracked();
                MemoryManager::Free(t);
            }
        }
    }
}

TEST(CHash, DestructorFreesNodesNotValues)
{
    Tracked::destroyed.clear();
    Tracked value(1);
    {
        CHash<Tracked> hash(8);
        hash.Insert(1, &value);
        hash.Insert(9, &value);
    }
    EXPECT_TRUE(Tracked::destroyed.empty());
}

} // namespace
