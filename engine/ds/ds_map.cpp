#include "engine/ds/ds_map.h"

#include <cstdarg>

#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/crc32.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/object/gc.h"

namespace {

// 1 .. DS_MAP_BUCKETS_MAX, rounded up to a power of two (the table masks
// hashes with count - 1).
int32_t BucketCount(int32_t requested)
{
    int32_t n = 1;
    while (n < requested && n < DS_MAP_BUCKETS_MAX) n *= 2;
    return n;
}

// The number an int32, int64 or bool key stands for; 0 for the kinds that
// hold none (null, iterator), which then hash like the real 0.
double KeyNumber(const RValue& key)
{
    switch (key.Kind()) {
    case VALUE_INT32: return key.v32;
    case VALUE_INT64: return double(key.v64);
    case VALUE_BOOL: return key.val;
    default: return 0.0;
    }
}

bool IsIllegalKey(const RValue& key)
{
    switch (key.Kind()) {
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR:
    case VALUE_UNSET: return true;
    case VALUE_OBJECT: return key.pObj && key.pObj->kind == OBJECT_KIND_METHOD;
    default: return false;
    }
}

void MakeNamedValue(RValue* value, double number, const char* text)
{
    if (text) {
        RValue_NewString(value, text);
    } else {
        value->val = number;
        value->kind = VALUE_REAL;
    }
}

} // namespace

// --- CDS_MapPair -----------------------------------------------------------------

void CDS_MapPair::SetKey(const RValue& newKey)
{
    DS_StoreValue(&key, newKey);
}

void CDS_MapPair::SetValue(const RValue& newValue)
{
    DS_StoreValue(&value, newValue);
}

void CDS_MapPair::Release()
{
    RValue_Release(&key);
    RValue_Release(&value);
}

uint32_t DS_HashKey(const RValue& key)
{
    switch (key.Kind()) {
    case VALUE_UNSET:
    case VALUE_UNDEFINED: return 0;
    case VALUE_STRING: return CRC32_String(RValue_GetString(key));
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR: {
        const void* pointer = key.ptr;
        return CRC32_Buffer(&pointer, sizeof pointer);
    }
    case VALUE_REAL: return CRC32_Buffer(&key.val, sizeof key.val);
    default: {
        const double number = KeyNumber(key);
        return CRC32_Buffer(&number, sizeof number);
    }
    }
}

// --- CDS_Map ---------------------------------------------------------------------

CDS_Map::CDS_Map(int32_t buckets) : hash(new Hash(BucketCount(buckets))) {}

CDS_Map::~CDS_Map()
{
    Clear();
    delete hash;
    hash = nullptr;
    IndexClear();
    DS_DetachProxy(&proxy);
}

namespace {

uint32_t SlotOf(int32_t h, uint32_t mask)
{
    const auto u = uint32_t(h);
    return (u ^ (u >> 16)) & mask;
}

constexpr uint32_t kFirstIndexSlots = 16;

} // namespace

void CDS_Map::IndexAdd(Node* node)
{
    // At most half full: probes stay short.
    if (!m_index || uint32_t(hash->count) * 2 > m_indexMask + 1) {
        IndexRebuild(m_index ? (m_indexMask + 1) * 2 : kFirstIndexSlots);
        return; // the rebuild took every node, this one among them
    }
    uint32_t i = SlotOf(node->key, m_indexMask);
    while (m_index[i]) i = (i + 1) & m_indexMask;
    m_index[i] = node;
}

void CDS_Map::IndexRemove(const Node* node)
{
    if (!m_index) return;
    uint32_t i = SlotOf(node->key, m_indexMask);
    while (m_index[i] && m_index[i] != node) i = (i + 1) & m_indexMask;
    if (!m_index[i]) return;
    // Backward-shift deletion: later entries of the run whose home lies at
    // or before the hole move into it, in order, so no probe is cut short.
    uint32_t hole = i;
    for (uint32_t j = (i + 1) & m_indexMask; m_index[j]; j = (j + 1) & m_indexMask) {
        const uint32_t home = SlotOf(m_index[j]->key, m_indexMask);
        const bool movable = ((j - home) & m_indexMask) >= ((j - hole) & m_indexMask);
        if (movable) {
            m_index[hole] = m_index[j];
            hole = j;
        }
    }
    m_index[hole] = nullptr;
}

