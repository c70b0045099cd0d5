// CDS_Map: the script-visible key/value map. Entries (CDS_MapPair, owned by
// the map) live in a CHash under DS_HashKey of their key; a key matches when
// the node's hash equals the key's and the stored key compares equal with the
// data-structure precision. The bucket count is fixed at creation (no
// rehash), so the entry order ("bucket order": buckets ascending, each in
// insertion order) is stable and scripts walk it with find-first/next. Keys
// of one number share a hash across kinds (int32 1 = real 1.0), while a real
// is found only through the very same bits (0.0 and -0.0 are two keys).
// Lookups go through an index beside the buckets (open addressing on the
// full hash, doubled as the map fills), so they do not walk a bucket's
// chain; the buckets alone keep the order. Main thread or under "DsMutex";
// Clear takes the lock itself.
#pragma once

#include <cstdint>

#include "engine/core/chash.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_proxy.h"

// One entry. Its destructor releases both halves.
struct CDS_MapPair {
    RValue key;
    RValue value;

    // Release the old half, store a counted copy.
    void SetKey(const RValue& newKey);
    void SetValue(const RValue& newValue);
    // Both halves released and left undefined.
    void Release();
};

constexpr int32_t DS_MAP_BUCKETS_DEFAULT = 256;
constexpr int32_t DS_MAP_BUCKETS_MAX = 65536;

// Hash of a key by its kind: undefined and unset 0; a string the CRC-32 of
// its text; pointer-like kinds the CRC-32 of the pointer's bytes; a real the
// CRC-32 of its 8 bytes; int32, int64 and bool the CRC-32 of the real they
// convert to (null and iterator hash as the real 0).
uint32_t DS_HashKey(const RValue& key);

class CDS_Map {
public:
    // buckets is rounded up to a power of two within 1 .. DS_MAP_BUCKETS_MAX.
    explicit CDS_Map(int32_t buckets = DS_MAP_BUCKETS_DEFAULT);
    // Clear, free the table, detach the proxy.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // False, nothing stored, when the key is present; else a new entry.
    bool Add(const RValue& key, const RValue& value);
    // Refuses ("Illegal key type for ds_map") vec3, vec4, vec44, accessor,
    // null, iterator and unset keys and method values; with errors silenced
    // the key is stored anyway. A present key takes the given key and value;
    // previous, when given, receives the old value, or the new one when the
    // key was absent.
    void Set(const RValue& key, const RValue& value, RValue* previous);
    // Replaces the value of a present key (true); else Add and false.
    bool Replace(const RValue& key, const RValue& value);
    void Delete(const RValue& key);
    CDS_MapPair* Find(const RValue& key) const;
    bool Exists(const RValue& key) const { return Find(key) != nullptr; }
    // Bucket-order walk; null past either end and for an absent key.
    CDS_MapPair* FindFirst() const;
    CDS_MapPair* FindLast() const;
    CDS_MapPair* FindNext(const RValue& key) const;
    CDS_MapPair* FindPrevious(const RValue& key) const;
    int32_t Size() const { return hash->count; }
    bool IsEmpty() const { return hash->count == 0; }
    // This map empties (no nested release) and copies every entry of source
    // in bucket order; a proxy when the source has one.
    void Assign(const CDS_Map* source);
    // Holding "DsMutex": nested release of the values (keys never followed),
    // every entry freed, proxy detached.
    void Clear();
    // Add of the string key and, as value, the string text when given, else
    // the real number.
    bool AddNamed(const char* key, double number, const char* text);

    // Inserts a new entry without looking for the key (text readers that
    // allow repeats). Counted copies under the proxy rule.
    void Insert(const RValue& key, const RValue& value);
    // Calls visit (entry) for every entry in bucket order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (int32_t b = 0; b <= hash->mask; ++b) {
            for (Node* n = hash->buckets[b].head; n; n = n->next) visit(n->value);
        }
    }
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    static void VisitValues(const void* map, void (*visit)(const RValue& value));

    using Hash = CHash<CDS_MapPair>;
    using Node = Hash::Node;

    Hash* hash;
    int32_t destructionStamp = 0; // non-zero while being cleared or destroyed
    DS_GCProxy* proxy = nullptr;

private:
    Node* FindNode(const RValue& key) const;
    // The index: every node once, in slot (hash) & m_indexMask, linear
    // probing; entries of one hash keep their insertion order along the
    // probe, so the first match is the first in bucket order.
    void IndexAdd(Node* node);
    void IndexRemove(const Node* node);
    void IndexRebuild(uint32_t slotCount);
    void IndexClear();
    // Inserts into the buckets and the index.
    void InsertNode(int32_t h, CDS_MapPair* entry);

    // The node after / before the first one whose key equals key.
    Node* Neighbour(const RValue& key, bool next) const;
    void Unlink(Node* node);
    // Stores the given halves (null: kept) into an entry, with the proxy rule.
    void StorePair(CDS_MapPair* entry, const RValue* key, const RValue* value);

    Node** m_index = nullptr; // memory-manager block of m_indexMask + 1 slots, or null
    uint32_t m_indexMask = 0;
};

// Creates a map (256 buckets) from n triples {const char* key, double number,
// const char* text or null} as AddNamed takes them (a repeated key keeps its
// first value), stores it in a new map slot and returns the id.
int32_t DS_CreateMapFromPairs(int32_t n, ...);
// False for a null key, an id outside the map table's capacity or a free
// slot; else Add of (key string, real number) and true. The slot is read
// holding "DsMutex".
bool DS_MapAddReal(int32_t id, const char* key, double number);
