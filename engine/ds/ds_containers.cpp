#include "engine/ds/ds_containers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/core/random.h"

// Every slot below a container's capacity always holds a value it owns (or
// real 0 / undefined), so any slot may be released before it is written.
// Entries that move as raw bits leave a zeroed (real 0) slot behind, never a
// second owner of the same reference. A copy takes the source's capacity, so
// the destination's slots past it are released first.

namespace {

// Grows a block to n slots; new slots are zero (real 0). Never shrinks.
RValue* GrowSlots(RValue* items, int32_t n)
{
    return static_cast<RValue*>(MemoryManager::ReAlloc(items, size_t(n) * sizeof(RValue), __FILE__, __LINE__));
}

void ZeroSlots(RValue* first, int32_t n)
{
    if (n > 0) std::memset(static_cast<void*>(first), 0, size_t(n) * sizeof(RValue));
}

void ReleaseSlots(RValue* items, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) RValue_Release(&items[i]);
}

void MoveSlots(RValue* to, const RValue* from, int32_t n)
{
    if (n > 0) std::memmove(static_cast<void*>(to), from, size_t(n) * sizeof(RValue));
}

void CopySlots(RValue* to, const RValue* from, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) DS_StoreValue(&to[i], from[i]);
}

// Grows one array to at least n slots (capacity := n when larger).
void ReserveSlots(RValue*& items, int32_t& capacity, int32_t n)
{
    if (n <= capacity) return;
    items = GrowSlots(items, n);
    capacity = n;
}

void StoreSlot(DS_GCProxy** proxy, int32_t kind, const void* owner, DS_GCProxy::VisitValues visit, RValue* slot,
               const RValue& value)
{
    DS_StoreWithProxy(proxy, kind, owner, visit, slot, value);
}

// The first half of a copy: slots past the source's capacity released, the
// array grown to it, its capacity taken. The slots are copied afterwards.
void TakeCapacity(RValue*& items, int32_t& capacity, int32_t sourceCapacity)
{
    ReleaseSlots(items, sourceCapacity, capacity);
    if (sourceCapacity > capacity) items = GrowSlots(items, sourceCapacity);
    capacity = sourceCapacity;
}

// A copy of one array (capacity already taken): a proxy of the destination's
// own when the source has one, then every slot up to the capacity.
void CopyAllSlots(DS_GCProxy** proxy, bool sourceHasProxy, int32_t kind, const void* owner,
                  DS_GCProxy::VisitValues visit, RValue* to, const RValue* from, int32_t capacity)
{
    if (sourceHasProxy) DS_EnsureProxy(proxy, kind, owner, visit);
    DS_ProxyScope scope(*proxy);
    CopySlots(to, from, capacity);
}

// Every slot released, the array freed, capacity 0.
void FreeSlots(RValue*& items, int32_t& capacity)
{
    ReleaseSlots(items, 0, capacity);
    MemoryManager::Free(items);
    items = nullptr;
    capacity = 0;
}

// The start of every Assign: null clears, a copy onto itself does nothing;
// true when there is a copy to make.
template <class Container>
bool BeginAssign(Container* self, const Container* source)
{
    if (!source) {
        self->Clear();
        return false;
    }
    return source != self;
}

} // namespace

// --- CDS_List --------------------------------------------------------------------

CDS_List::~CDS_List()
{
    Clear();
    MemoryManager::Free(items);
    items = nullptr;
    capacity = 0;
    DS_DetachProxy(&proxy);
}

void CDS_List::Reserve(int32_t n)
{
    ReserveSlots(items, capacity, n);
}

void CDS_List::Store(RValue* slot, const RValue& value)
{
    StoreSlot(&proxy, DS_TYPE_LIST, this, VisitValues, slot, value);
}

void CDS_List::Add(const RValue& value)
{
    // 16 more slots up to a capacity of 128, then an eighth more.
    if (count >= capacity) Reserve(count + std::max(16, capacity / 8));
    Store(&items[count], value);
    ++count;
}

void CDS_List::Insert(int32_t position, const RValue& value)
{
    if (position < 0 || position > count) return;
    if (count >= capacity) Reserve(count + 16);
    RValue_Release(&items[count]);
    MoveSlots(&items[position + 1], &items[position], count - position);
    ZeroSlots(&items[position], 1);
    Store(&items[position], value);
    ++count;
}

bool CDS_List::Set(int32_t index, const RValue& value, RValue* previous)
{
    if (index < 0) {
        Error_Raise("DS_LIST index is negative (%d)\n", index);
        return false;
    }
    if (index >= count) {
        count = index + 1;
        if (count >= capacity) Reserve(count + 16);
    }
    if (previous) {
        RValue_Release(previous);
        RValue::CopyConstruct(previous, &items[index]);
    }
    Store(&items[index], value);
    return true;
}

void CDS_List::Replace(int32_t index, const RValue& value)
{
    if (index < 0 || index >= count) return;
    Store(&items[index], value);
}

