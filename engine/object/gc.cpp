#include "engine/object/gc.h"

#include "engine/core/array.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_base.h"

namespace {

struct ContextStack {
    QXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

ContextStack& Contexts()
{
    static ContextStack stack;
    return stack;
}

QXObjectBase* ValueObject(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_ARRAY:
        return value.pArray;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        return value.pObj;
    default:
        return nullptr;
    }
}

// The incremental half of the barrier: while a mark is in progress, a store
// of an unmarked object that this collection may sweep into a container the
// mark will not visit again must queue the stored object.
bool QueueIfMarkWouldMissIt(QXObjectBase* container, QXObjectBase* stored)
{
    const GCState& gc = GC_GetState();
    if (!gc.inProgress || !GC_InSweepRange(stored->tableSlot) || stored->gcMark >= gc.collectionNumber ||
        stored->gcGeneration > gc.currentDepth) {
        return false;
    }
    if (container->gcMark == gc.collectionNumber || !GC_InSweepRange(container->tableSlot)) {
        GC_Remember(stored, false);
        return true;
    }
    return false;
}

} // namespace

GCState& GC_GetState()
{
    static GCState state;
    return state;
}

int32_t GC_GetCurrentGeneration()
{
    return GC_GetState().allocGeneration;
}

void GC_SetCurrentGeneration(int32_t generation)
{
    ENGINE_ASSERT(generation >= 0 && generation < GC_GENERATION_COUNT);
    GC_GetState().allocGeneration = generation;
}

bool GC_InSweepRange(int32_t slot)
{
    const GCState& gc = GC_GetState();
    return slot >= gc.sweepStart && slot < gc.sweepEnd;
}

GCGrayList& GC_GetGrayList()
{
    static GCGrayList list;
    return list;
}

void GC_Remember(QXObjectBase* object, bool young)
{
    if (!object) return;
    const GCState& gc = GC_GetState();
    if ((object->flags & OBJFLAG_GRAY) || object->gcMark == gc.collectionNumber) return;
    if (!young && object->gcGeneration > gc.currentDepth) return;

    GCGrayList& gray = GC_GetGrayList();
    if (gray.count == gray.capacity) {
        const int32_t capacity = gray.capacity ? gray.capacity * 2 : 1;
        gray.entries = static_cast<GCGrayEntry*>(MemoryManager::ReAlloc(
            gray.entries, size_t(capacity) * sizeof(GCGrayEntry), "MemoryManager", 73));
        gray.capacity = capacity;
    }
    object->flags |= OBJFLAG_GRAY;
    gray.entries[gray.count++] = GCGrayEntry{object, 0, uint8_t(young ? 1 : 0)};
}

void GC_RememberValue(const RValue& value)
{
    GC_Remember(ValueObject(value), false);
}

void GC_MarkValueCallback(const RValue* value)
{
    GC_RememberValue(*value);
}

void GC_WriteBarrier(QXObjectBase* container, QXObjectBase* stored)
{
    if (!container || !stored || !GC_GetState().enabled) return;

    const bool queued = QueueIfMarkWouldMissIt(container, stored);
    const int32_t young = stored->gcGeneration;
    const int32_t old = container->gcGeneration;
    if (old <= young) return;

    GC_RememberInGeneration(GC_GetGeneration(young), stored);
    if (!queued) QueueIfMarkWouldMissIt(container, stored);
    for (int32_t g = young + 1; g < old; ++g) GC_RememberInGeneration(GC_GetGeneration(g), container);
}

QXObjectBase* GCContext_Top()
{
    const ContextStack& stack = Contexts();
    return stack.count > 0 ? stack.items[stack.count - 1] : nullptr;
}

QXObjectBase* GCContext_Push(QXObjectBase* container)
{
    // Pushed even while the collector is disabled, so every pop matches its
    // push; the barrier itself ignores a disabled collector.
    ContextStack& stack = Contexts();
    if (stack.count == stack.capacity) {
        const int32_t capacity = stack.capacity ? stack.capacity * 2 : 1;
        stack.items = static_cast<QXObjectBase**>(
            MemoryManager::ReAlloc(stack.items, size_t(capacity) * sizeof(QXObjectBase*), "MemoryManager", 73));
        stack.capacity = capacity;
    }
    stack.items[stack.count++] = container;
    return container;
}

void GCContext_Pop(int32_t count)
{
    if (count <= 0) return;
    ContextStack& stack = Contexts();
    stack.count = count >= stack.count ? 0 : stack.count - count;
}

void GCContext_PopOne()
{
    GCContext_Pop(1);
}

int32_t GCContext_Depth()
{
    return Contexts().count;
}

QXObjectBase* GCContext_At(int32_t i)
{
    const ContextStack& stack = Contexts();
    return i >= 0 && i < stack.count ? stack.items[i] : nullptr;
}

void GC_UnqueueObject(QXObjectBase* object)
{
    if (!(object->flags & OBJFLAG_GRAY)) return;
    GCGrayList& gray = GC_GetGrayList();
    for (int32_t i = gray.next; i < gray.count; ++i) {
        if (gray.entries[i].object == object) gray.entries[i].object = nullptr;
    }
    object->flags &= ~OBJFLAG_GRAY;
}
