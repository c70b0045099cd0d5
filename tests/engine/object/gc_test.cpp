#include "engine/object/gc.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/memory_manager.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_base.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_cell.h"
#include "engine/object/weak_ref.h"

namespace {

bool InSet(int32_t generation, QXObjectBase* object)
{
    return GC_GetGeneration(generation)->rememberedSet->FindIndex(object) != -1;
}

bool Queued(QXObjectBase* object)
{
    const GCGrayList& gray = GC_GetGrayList();
    for (int32_t i = 0; i < gray.count; ++i) {
        if (gray.entries[i].object == object) return (object->flags & OBJFLAG_GRAY) != 0;
    }
    return false;
}

// Collector state, generation sets and the gray list are global: each test
// starts from the idle state and leaves it so.
class GcTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GC_GetState();
        ResetCollector();
    }
    void TearDown() override
    {
        ResetCollector();
        for (QXObjectBase* object : m_objects) GC_DisposeObject(object, false);
        // Collection numbers only grow: pooled objects keep their marks.
        const uint32_t number = GC_GetState().collectionNumber;
        GC_GetState() = m_saved;
        GC_GetState().collectionNumber = number + 1;
    }
    static void ResetCollector()
    {
        GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) {
            if (gray.entries[i].object) gray.entries[i].object->flags &= ~OBJFLAG_GRAY;
        }
        gray.count = 0;
        gray.next = 0;
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) Generation_Reset(GC_GetGeneration(g));
        GCState& gc = GC_GetState();
        gc.enabled = true;
        gc.inProgress = false;
        gc.sweepStart = gc.sweepEnd = 0;
        gc.currentDepth = GC_DEPTH_IDLE;
        gc.young = true;
    }
    QXObjectBase* NewObject(int32_t generation = 0, int32_t kind = OBJECT_KIND_PLAIN)
    {
        QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, kind, false);
        object->gcGeneration = generation;
        m_objects.push_back(object);
        return object;
    }

    GCState m_saved;
    std::vector<QXObjectBase*> m_objects;
};

RValue ObjectValue(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

} // namespace

TEST_F(GcTest, WriteBarrierRecordsYoungReferencesOfOlderContainers)
{
    struct Case {
        const char* name;
        int32_t containerGeneration;
        int32_t storedGeneration;
        std::set<int32_t> storedIn;
        std::set<int32_t> containerIn;
    };
    const Case cases[] = {
        {"young into old", 3, 0, {0}, {1, 2}},
        {"adjacent generations", 1, 0, {0}, {}},
        {"into the oldest", 4, 1, {1}, {2, 3}},
        {"old into young", 0, 2, {}, {}},
        {"same generation", 2, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        QXObjectBase* container = NewObject(c.containerGeneration);
        QXObjectBase* stored = NewObject(c.storedGeneration);
        GC_WriteBarrier(container, stored);
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(InSet(g, stored), c.storedIn.count(g) == 1);
            EXPECT_EQ(InSet(g, container), c.containerIn.count(g) == 1);
        }
        EXPECT_EQ(GC_GetGrayList().count, 0); // no mark in progress
    }
}

TEST_F(GcTest, WriteBarrierDoesNothingWhenDisabledOrGivenNull)
{
    QXObjectBase* container = NewObject(3);
    QXObjectBase* stored = NewObject(0);
    GC_WriteBarrier(nullptr, stored);
    GC_WriteBarrier(container, nullptr);
    GC_GetState().enabled = false;
    GC_WriteBarrier(container, stored);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        EXPECT_EQ(GC_GetGeneration(g)->rememberedSet->count, 0);
    }
}