void CDS_List::Delete(int32_t index)
{
    if (index < 0 || index >= count) return;
    RValue_Release(&items[index]);
    MoveSlots(&items[index], &items[index + 1], count - index - 1);
    --count;
    ZeroSlots(&items[count], 1);
}

int32_t CDS_List::FindIndex(const RValue& value) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (DS_Compare(items[i], value) == 0) return i;
    }
    return -1;
}

RValue* CDS_List::GetItem(int32_t index)
{
    return index >= 0 && index < count ? &items[index] : nullptr;
}

void CDS_List::Sort(bool ascending)
{
    DS_SortSlots(items, count, ascending ? 1 : -1);
}

void CDS_List::Shuffle()
{
    for (int64_t n = int64_t(count) * 8; n > 0; --n) {
        const auto a = int32_t(Random_Mod(count));
        const auto b = int32_t(Random_Mod(count));
        unsigned char swap[sizeof(RValue)];
        std::memcpy(swap, &items[a], sizeof(RValue));
        std::memcpy(static_cast<void*>(&items[a]), &items[b], sizeof(RValue));
        std::memcpy(static_cast<void*>(&items[b]), swap, sizeof(RValue));
    }
}

void CDS_List::Assign(const CDS_List* source)
{
    if (!BeginAssign(this, source)) return;
    count = source->count;
    TakeCapacity(items, capacity, source->capacity);
    CopyAllSlots(&proxy, source->proxy != nullptr, DS_TYPE_LIST, this, VisitValues, items, source->items, capacity);
}

void CDS_List::Clear()
{
    DS_LockGuard lock;
    // A list marked inside itself (or reached again through a cycle) is not
    // destroyed while it is being cleared.
    const bool outermost = destructionStamp == 0;
    if (outermost) destructionStamp = DS_NextDestructionStamp();
    for (int32_t i = 0; i < count; ++i) DS_ReleaseNested(&items[i]);
    count = 0;
    if (outermost) destructionStamp = 0;
    DS_DetachProxy(&proxy);
}

void CDS_List::VisitValues(const void* list, void (*visit)(const RValue& value))
{
    const auto* self = static_cast<const CDS_List*>(list);
    for (int32_t i = 0; i < self->count; ++i) visit(self->items[i]);
}

// --- CDS_Stack -------------------------------------------------------------------

CDS_Stack::~CDS_Stack()
{
    Clear();
}

void CDS_Stack::Reserve(int32_t n)
{
    ReserveSlots(items, capacity, n);
}

void CDS_Stack::Store(RValue* slot, const RValue& value)
{
    StoreSlot(&proxy, DS_TYPE_STACK, this, VisitValues, slot, value);
}

void CDS_Stack::Push(const RValue& value)
{
    if (count >= capacity) Reserve(count + 16);
    Store(&items[count], value);
    ++count;
}

bool CDS_Stack::Pop(RValue* result)
{
    if (count == 0) return false;
    --count;
    // Moved out: a popped slot lies outside what the proxy marks, so it must
    // not keep a reference behind.
    *result = std::move(items[count]);
    return true;
}

RValue* CDS_Stack::Top()
{
    return count > 0 ? &items[count - 1] : nullptr;
}

void CDS_Stack::Assign(const CDS_Stack* source)
{
    if (!BeginAssign(this, source)) return;
    count = source->count;
    TakeCapacity(items, capacity, source->capacity);
    CopyAllSlots(&proxy, source->proxy != nullptr, DS_TYPE_STACK, this, VisitValues, items, source->items, capacity);
}

void CDS_Stack::Clear()
{
    FreeSlots(items, capacity);
    count = 0;
    DS_DetachProxy(&proxy);
}

void CDS_Stack::VisitValues(const void* stack, void (*visit)(const RValue& value))
{
    const auto* self = static_cast<const CDS_Stack*>(stack);
    for (int32_t i = 0; i < self->count; ++i) visit(self->items[i]);
}

// --- CDS_Queue -------------------------------------------------------------------

CDS_Queue::~CDS_Queue()
{
    Clear();
}

void CDS_Queue::Reserve(int32_t n)
{
    ReserveSlots(items, capacity, n);
}

void CDS_Queue::Store(RValue* slot, const RValue& value)
{
    StoreSlot(&proxy, DS_TYPE_QUEUE, this, VisitValues, slot, value);
}

void CDS_Queue::Enqueue(const RValue& value)
{
    if (tail >= capacity) Reserve(tail + 16);
    Store(&items[tail], value);
    ++tail;
}

RValue* CDS_Queue::Dequeue()
{
    if (head == tail) return nullptr;
    RValue* oldest = &items[head];
    ++head;
    // Compaction writes only slots below tail - head, which lie below the
    // old head (head > tail / 2), so the entry handed back stays intact.
    if (head > 16 && head > tail / 2) {
        const int32_t live = tail - head;
        DS_ProxyScope scope(proxy);
        for (int32_t i = 0; i < live; ++i) DS_StoreValue(&items[i], items[head + i]);
        tail = live;
        head = 0;
    }
    return oldest;
}

RValue* CDS_Queue::Head()
{
    return head != tail ? &items[head] : nullptr;
}