void CDS_Map::IndexRebuild(uint32_t slotCount)
{
    while (uint32_t(hash->count) * 2 > slotCount) slotCount *= 2;
    MemoryManager::Free(m_index);
    m_index = static_cast<Node**>(MemoryManager::Alloc(size_t(slotCount) * sizeof(Node*), __FILE__, __LINE__, true));
    m_indexMask = slotCount - 1;
    // Bucket order, so that nodes of one hash go in in insertion order.
    for (int32_t b = 0; b <= hash->mask; ++b) {
        for (Node* n = hash->buckets[b].head; n; n = n->next) {
            uint32_t i = SlotOf(n->key, m_indexMask);
            while (m_index[i]) i = (i + 1) & m_indexMask;
            m_index[i] = n;
        }
    }
}

void CDS_Map::IndexClear()
{
    MemoryManager::Free(m_index);
    m_index = nullptr;
    m_indexMask = 0;
}

void CDS_Map::InsertNode(int32_t h, CDS_MapPair* entry)
{
    hash->Insert(h, entry);
    IndexAdd(hash->buckets[h & hash->mask].tail);
}

void CDS_Map::StorePair(CDS_MapPair* entry, const RValue* key, const RValue* value)
{
    const bool collected = (key && DS_KindNeedsProxy(key->kind)) || (value && DS_KindNeedsProxy(value->kind));
    if (collected) {
        DS_EnsureProxy(&proxy, DS_TYPE_MAP, this, VisitValues);
        GCContext_Push(proxy);
    }
    if (key) entry->SetKey(*key);
    if (value) entry->SetValue(*value);
    if (collected) GCContext_Pop(1);
}

void CDS_Map::Insert(const RValue& key, const RValue& value)
{
    auto* entry = new CDS_MapPair();
    StorePair(entry, &key, &value);
    InsertNode(int32_t(DS_HashKey(key)), entry);
}

CDS_Map::Node* CDS_Map::FindNode(const RValue& key) const
{
    if (!m_index) return nullptr;
    const auto h = int32_t(DS_HashKey(key));
    for (uint32_t i = SlotOf(h, m_indexMask); Node* n = m_index[i]; i = (i + 1) & m_indexMask) {
        if (n->key == h && DS_Compare(n->value->key, key) == 0) return n;
    }
    return nullptr;
}

CDS_MapPair* CDS_Map::Find(const RValue& key) const
{
    Node* n = FindNode(key);
    return n ? n->value : nullptr;
}

bool CDS_Map::Add(const RValue& key, const RValue& value)
{
    if (FindNode(key)) return false;
    Insert(key, value);
    return true;
}

void CDS_Map::Set(const RValue& key, const RValue& value, RValue* previous)
{
    // With errors silenced the key is stored anyway.
    if (IsIllegalKey(key)) Error_Raise("Illegal key type for ds_map");
    Node* n = FindNode(key);
    if (previous) {
        RValue_Release(previous);
        RValue::CopyConstruct(previous, n ? &n->value->value : &value);
    }
    // An equal key has the same hash, so the node stays where it is.
    if (n) {
        StorePair(n->value, &key, &value);
    } else {
        Insert(key, value);
    }
}

bool CDS_Map::Replace(const RValue& key, const RValue& value)
{
    if (Node* n = FindNode(key)) {
        StorePair(n->value, nullptr, &value);
        return true;
    }
    Add(key, value);
    return false;
}

void CDS_Map::Unlink(Node* node)
{
    Hash::Bucket& bucket = hash->buckets[node->key & hash->mask];
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        bucket.head = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        bucket.tail = node->prev;
    }
    IndexRemove(node);
    MemoryManager::Free(node);
    --hash->count;
}

void CDS_Map::Delete(const RValue& key)
{
    // The very node found, not the first one with its hash: two keys may
    // share a hash.
    Node* n = FindNode(key);
    if (!n) return;
    CDS_MapPair* entry = n->value;
    Unlink(n);
    delete entry;
}

