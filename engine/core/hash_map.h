// Open-addressing hash map of the object model: property maps (variable id to
// value cell), the collector's object sets and the text-keyed name indexes.
// Robin Hood probing keeps every run of entries ordered by probe distance, so
// a lookup stops at the first entry nearer its home than the probe; deletion
// shifts the rest of the run back one slot, leaving no tombstones. A stored
// hash is masked to 31 bits and 0 marks an empty entry. The map owns its
// entry array (one memory-manager block), never what keys or values point to;
// text keys must outlive their entries. One thread at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/system/assert.h"
#include "engine/core/hash.h"
#include "engine/core/memory_manager.h"

// The integer keys' hash and equality.
inline uint32_t Hash_Multiplicative(int32_t key) { return HashMap_HashInt(key); }
inline bool Int_Equals(int32_t a, int32_t b) { return a == b; }

// Key traits: Hash gives the full 32-bit hash (the map masks it), Equals
// decides between keys whose masked hashes agree.
template <typename K>
struct CHashMapTraits;

template <>
struct CHashMapTraits<int32_t> {
    static uint32_t Hash(int32_t key) { return Hash_Multiplicative(key); }
    static bool Equals(int32_t a, int32_t b) { return Int_Equals(a, b); }
};

// Object pointers are keys by identity.
template <typename T>
struct CHashMapTraits<T*> {
    static uint32_t Hash(const T* key) { return HashMap_HashPointer(key); }
    static bool Equals(const T* a, const T* b) { return a == b; }
};

// Texts are keys by content; the map stores the pointer only.
template <>
struct CHashMapTraits<const char*> {
    static uint32_t Hash(const char* key) { return HashString(key); }
    static bool Equals(const char* a, const char* b) { return StringEquals(a, b) != 0; }
};

template <typename K, typename V, typename Traits = CHashMapTraits<K>>
class CHashMap {
    // Entries live in raw, zero-filled memory and are moved with plain copies.
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>);