RValue* CDS_Queue::Tail()
{
    return head != tail ? &items[tail - 1] : nullptr;
}

void CDS_Queue::Assign(const CDS_Queue* source)
{
    if (!BeginAssign(this, source)) return;
    tail = source->tail;
    head = source->head;
    TakeCapacity(items, capacity, source->capacity);
    CopyAllSlots(&proxy, source->proxy != nullptr, DS_TYPE_QUEUE, this, VisitValues, items, source->items, capacity);
}

void CDS_Queue::Clear()
{
    FreeSlots(items, capacity);
    tail = 0;
    head = 0;
    DS_DetachProxy(&proxy);
}

void CDS_Queue::VisitValues(const void* queue, void (*visit)(const RValue& value))
{
    const auto* self = static_cast<const CDS_Queue*>(queue);
    for (int32_t i = 0; i < self->capacity; ++i) visit(self->items[i]);
}

// --- CDS_Priority ----------------------------------------------------------------

CDS_Priority::~CDS_Priority()
{
    Clear();
}

void CDS_Priority::Reserve(int32_t n)
{
    ReserveSlots(values, valueCapacity, n);
    ReserveSlots(priorities, priorityCapacity, n);
}

void CDS_Priority::Store(RValue* slot, const RValue& value)
{
    StoreSlot(&proxy, DS_TYPE_PRIORITY, this, VisitValues, slot, value);
}

void CDS_Priority::Add(const RValue& value, const RValue& priority)
{
    if (count >= valueCapacity) Reserve(count + 16);
    Store(&values[count], value);
    Store(&priorities[count], priority);
    ++count;
}

int32_t CDS_Priority::FindValue(const RValue& value) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (DS_Compare(values[i], value) == 0) return i;
    }
    return -1;
}

void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority)
{
    const int32_t i = FindValue(value);
    if (i >= 0) Store(&priorities[i], priority);
}

RValue* CDS_Priority::FindPriority(const RValue& value)
{
    const int32_t i = FindValue(value);
    return i >= 0 ? &priorities[i] : nullptr;
}

void CDS_Priority::DeleteValue(const RValue& value)
{
    const int32_t i = FindValue(value);
    if (i >= 0) RemoveAt(i);
}

int32_t CDS_Priority::Select(int32_t sign) const
{
    if (count == 0) return -1;
    // Ties keep the entry added first; "unordered" (-2) counts as smaller.
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        const int32_t c = DS_Compare(priorities[i], priorities[best]);
        if (sign > 0 ? c > 0 : c < 0) best = i;
    }
    return best;
}

RValue* CDS_Priority::FindMax()
{
    const int32_t i = Select(+1);
    return i >= 0 ? &values[i] : nullptr;
}

RValue* CDS_Priority::FindMin()
{
    const int32_t i = Select(-1);
    return i >= 0 ? &values[i] : nullptr;
}

void CDS_Priority::DeleteMax(RValue* result)
{
    RValue_Release(result);
    result->kind = VALUE_REAL;
    const int32_t i = Select(+1);
    if (i < 0) return;
    RValue::CopyConstruct(result, &values[i]);
    RemoveAt(i);
}

void CDS_Priority::DeleteMin(RValue* result)
{
    RValue_Release(result);
    result->kind = VALUE_REAL;
    const int32_t i = Select(-1);
    if (i < 0) return;
    RValue::CopyConstruct(result, &values[i]);
    RemoveAt(i);
}

void CDS_Priority::RemoveAt(int32_t index)
{
    RValue_Release(&values[index]);
    RValue_Release(&priorities[index]);
    const int32_t last = count - 1;
    if (index != last) {
        MoveSlots(&values[index], &values[last], 1);
        MoveSlots(&priorities[index], &priorities[last], 1);
    }
    ZeroSlots(&values[last], 1);
    ZeroSlots(&priorities[last], 1);
    --count;
}

void CDS_Priority::Assign(const CDS_Priority* source)
{
    if (!BeginAssign(this, source)) return;
    count = source->count;
    TakeCapacity(values, valueCapacity, source->valueCapacity);
    TakeCapacity(priorities, priorityCapacity, source->priorityCapacity);
    if (source->proxy) DS_EnsureProxy(&proxy, DS_TYPE_PRIORITY, this, VisitValues);
    DS_ProxyScope scope(proxy);
    CopySlots(values, source->values, valueCapacity);
    CopySlots(priorities, source->priorities, priorityCapacity);
}

void CDS_Priority::Clear()
{
    FreeSlots(values, valueCapacity);
    FreeSlots(priorities, priorityCapacity);
    count = 0;
    DS_DetachProxy(&proxy);
}

void CDS_Priority::VisitValues(const void* priority, void (*visit)(const RValue& value))
{
    const auto* self = static_cast<const CDS_Priority*>(priority);
    for (int32_t i = 0; i < self->valueCapacity; ++i) visit(self->values[i]);
    for (int32_t i = 0; i < self->priorityCapacity; ++i) visit(self->priorities[i]);
}