// While a mark runs, a store of an object the sweep may take into a container
// the mark will not visit again queues the stored object.
TEST_F(GcTest, WriteBarrierDuringAMarkQueuesWhatTheMarkWouldMiss)
{
    struct Case {
        const char* name;
        bool containerMarked;
        bool containerInRange;
        bool storedMarked;
        int32_t containerGeneration;
        int32_t storedGeneration;
        int32_t depth;
        bool queued;
    };
    const Case cases[] = {
        {"marked container", true, true, false, 0, 0, 0, true},
        {"container outside the range", false, false, false, 0, 0, 0, true},
        {"unmarked container in the range", false, true, false, 0, 0, 0, false},
        {"stored already marked", true, true, true, 0, 0, 0, false},
        {"stored older than the depth", true, true, false, 2, 2, 1, false},
        {"younger stored, marked container", true, true, false, 2, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        QXObjectBase* container = NewObject(c.containerGeneration);
        QXObjectBase* stored = NewObject(c.storedGeneration);
        GCState& gc = GC_GetState();
        gc.collectionNumber += 1;
        gc.inProgress = true;
        gc.currentDepth = c.depth;
        const int32_t a = stored->tableSlot;
        const int32_t b = c.containerInRange ? container->tableSlot : a;
        gc.sweepStart = std::min(a, b);
        gc.sweepEnd = std::max(a, b) + 1;
        if (c.containerMarked) container->gcMark = gc.collectionNumber;
        if (c.storedMarked) stored->gcMark = gc.collectionNumber;
        GC_WriteBarrier(container, stored);
        EXPECT_EQ(Queued(stored), c.queued);
        EXPECT_FALSE(Queued(container));
    }
}

TEST_F(GcTest, RememberSkipsQueuedMarkedAndTooOldObjects)
{
    GCState& gc = GC_GetState();
    gc.collectionNumber += 1;
    gc.currentDepth = 1;
    QXObjectBase* fresh = NewObject(1);
    QXObjectBase* marked = NewObject(0);
    marked->gcMark = gc.collectionNumber;
    QXObjectBase* old = NewObject(2);
    QXObjectBase* oldYoung = NewObject(2);

    GC_Remember(fresh, false);
    GC_Remember(fresh, false);
    GC_Remember(marked, false);
    GC_Remember(old, false);
    GC_Remember(oldYoung, true);
    GC_Remember(nullptr, false);
    const GCGrayList& gray = GC_GetGrayList();
    ASSERT_EQ(gray.count, 2);
    EXPECT_EQ(gray.entries[0].object, fresh);
    EXPECT_EQ(gray.entries[0].young, 0);
    EXPECT_EQ(gray.entries[1].object, oldYoung);
    EXPECT_EQ(gray.entries[1].young, 1);
    EXPECT_TRUE(fresh->flags & OBJFLAG_GRAY);

    // Values: arrays, objects and accessors; not other kinds.
    QXObjectBase* viaValue = NewObject(0);
    RValue text;
    RValue_NewString(&text, "not an object");
    GC_RememberValue(text);
    GC_RememberValue(ObjectValue(viaValue));
    EXPECT_EQ(gray.count, 3);
    EXPECT_TRUE(Queued(viaValue));
}

// An object freed outside a sweep leaves no trace in the collector: it is out
// of every remembered set up to its generation and off the gray list.
TEST_F(GcTest, ReleasingASlotForgetsTheObject)
{
    QXObjectBase* container = NewObject(3);
    QXObjectBase* stored = NewObject(1);
    GC_WriteBarrier(container, stored);
    ASSERT_TRUE(InSet(1, stored));
    ASSERT_TRUE(InSet(2, container));
    GC_Remember(stored, false);
    ASSERT_TRUE(Queued(stored));

    GC_ReleaseSlot(stored->tableSlot);
    stored->tableSlot = -1;
    EXPECT_FALSE(InSet(1, stored));
    EXPECT_FALSE(stored->flags & OBJFLAG_GRAY);
    const GCGrayList& gray = GC_GetGrayList();
    for (int32_t i = 0; i < gray.count; ++i) EXPECT_NE(gray.entries[i].object, stored);
    GC_ReleaseSlot(container->tableSlot);
    container->tableSlot = -1;
    EXPECT_FALSE(InSet(2, container));
}

TEST_F(GcTest, ContextStack)
{
    QXObjectBase* a = NewObject();
    QXObjectBase* b = NewObject();
    const int32_t depth = GCContext_Depth();
    EXPECT_EQ(GCContext_Push(a), a);
    GCContext_Push(b);
    EXPECT_EQ(GCContext_Top(), b);
    GCContext_PopOne();
    EXPECT_EQ(GCContext_Top(), a);
    // A disabled collector still pairs pushes with pops.
    GC_GetState().enabled = false;
    GCContext_Push(b);
    EXPECT_EQ(GCContext_Top(), b);
    GC_GetState().enabled = true;
    GCContext_Pop();
    EXPECT_EQ(GCContext_Top(), a);
    GCContext_Pop(depth + 5); // never below empty
    EXPECT_EQ(GCContext_Depth(), 0);
    EXPECT_EQ(GCContext_Top(), nullptr);
    GCContext_Pop();
    EXPECT_EQ(GCContext_Depth(), 0);
}

// Copies into an object made while it is the context top record against it.
TEST_F(GcTest, AddValueRecordsBarriersAgainstTheObject)
{
    QXObjectBase* holder = NewObject(2);
    QXObjectBase* young = NewObject(0);
    holder->AddValue("gcAdded", ObjectValue(young), 0);
    EXPECT_TRUE(InSet(0, young));
    EXPECT_TRUE(InSet(1, holder));
    EXPECT_EQ(GCContext_Top(), nullptr);
}

TEST_F(GcTest, RootsAreRememberedThroughTheRootContainer)
{
    QXObjectBase* object = NewObject(0);
    GC_AddRoot(object); // no container yet: skipped
    GC_RemoveRoot(object);

    auto* root = new GCObjectContainer();
    root->gcGeneration = 4;
    GC_SetRootContainer(root);
    GC_AddRoot(object);
    GC_AddRoot(nullptr);
    EXPECT_EQ(root->members->count, 1);
    EXPECT_NE(root->members->FindIndex(object), -1);
    EXPECT_TRUE(InSet(0, object));
    for (int32_t g : {1, 2, 3}) EXPECT_TRUE(InSet(g, root));

    std::vector<QXObjectBase*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(NewObject(0));
        GC_AddRoot(many.back());
    }
    const int32_t grown = root->members->capacity;
    for (QXObjectBase* member : many) GC_RemoveRoot(member);
    GC_RemoveRoot(object);
    EXPECT_EQ(root->members->count, 0);
    EXPECT_LT(root->members->capacity, grown);

    GC_SetRootContainer(nullptr);
    ResetCollector();
    GC_DisposeObject(root, false); // a container deletes itself
}

