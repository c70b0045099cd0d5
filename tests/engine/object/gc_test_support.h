// Fixture of the collector tests. The object table is global and other tests
// of the binary leave objects in it, so every object that exists when a test
// starts is registered as a root: a collection then frees only what the test
// made and dropped. The collector is reset (thread stopped, records emptied)
// before and after each test, and weak references made through Watch tell
// whether an object has been freed without touching its memory.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/array.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/js_prototypes.h"
#include "engine/world/instance.h"
#include "engine/object/object_base.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/weak_ref.h"

class GcCollectorTest : public testing::Test {
public:
    static QXObjectBase* NewStruct(int32_t generation = 0)
    {
        GC_SetCurrentGeneration(generation);
        QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
        GC_SetCurrentGeneration(0);
        return object;
    }

    // A new array value of length elements (real 0), stored by the caller.
    static RValue NewArray(int32_t length)
    {
        RValue value;
        RefDynamicArrayOfRValue* array = Array_New();
        Array_Grow(array, length);
        value.pArray = array;
        value.kind = VALUE_ARRAY;
        return value;
    }

protected:
    void SetUp() override
    {
        GC_Shutdown();
        m_root = GC_GetRootContainer();
        GC_SetRootContainer(nullptr);
        ClearGray();
        GCState& gc = GC_GetState();
        gc.enabled = true;
        gc.inProgress = false;
        gc.sweepStart = gc.sweepEnd = 0;
        gc.currentDepth = GC_DEPTH_IDLE;
        gc.young = true;
        GC_SetCurrentGeneration(0);
        GC_SetAutomatic(true);
        GC_SetMultithreaded(true);
        GC_SetStressMode(false);
        GC_SetTargetFrameTime(100);
        GC_SetDisposeOption(false);
        // Shared prototypes made on first use would otherwise be made (and
        // left unrooted) inside a test.
        static CWeakRef* const warmUp = new CWeakRef();
        (void)warmUp;
        Instance_GetPrototype();
        JS_InitPrototypes();
        const ObjectTable* table = GC_GetObjectTable();
        for (int32_t slot = 0; slot < table->capacity; ++slot) {
            if (table->entries[slot]) GC_RegisterRoot(table->entries[slot]);
        }
    }

    void TearDown() override
    {
        GC_Shutdown();
        GC_Finish(); // forgets the registered roots
        GC_SetRootContainer(m_root);
        GC_SetStressMode(false);
        GC_SetDisposeOption(false);
        GC_SetCurrentGeneration(0);
        GC_SetAutomatic(true);
        GC_SetTargetFrameTime(100);
    }

    static void ClearGray()
    {
        GCGrayList& gray = GC_GetGrayList();
        for (int32_t i = 0; i < gray.count; ++i) {
            if (gray.entries[i].object) gray.entries[i].object->flags &= ~OBJFLAG_GRAY;
        }
        gray.count = 0;
        gray.next = 0;
    }

    // A rooted weak reference to object: its target turns null when the
    // object is freed.
    static CWeakRef* Watch(QXObjectBase* object)
    {
        auto* weak = new CWeakRef();
        weak->SetTarget(object);
        object->AddWeakRef(weak);
        GC_RegisterRoot(weak);
        return weak;
    }

    static bool Alive(const CWeakRef* weak) { return weak->target != nullptr; }

    static RValue ObjectValue(QXObjectBase* object)
    {
        RValue value;
        value.pObj = object;
        value.kind = VALUE_OBJECT;
        return value;
    }

    GCObjectContainer* m_root = nullptr;
};
