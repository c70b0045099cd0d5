#include "engine/object/weak_ref.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/object/property_object.h"
#include "gc_test_support.h"

namespace {

class WeakRefTest : public GcCollectorTest {
protected:
    static RValue ReadRef(CWeakRef* weak, int32_t index)
    {
        RValue result;
        Property_Get(&result, weak->FindSlotByName("ref"), weak, index);
        return result;
    }
};

} // namespace

TEST_F(WeakRefTest, ANewWeakReferenceIsAGenericObjectWithARefAccessor)
{
    auto* weak = new CWeakRef();
    EXPECT_EQ(weak->kind, OBJECT_KIND_WEAKREF);
    EXPECT_STREQ(weak->className, "WeakRef");
    EXPECT_TRUE(weak->IsExtensible());
    ASSERT_NE(weak->prototype, nullptr);
    EXPECT_STREQ(weak->prototype->className, "[[Object]]");
    const RValue* ref = weak->FindSlotByName("ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->flags, 0u);
    ASSERT_EQ(ref->Kind(), VALUE_OBJECT);
    EXPECT_EQ(ref->pObj->kind, OBJECT_KIND_PROPERTY);
    EXPECT_EQ(weak->target, nullptr);
    GC_RegisterRoot(weak);
    const RValue empty = ReadRef(weak, ARRAY_INDEX_NONE);
    EXPECT_EQ(empty.Kind(), VALUE_PTR);
    EXPECT_EQ(empty.ptr, nullptr);
}

// "ref" names the struct while it lives and reads as the pointer 0 after the
// collection that frees it, with the thread off and on.
TEST_F(WeakRefTest, RefReadsAsPointerZeroOnceItsStructIsFreed)
{
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "thread on" : "thread off");
        if (threaded) {
            ASSERT_TRUE(GC_StartThread());
        }
        QXObjectBase* target = NewStruct();
        CWeakRef* weak = Watch(target);
        GC_Collect(0); // target is unreachable from the start
        GC_WaitForThread();
        const RValue gone = ReadRef(weak, ARRAY_INDEX_NONE);
        EXPECT_EQ(gone.Kind(), VALUE_PTR);
        EXPECT_EQ(gone.ptr, nullptr);
        EXPECT_EQ(gone.flags, 0u);

        QXObjectBase* kept = NewStruct();
        GC_RegisterRoot(kept);
        CWeakRef* keptWeak = Watch(kept);
        GC_Collect(0);
        GC_WaitForThread();
        const RValue alive = ReadRef(keptWeak, ARRAY_INDEX_NONE);
        ASSERT_EQ(alive.Kind(), VALUE_OBJECT);
        EXPECT_EQ(alive.pObj, kept);
        GC_StopThread();
    }
}

TEST_F(WeakRefTest, IndexingRefRaises)
{
    auto* weak = new CWeakRef();
    GC_RegisterRoot(weak);
    for (const int32_t index : {0, 1, -1}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(ReadRef(weak, index), QXDKLException);
    }
}

// Re-targeting leaves the old target's list, so the old target's death does
// not touch the weak reference.
TEST_F(WeakRefTest, RetargetingLeavesTheOldTargetsList)
{
    QXObjectBase* first = NewStruct();
    QXObjectBase* second = NewStruct();
    GC_RegisterRoot(second);
    CWeakRef* weak = Watch(first);
    weak->SetTarget(second);
    second->AddWeakRef(weak);
    EXPECT_EQ(first->weakRefCount, 0u);
    ASSERT_EQ(second->weakRefCount, 1u);
    GC_Collect(0); // frees first
    EXPECT_EQ(weak->target, second);
    weak->SetTarget(second); // the same target: the list keeps it
    EXPECT_EQ(second->weakRefCount, 1u);
}

// A weak reference and its target dying in the same collection, in either
// slot order: the weak reference leaves the target's list when it goes
// first, so the target's PreFree never writes into a freed weak reference.
TEST_F(WeakRefTest, WeakReferenceAndTargetDyingTogether)
{
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "thread on" : "thread off");
        if (threaded) {
            ASSERT_TRUE(GC_StartThread());
        }
        auto* weakFirst = new CWeakRef();
        QXObjectBase* targetAfter = NewStruct();
        weakFirst->SetTarget(targetAfter);
        targetAfter->AddWeakRef(weakFirst);
        QXObjectBase* targetFirst = NewStruct();
        auto* weakAfter = new CWeakRef();
        weakAfter->SetTarget(targetFirst);
        targetFirst->AddWeakRef(weakAfter);
        CWeakRef* watched[] = {Watch(weakFirst), Watch(targetAfter), Watch(targetFirst), Watch(weakAfter)};
        GC_Collect(0);
        GC_WaitForThread();
        for (CWeakRef* weak : watched) EXPECT_FALSE(Alive(weak));
        GC_StopThread();
    }
}