TEST_F(GcTest, MarkSetsTheBitAndQueuesEveryChild)
{
    QXObjectBase* prototype = NewObject();
    QXObjectBase* object = NewObject();
    QXObjectBase* held = NewObject();
    auto* array = new RefDynamicArrayOfRValue();
    m_objects.push_back(array);
    auto* weak = new CWeakRef();
    m_objects.push_back(weak);
    object->prototype = prototype;
    object->AddObject("mkHeld", held, 0);
    RValue arrayValue;
    arrayValue.pArray = array;
    arrayValue.kind = VALUE_ARRAY;
    object->AddValue("mkArray", arrayValue, 0);
    object->AddWeakRef(weak);
    object->flags |= OBJFLAG_DISPOSED;

    GCState& gc = GC_GetState();
    gc.collectionNumber += 1;
    gc.currentDepth = 0;
    const int32_t marked = gc.markedCount;
    std::vector<uint32_t> bitmap(size_t(GC_GetObjectTable()->capacity + 31) / 32, 0);
    const int32_t bits = GC_GetObjectTable()->capacity;

    EXPECT_TRUE(object->Mark(bitmap.data(), bits));
    EXPECT_EQ(object->gcMark, gc.collectionNumber);
    EXPECT_EQ(gc.markedCount, marked + 1);
    EXPECT_FALSE(object->flags & OBJFLAG_DISPOSED);
    EXPECT_TRUE(bitmap[size_t(object->tableSlot) / 32] & (1u << (object->tableSlot % 32)));
    for (QXObjectBase* child : {prototype, held, static_cast<QXObjectBase*>(array), static_cast<QXObjectBase*>(weak)}) {
        EXPECT_TRUE(Queued(child));
    }
    EXPECT_FALSE(object->Mark(bitmap.data(), bits));
    EXPECT_EQ(gc.markedCount, marked + 1);
    object->RemoveWeakRef(weak);
}

