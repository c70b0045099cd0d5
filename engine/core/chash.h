// Chained hash map with int32 keys: the instance-id map and the object
// definition table. Buckets form a power-of-two array of {head, tail}; a key
// lives in bucket key & mask and new nodes go to the bucket's tail, so each
// bucket lists its nodes in insertion order. Insert does not search, so a key
// may occur twice; lookups and removal take the first match. The map owns its
// bucket array and nodes (memory-manager blocks); values belong to the caller
// unless Clear is told to destroy them. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/system/assert.h"
#include "engine/core/memory_manager.h"

// What CHash::Clear does with each value before freeing its node.
enum CHashClearMode : int {
    CHASH_KEEP = 0,         // nothing
    CHASH_DELETE = 1,       // delete through the virtual deleting destructor
    CHASH_FREE = 2,         // MemoryManager::Free, no destructor
    CHASH_DESTROY_FREE = 3, // destructor in place, then MemoryManager::Free
};

template <typename T>
class CHash {
public:
    struct Node {
        Node* prev;
        Node* next;
        int32_t key;
        T* value;
    };
    struct Bucket {
        Node* head;
        Node* tail;
    };

    // bucketCount must be a power of two (512 for the instance-id map).
    explicit CHash(int32_t bucketCount) : mask(bucketCount - 1), count(0)
    {
        ENGINE_ASSERT(bucketCount > 0 && (bucketCount & (bucketCount - 1)) == 0);
        buckets = static_cast<Bucket*>(
            MemoryManager::Alloc(static_cast<size_t>(bucketCount) * sizeof(Bucket), __FILE__, __LINE__, true));
    }
    // Frees the nodes and buckets; values are left alone.
    ~CHash()
    {
        Clear(CHASH_KEEP);
        MemoryManager::Free(buckets);
    }
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    void Insert(int32_t key, T* value)
    {
        auto* node = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), "Hash", 306, false));
        Bucket& bucket = BucketOf(key);
        node->prev = bucket.tail;
        node->next = nullptr;
        node->key = key;
        node->value = value;
        if (bucket.tail)
            bucket.tail->next = node;
        else
            bucket.head = node;
        bucket.tail = node;
        ++count;
    }

    // Value of the key's first node, or null.
    T* Find(int32_t key) const
    {
        for (Node* n = BucketOf(key).head; n; n = n->next)
            if (n->key == key) return n->value;
        return nullptr;
    }

    // Unlinks and frees the key's first node; the value is untouched. False,
    // and no change, when the key is absent.
    bool Remove(int32_t key)
    {
        Bucket& bucket = BucketOf(key);
        for (Node* n = bucket.head; n; n = n->next) {
            if (n->key != key) continue;
            if (n->prev)
                n->prev->next = n->next;
            else
                bucket.head = n->next;
            if (n->next)
                n->next->prev = n->prev;
            else
                bucket.tail = n->prev;
            MemoryManager::Free(n);
            --count;
            return true;
        }
        return false;
    }

    // Empties every bucket from the last to the first, treating each value by
    // mode (CHashClearMode) before its node is freed.
    void Clear(int mode)
    {
        ENGINE_ASSERT(mode >= CHASH_KEEP && mode <= CHASH_DESTROY_FREE);
        for (int32_t b = mask; b >= 0; --b) {
            Node* n = buckets[b].head;
            buckets[b].head = nullptr;
            buckets[b].tail = nullptr;
            while (n) {
                Node* next = n->next;
                ReleaseValue(n->value, mode);
                MemoryManager::Free(n);
                --count;
                n = next;
            }
        }
    }

    Bucket* buckets;
    int32_t mask;
    int32_t count;

private:
    Bucket& BucketOf(int32_t key) const { return buckets[key & mask]; }

    static void ReleaseValue(T* value, int mode)
    {
        if (!value || mode == CHASH_KEEP) return;
        if (mode == CHASH_FREE) {
            MemoryManager::Free(value);
            return;
        }
        if constexpr (std::is_class_v<T>) {
            if (mode == CHASH_DELETE) {
                delete value;
            } else {
                value->~T();
                MemoryManager::Free(value);
            }
        } else {
            // Only objects have destructors to run.
            ENGINE_ASSERT(!"CHash::Clear: destroying a value that is no object");
        }
    }
};