CDS_MapPair* CDS_Map::FindFirst() const
{
    for (int32_t b = 0; b <= hash->mask; ++b) {
        if (Node* n = hash->buckets[b].head) return n->value;
    }
    return nullptr;
}

CDS_MapPair* CDS_Map::FindLast() const
{
    for (int32_t b = hash->mask; b >= 0; --b) {
        if (Node* n = hash->buckets[b].tail) return n->value;
    }
    return nullptr;
}

CDS_Map::Node* CDS_Map::Neighbour(const RValue& key, bool next) const
{
    Node* previous = nullptr;
    bool found = false;
    for (int32_t b = 0; b <= hash->mask; ++b) {
        for (Node* n = hash->buckets[b].head; n; n = n->next) {
            if (found) return n;
            if (DS_Compare(key, n->value->key) == 0) {
                if (!next) return previous;
                found = true;
            }
            previous = n;
        }
    }
    return nullptr;
}

CDS_MapPair* CDS_Map::FindNext(const RValue& key) const
{
    Node* n = Neighbour(key, true);
    return n ? n->value : nullptr;
}

CDS_MapPair* CDS_Map::FindPrevious(const RValue& key) const
{
    Node* n = Neighbour(key, false);
    return n ? n->value : nullptr;
}

void CDS_Map::Assign(const CDS_Map* source)
{
    if (source == this) return;
    hash->Clear(CHASH_DELETE);
    IndexClear();
    if (!source) return;
    if (source->proxy) DS_EnsureProxy(&proxy, DS_TYPE_MAP, this, VisitValues);
    DS_ProxyScope scope(proxy);
    source->ForEach([this](const CDS_MapPair* from) {
        auto* entry = new CDS_MapPair();
        DS_FillSlot(&entry->key, from->key);
        DS_FillSlot(&entry->value, from->value);
        InsertNode(int32_t(DS_HashKey(entry->key)), entry);
    });
}

void CDS_Map::Clear()
{
    DS_LockGuard lock;
    // A map reached again through its own marks is not destroyed while it
    // is being cleared.
    const bool outermost = destructionStamp == 0;
    if (outermost) destructionStamp = DS_NextDestructionStamp();
    ForEach([](CDS_MapPair* entry) {
        DS_ReleaseNested(&entry->value);
        RValue_Release(&entry->key);
    });
    hash->Clear(CHASH_DELETE);
    IndexClear();
    if (outermost) destructionStamp = 0;
    DS_DetachProxy(&proxy);
}

bool CDS_Map::AddNamed(const char* key, double number, const char* text)
{
    RValue keyValue;
    RValue_NewString(&keyValue, key);
    RValue value;
    MakeNamedValue(&value, number, text);
    return Add(keyValue, value);
}

void CDS_Map::VisitValues(const void* map, void (*visit)(const RValue& value))
{
    static_cast<const CDS_Map*>(map)->ForEach([visit](const CDS_MapPair* entry) {
        visit(entry->key);
        visit(entry->value);
    });
}

int32_t DS_CreateMapFromPairs(int32_t n, ...)
{
    auto* map = new CDS_Map(DS_MAP_BUCKETS_DEFAULT);
    va_list args;
    va_start(args, n);
    for (int32_t i = 0; i < n; ++i) {
        const char* key = va_arg(args, const char*);
        const double number = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        map->AddNamed(key, number, text);
    }
    va_end(args);
    // Slot taken and filled under one hold, so no other thread takes it too.
    DS_LockGuard lock;
    const int32_t id = DS_NewMapIndex();
    g_DSMaps.slots[id] = map;
    return id;
}

bool DS_MapAddReal(int32_t id, const char* key, double number)
{
    if (!key || id < 0) return false;
    CDS_Map* map;
    {
        DS_LockGuard lock;
        if (id >= g_DSMaps.capacity) return false;
        map = g_DSMaps.slots[id];
    }
    if (!map) return false;
    map->AddNamed(key, number, nullptr);
    return true;
}