TEST_F(GcTest, MarkSkipsObjectsOlderThanTheDepthUnlessYoung)
{
    QXObjectBase* old = NewObject(2);
    GCState& gc = GC_GetState();
    gc.collectionNumber += 1;
    gc.currentDepth = 1;
    uint32_t bitmap[1] = {0};
    gc.young = false;
    EXPECT_FALSE(old->Mark(bitmap, 0));
    EXPECT_NE(old->gcMark, gc.collectionNumber);
    gc.young = true;
    EXPECT_TRUE(old->Mark(bitmap, 0)); // bit outside bitCount: not set
    EXPECT_FALSE(gc.young);
    EXPECT_EQ(bitmap[0], 0u);
}

TEST_F(GcTest, MarkChildrenDoesNotReachThroughArrays)
{
    QXObjectBase* prototype = NewObject();
    QXObjectBase* object = NewObject();
    QXObjectBase* held = NewObject();
    QXObjectBase* inArray = NewObject();
    auto* array = new RefDynamicArrayOfRValue();
    m_objects.push_back(array);
    array->items = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue), __FILE__, __LINE__, true));
    array->items[0] = ObjectValue(inArray);
    array->length = 1;
    object->prototype = prototype;
    object->AddObject("mcHeld", held, 0);
    RValue arrayValue;
    arrayValue.pArray = array;
    arrayValue.kind = VALUE_ARRAY;
    object->AddValue("mcArray", arrayValue, 0);

    GCState& gc = GC_GetState();
    gc.collectionNumber += 1;
    std::vector<uint32_t> bitmap(size_t(GC_GetObjectTable()->capacity + 31) / 32, 0);
    EXPECT_TRUE(object->MarkChildren(bitmap.data(), GC_GetObjectTable()->capacity));
    EXPECT_EQ(prototype->gcMark, gc.collectionNumber);
    EXPECT_EQ(held->gcMark, gc.collectionNumber);
    EXPECT_NE(array->gcMark, gc.collectionNumber);
    EXPECT_NE(inArray->gcMark, gc.collectionNumber);
    EXPECT_NE(object->gcMark, gc.collectionNumber);
    EXPECT_FALSE(held->MarkSelf(bitmap.data(), GC_GetObjectTable()->capacity));
}

TEST_F(GcTest, PreFreeClearsEveryWeakReference)
{
    QXObjectBase* target = NewObject();
    auto* first = new CWeakRef();
    auto* second = new CWeakRef();
    auto* third = new CWeakRef();
    for (CWeakRef* weak : {first, second, third}) {
        m_objects.push_back(weak);
        weak->target = target;
        target->AddWeakRef(weak);
    }
    target->RemoveWeakRef(first);
    target->RemoveWeakRef(first); // not listed: nothing
    ASSERT_EQ(target->weakRefCount, 2u);
    EXPECT_EQ(target->weakRefs[0], third);
    GC_CallPreFree(target);
    EXPECT_EQ(target->weakRefs, nullptr);
    EXPECT_EQ(target->weakRefCount, 0u);
    EXPECT_EQ(first->target, target);
    EXPECT_EQ(second->target, nullptr);
    EXPECT_EQ(third->target, nullptr);
}

namespace {

std::vector<QXObjectBase*> g_disposeCalls;

void RecordDispose(QXObjectBase* self, const RValue& method)
{
    g_disposeCalls.push_back(self);
}

} // namespace