public:
    struct Entry {
        V value;
        K key;
        int32_t hash; // 0: empty; otherwise the key's hash masked to 31 bits
    };

    // capacity must be a power of two (8 for property maps).
    explicit CHashMap(int32_t initialCapacity) : capacity(initialCapacity), entries(nullptr)
    {
        Init();
    }
    ~CHashMap()
    {
        if (entries) MemoryManager::Free(entries);
    }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // Allocates a fresh, empty entry array for the current capacity. Does not
    // free the previous array: Grow and ShrinkToFit still read it.
    void Init()
    {
        ENGINE_ASSERT(capacity > 0 && (capacity & (capacity - 1)) == 0);
        mask = capacity - 1;
        entries = static_cast<Entry*>(
            MemoryManager::Alloc(static_cast<size_t>(capacity) * sizeof(Entry), "MemoryManager", 69, true));
        count = 0;
        growThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    }

    // Index of the key's entry, or -1.
    int FindIndex(K key) const
    {
        const int32_t h = HashOf(key);
        int i = h & mask;
        for (int d = 0;; ++d) {
            const Entry& e = entries[i];
            if (e.hash == 0) return -1;
            if (e.hash == h && Traits::Equals(e.key, key)) return i;
            // The key would have displaced this entry on insertion.
            if (d > ProbeDistance(i, e.hash)) return -1;
            i = (i + 1) & mask;
        }
    }

    // The key's value in place, or null. Valid until the next insert or removal.
    V* Find(K key)
    {
        const int i = FindIndex(key);
        return i < 0 ? nullptr : &entries[i].value;
    }
    const V* Find(K key) const
    {
        const int i = FindIndex(key);
        return i < 0 ? nullptr : &entries[i].value;
    }

    // Inserts the key or replaces its value (count unchanged then).
    void Insert(K key, V value)
    {
        if (growThreshold < count) Grow();
        ++count;
        Place(key, value, HashOf(key));
    }

    bool Remove(K key)
    {
        const int i = FindIndex(key);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }

    void Grow() { Rebuild(capacity * 2); }

    // Backward-shift deletion: the following entries of the run move back one
    // slot until an empty entry or one already at its home index.
    void RemoveAt(int index)
    {
        ENGINE_ASSERT(index >= 0 && index < capacity && entries[index].hash > 0);
        int i = index;
        for (;;) {
            const int n = (i + 1) & mask;
            const Entry& next = entries[n];
            if (next.hash == 0 || ProbeDistance(n, next.hash) == 0) break;
            entries[i] = next;
            i = n;
        }
        entries[i].hash = 0;
        --count;
    }

    // Rebuilds a table that is less than a quarter full at about 1.67 times
    // its occupancy, rounded up to a power of two; never below 8.
    void ShrinkToFit()
    {
        if (4 * count >= capacity) return;
        int32_t n = static_cast<int32_t>(static_cast<float>(count) * 1.6666666f);
        n = n < 9 ? 7 : n - 1;
        n |= n >> 1;
        n |= n >> 2;
        n |= n >> 4;
        n |= n >> 8;
        n |= n >> 16;
        n += 1;
        if (n <= capacity) Rebuild(n);
    }

    // Iteration in index order: the first occupied entry at or after index,
    // with index moved past it; null at the end. The map must not change
    // during a walk.
    Entry* NextEntry(int& index, K* outKey)
    {
        for (; index < capacity; ++index) {
            Entry& e = entries[index];
            if (e.hash > 0) {
                if (outKey) *outKey = e.key;
                ++index;
                return &e;
            }
        }
        return nullptr;
    }

    // As NextEntry, but stops without scanning the rest once found reaches count.
    Entry* NextEntryCounted(int& index, int& found, K* outKey)
    {
        if (found >= count) return nullptr;
        Entry* e = NextEntry(index, outKey);
        if (e) ++found;
        return e;
    }

    // Drains the map: marks the next occupied entry empty and returns it; its
    // value stays readable until the next insert. Lookups are unreliable until
    // the map is empty, since no entries are shifted back.
    Entry* TakeNextEntry(int& index, K* outKey)
    {
        Entry* e = NextEntry(index, outKey);
        if (e) {
            e->hash = 0;
            --count;
        }
        return e;
    }

    int32_t capacity;
    int32_t count;
    int32_t mask;
    int32_t growThreshold;
    Entry* entries;

private:
    static int32_t HashOf(K key) { return static_cast<int32_t>(Traits::Hash(key) & 0x7FFFFFFFu); }

    int ProbeDistance(int index, int32_t hash) const { return (capacity + index - (hash & mask)) & mask; }

    // Robin Hood placement of a triple whose count the caller has already added.
    void Place(K key, V value, int32_t hash)
    {
        Entry carried{value, key, hash};
        int i = hash & mask;
        for (int d = 0;; ++d) {
            Entry& e = entries[i];
            if (e.hash == 0) {
                e = carried;
                return;
            }
            const int distance = ProbeDistance(i, e.hash);
            if (distance < d) {
                Entry displaced = e;
                e = carried;
                carried = displaced;
                d = distance;
            } else if (distance == d && e.hash == carried.hash && Traits::Equals(e.key, carried.key)) {
                e = carried;
                --count;
                return;
            }
            i = (i + 1) & mask;
        }
    }

    // Re-inserts the occupied entries, in old index order, into a new array.
    void Rebuild(int32_t newCapacity)
    {
        Entry* old = entries;
        const int32_t oldCapacity = capacity;
        capacity = newCapacity;
        Init();
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash > 0) {
                ++count;
                Place(old[i].key, old[i].value, old[i].hash);
            }
        }
        MemoryManager::Free(old);
    }
};

// Name index: text key to table index.
using CStringHashMap = CHashMap<const char*, int32_t>;