TEST_F(GcTest, FindDisposeAnswersOnlyForPlainStructsWithACallableMethod)
{
    QXObjectBase* method = NewObject(0, OBJECT_KIND_METHOD);
    struct Case {
        const char* name;
        bool option;
        int32_t kind;
        bool slots;
        bool disposed;
        bool callable;
        bool inherited;
        bool found;
    };
    const Case cases[] = {
        {"own method", true, OBJECT_KIND_PLAIN, false, false, true, false, true},
        {"inherited method", true, OBJECT_KIND_PLAIN, false, false, true, true, true},
        {"option off", false, OBJECT_KIND_PLAIN, false, false, true, false, false},
        {"not a plain struct", true, OBJECT_KIND_ACCESSOR, false, false, true, false, false},
        {"with slots", true, OBJECT_KIND_PLAIN, true, false, true, false, false},
        {"already ran", true, OBJECT_KIND_PLAIN, false, true, true, false, false},
        {"not callable", true, OBJECT_KIND_PLAIN, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GC_SetDisposeOption(c.option);
        QXObjectBase* object = QXObjectBase_Alloc(2, VALUE_UNSET, c.kind, c.slots);
        m_objects.push_back(object);
        QXObjectBase* holder = object;
        if (c.inherited) {
            holder = NewObject();
            object->prototype = holder;
        }
        if (c.callable) {
            holder->AddObject("dispose", method, 0);
        } else {
            holder->AddReal("dispose", 1, 0);
        }
        if (c.disposed) object->flags |= OBJFLAG_DISPOSED;
        RValue result;
        GC_FindDispose(&result, object);
        if (c.found) {
            EXPECT_EQ(result.Kind(), VALUE_OBJECT);
            EXPECT_EQ(result.pObj, method);
        } else {
            EXPECT_EQ(result.Kind(), VALUE_UNSET);
        }
    }
    GC_SetDisposeOption(false);
}

TEST_F(GcTest, DisposeObjectRunsTheDisposeMethodOnceAndPools)
{
    GC_SetDisposeOption(true);
    GCDisposeCall previous = GC_SetDisposeCall(RecordDispose);
    g_disposeCalls.clear();
    QXObjectBase* method = NewObject(0, OBJECT_KIND_METHOD);
    QXObjectBase* withMethod = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    withMethod->AddObject("dispose", method, 0);
    QXObjectBase* alreadyRan = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    alreadyRan->AddObject("dispose", method, 0);
    alreadyRan->flags |= OBJFLAG_DISPOSED;

    const int32_t slot = withMethod->tableSlot;
    GC_DisposeObject(withMethod, false);
    GC_DisposeObject(alreadyRan, false);
    ASSERT_EQ(g_disposeCalls.size(), 1u);
    EXPECT_EQ(g_disposeCalls[0], withMethod);
    EXPECT_EQ(GC_GetObjectTable()->entries[slot], nullptr);
    EXPECT_EQ(withMethod->tableSlot, -1);
    EXPECT_EQ(withMethod->flags, OBJFLAG_EXTENSIBLE);
    // Pooled, most recent first.
    EXPECT_EQ(QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false), alreadyRan);
    EXPECT_EQ(QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false), withMethod);
    m_objects.push_back(alreadyRan);
    m_objects.push_back(withMethod);
    GC_SetDisposeCall(previous);
    GC_SetDisposeOption(false);
}

// The collector thread's free: strings and arrays wait on the list, other
// cells are released and chained, the object goes to the deferred pool.
TEST_F(GcTest, DeferredFreeLeavesStringsAndArraysToTheMainThread)
{
    QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    RValue text;
    RValue_NewString(&text, "deferred");
    auto* array = new RefDynamicArrayOfRValue();
    m_objects.push_back(array);
    RValue arrayValue;
    arrayValue.pArray = array;
    arrayValue.kind = VALUE_ARRAY;
    object->AddValue("dfText", text, 0);
    object->AddValue("dfArray", arrayValue, 0);
    object->AddReal("dfReal", 3, 0);
    object->AddReal("dfOther", 4, 0);
    GC_ReleaseSlot(object->tableSlot);
    object->tableSlot = -1;

    GC_DeferredList list;
    GC_DisposeObjectDeferred(object, true, &list);
    ASSERT_EQ(list.valueCount, 2);
    EXPECT_EQ(text.pRefString->refCount, 2); // not released on the thread
    EXPECT_EQ(array->refCount, 1);
    for (int32_t i = 0; i < list.valueCount; ++i) EXPECT_EQ(list.valueFlags[i], 1);
    ASSERT_NE(list.cellHead, nullptr);
    EXPECT_EQ(static_cast<RValue*>(list.cellHead->ptr), list.cellTail);
    EXPECT_EQ(list.cellTail->kind, VALUE_UNDEFINED);
    // A small map stays attached, drained.
    ASSERT_NE(object->propertyMap, nullptr);
    EXPECT_EQ(object->propertyMap->count, 0);

    // What the main thread does afterwards.
    for (int32_t i = 0; i < list.valueCount; ++i) {
        RValue_Release(list.values[i]);
        PropertyCell_Recycle(list.values[i]);
    }
    PropertyCell_SpliceChain(list.cellHead, list.cellTail);
    EXPECT_EQ(text.pRefString->refCount, 1);
    EXPECT_EQ(array->refCount, 0);
    GC_SpliceDeferredPools();
    QXObjectBase* reused = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    EXPECT_EQ(reused, object);
    m_objects.push_back(reused);
}

TEST_F(GcTest, ArrayFreeDeferredHandsElementsAndItselfToTheList)
{
    auto* array = new RefDynamicArrayOfRValue();
    array->items = static_cast<RValue*>(MemoryManager::Alloc(3 * sizeof(RValue), __FILE__, __LINE__, true));
    array->length = 3;
    RValue_NewString(&array->items[0], "element");
    array->items[1] = RValue(2);
    auto* inner = new RefDynamicArrayOfRValue();
    m_objects.push_back(inner);
    array->items[2].pArray = inner;
    array->items[2].kind = VALUE_ARRAY;
    Array_IncRef(inner);
    RefString* element = array->items[0].pRefString;
    element->Inc();
    GC_ReleaseSlot(array->tableSlot);
    array->tableSlot = -1;

    GC_DeferredList list;
    GC_DisposeObjectDeferred(array, false, &list);
    EXPECT_EQ(array->length, 0);
    ASSERT_EQ(list.valueCount, 2);
    EXPECT_EQ(list.valueFlags[0], 0);
    EXPECT_EQ(list.valueFlags[1], 0);
    ASSERT_EQ(list.arrayCount, 1);
    EXPECT_EQ(list.arrays[0], array);
    EXPECT_EQ(element->refCount, 2);
    EXPECT_EQ(array->items[1].Kind(), VALUE_UNDEFINED);

    for (int32_t i = 0; i < list.valueCount; ++i) RValue_Release(list.values[i]);
    delete list.arrays[0];
    EXPECT_EQ(element->refCount, 1);
    EXPECT_EQ(inner->refCount, 0);
    String_Release(element);
}

TEST_F(GcTest, ArrayFreeOnTheMainThreadReleasesItsElements)
{
    auto* array = new RefDynamicArrayOfRValue();
    array->items = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue), __FILE__, __LINE__, true));
    array->length = 1;
    RValue text;
    RValue_NewString(&text, "element");
    array->items[0] = text;
    EXPECT_EQ(text.pRefString->refCount, 2);
    GC_DisposeObject(array, false);
    EXPECT_EQ(text.pRefString->refCount, 1);
}

TEST(Array, CountsAndOwnerStamp)
{
    const int64_t saved = Array_GetCurrentOwner();
    auto* array = new RefDynamicArrayOfRValue();
    EXPECT_EQ(array->kind, OBJECT_KIND_ARRAY);
    EXPECT_GE(array->tableSlot, 0);
    Array_IncRef(array);
    Array_IncRef(array);
    Array_DecRef(array);
    EXPECT_EQ(array->refCount, 1);
    Array_SetCurrentOwner(0);
    Array_StampOwner(array);
    EXPECT_EQ(array->owner, 0);
    Array_SetCurrentOwner(42);
    Array_StampOwner(array);
    EXPECT_EQ(array->owner, 42);
    Array_SetCurrentOwner(-7);
    Array_StampOwner(array); // an owner is never replaced
    EXPECT_EQ(array->owner, 42);
    Array_SetCurrentOwner(saved);
    GC_DisposeObject(array, false);
}
