#include "engine/object/gc_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc_builtins.h"
#include "engine/object/gc_generation.h"
#include "engine/core/engine_hooks.h"
#include "engine/run/engine_modules.h"
#include "engine/core/not_built.h"
#include "engine/physics/physics_world.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"
#include "engine/object/script_ref.h"
#include "gc_test_support.h"

namespace {

// The collector's rows of the miscellaneous group, for look-ups by name.
void RegisterCollectorBuiltins()
{
    static const BuiltinTableRow rows[] = {
        {"gc_collect", F_gc_collect, 0},
        {"gc_enable", F_gc_enable, 1},
        {"gc_is_enabled", F_gc_is_enabled, 0},
        {"gc_get_stats", F_gc_get_stats, 0},
        {"gc_target_frame_time", F_gc_target_frame_time, 1},
        {"gc_get_target_frame_time", F_gc_get_target_frame_time, 1},
    };
    Function_AddTable(rows);
}

bool InSet(int32_t generation, QXObjectBase* object)
{
    return GC_GetGeneration(generation)->rememberedSet->FindIndex(object) != -1;
}

int32_t Id(const char* name)
{
    return Variable_FindOrAddInstanceName(name);
}

// A struct holding a copy of text and a new array of two strings: work for
// the deferred release lists. The array comes first, so that the sweep meets
// it before the struct whose value still counts it.
QXObjectBase* NewGarbage(const RValue& text)
{
    RValue array = GcCollectorTest::NewArray(2);
    array.pArray->items[0] = text;
    RValue_NewString(&array.pArray->items[1], "element");
    QXObjectBase* object = GcCollectorTest::NewStruct();
    object->AddValue("gcText", text, 0);
    object->AddValue("gcArray", array, 0);
    return object;
}

int32_t g_disposeCount = 0;
double g_childValueSeenByDispose = 0;

// A "dispose" method: counts its calls and reads a value through self's child.
DKL_FUNCTION(dkl_Script_gcDispose)
{
    ScriptFrame frame(__func__, self, result);
    ++g_disposeCount;
    const RValue* child = self->FindSlotByName("gcChild");
    const RValue* value = child && child->Kind() == VALUE_OBJECT ? child->pObj->FindSlotByName("gcHp") : nullptr;
    g_childValueSeenByDispose = value ? value->val : -1;
    return result;
}

class GcCollectorCases : public GcCollectorTest {
protected:
    static void Threaded(bool on)
    {
        if (on) {
            ASSERT_TRUE(GC_StartThread());
        } else {
            GC_StopThread();
        }
    }
    static void Collect(int32_t depth)
    {
        GC_Collect(depth);
        GC_WaitForThread();
    }
    // A rooted struct at the head of a chain of count structs.
    static QXObjectBase* RootedChain(int32_t count, std::vector<QXObjectBase*>* links = nullptr)
    {
        QXObjectBase* root = NewStruct();
        GC_RegisterRoot(root);
        QXObjectBase* previous = root;
        for (int32_t i = 0; i < count; ++i) {
            QXObjectBase* next = NewStruct();
            previous->AddObject("gcNext", next, 0);
            if (links) links->push_back(next);
            previous = next;
        }
        return root;
    }
};

} // namespace

// The reachable survive; the unreachable are freed with their strings and
// arrays released: on the main thread when the thread is off (no request),
// by the thread otherwise (one request per sweep).
TEST_F(GcCollectorCases, UnreachableStructsAreFreedWithTheThreadOffAndOn)
{
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "thread on" : "thread off");
        Threaded(threaded);
        RValue text;
        RValue_NewString(&text, "shared text");
        QXObjectBase* root = NewStruct();
        GC_RegisterRoot(root);
        QXObjectBase* kept = NewGarbage(text);
        root->AddObject("gcKept", kept, 0);
        std::vector<CWeakRef*> garbage;
        for (int i = 0; i < 50; ++i) {
            QXObjectBase* object = NewGarbage(text);
            garbage.push_back(Watch(object));
            garbage.push_back(Watch(object->FindSlotByName("gcArray")->pArray));
        }
        CWeakRef* keptWeak = Watch(kept);
        EXPECT_EQ(text.pRefString->refCount, 1 + 2 * 51);
        const uint32_t requests = GC_GetTestCounters().requests;

        Collect(0);
        EXPECT_TRUE(Alive(keptWeak));
        for (CWeakRef* weak : garbage) EXPECT_FALSE(Alive(weak));
        EXPECT_EQ(text.pRefString->refCount, 1 + 2);
        EXPECT_EQ(GC_GetTestCounters().requests, requests + (threaded ? 1u : 0u));
        EXPECT_EQ(GC_GetTestCounters().done, GC_GetTestCounters().requests);
        EXPECT_STREQ(RValue_GetString(*kept->FindSlotByName("gcText")), "shared text");
        GC_UnregisterRoot(root);
        Collect(0);
        EXPECT_FALSE(Alive(keptWeak));
        EXPECT_EQ(text.pRefString->refCount, 1);
    }
}

// A young object stored (with the barrier) into an older one is in its
// generation's remembered set and survives a collection of generation 0
// although nothing else reaches it; one stored without the barrier is lost.
TEST_F(GcCollectorCases, RememberedSetKeepsWhatOnlyAnOlderObjectReaches)
{
    QXObjectBase* old = NewStruct(2);
    QXObjectBase* young = NewStruct();
    old->AddObject("rsYoung", young, 0);
    EXPECT_TRUE(InSet(0, young));
    EXPECT_TRUE(InSet(1, old));
    QXObjectBase* unrecorded = NewStruct();
    RValue* raw = old->GetSlot(Id("rsRaw"));
    *raw = ObjectValue(unrecorded); // no barrier
    CWeakRef* oldWeak = Watch(old);
    CWeakRef* youngWeak = Watch(young);
    CWeakRef* unrecordedWeak = Watch(unrecorded);

    Collect(0);
    EXPECT_TRUE(Alive(oldWeak)); // generation 2 is not collected
    EXPECT_TRUE(Alive(youngWeak));
    EXPECT_FALSE(Alive(unrecordedWeak));
    RValue_Release(raw);

    Collect(2);
    EXPECT_FALSE(Alive(oldWeak));
    EXPECT_FALSE(Alive(youngWeak));
    EXPECT_FALSE(InSet(0, young));
}

// A struct with a "dispose" method that is found unreachable has the method
// run once (its children still alive), survives that collection, and is
// freed by the next one, with the thread off and on.
TEST_F(GcCollectorCases, DisposeRunsOnceThenTheStructIsFreed)
{
    GC_SetDisposeOption(true);
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "thread on" : "thread off");
        Threaded(threaded);
        g_disposeCount = 0;
        g_childValueSeenByDispose = 0;
        QXObjectBase* object = NewStruct();
        QXObjectBase* child = NewStruct();
        child->AddReal("gcHp", 7, 0);
        object->AddObject("gcChild", child, 0);
        {
            RValue method;
            Method_Create(&method, dkl_Script_gcDispose, nullptr);
            object->AddValue("dispose", method, 0);
        }
        CWeakRef* objectWeak = Watch(object);
        CWeakRef* childWeak = Watch(child);

        Collect(0);
        EXPECT_EQ(g_disposeCount, 1);
        EXPECT_EQ(g_childValueSeenByDispose, 7.0);
        EXPECT_TRUE(Alive(objectWeak));
        EXPECT_TRUE(Alive(childWeak));

        Collect(0);
        EXPECT_EQ(g_disposeCount, 1);
        EXPECT_FALSE(Alive(objectWeak));
        EXPECT_FALSE(Alive(childWeak));
    }
}

// gc_collect only asks: nothing is freed in the call; the next per-frame
// step collects generations 0 to 3 in one go, whatever the budget.
TEST_F(GcCollectorCases, GcCollectAsksTheNextStepForAFullCollection)
{
    RegisterCollectorBuiltins();
    int32_t index = -1;
    ASSERT_TRUE(Function_FindByName("gc_collect", &index));
    RootedChain(3000);
    QXObjectBase* garbage = NewStruct(3);
    CWeakRef* garbageWeak = Watch(garbage);
    GC_SetTargetFrameTime(0);

    RValue result;
    CallBuiltin(nullptr, nullptr, &result, 0, index, nullptr);
    EXPECT_TRUE(Alive(garbageWeak));
    EXPECT_EQ(GC_GetTestCounters().plannedDepth, 3);
    GC_Collect(-1);
    EXPECT_FALSE(GC_GetTestCounters().inProgress);
    EXPECT_FALSE(Alive(garbageWeak));
    EXPECT_EQ(GC_GetStats().generationCollected, 3);
}

// A mark that runs out of budget resumes in the next step with the same
// collection; a store made between the steps into an already marked object
// keeps the stored object alive although its old holder let it go.
TEST_F(GcCollectorCases, AnIncrementalMarkResumesAndSeesStoresBetweenSteps)
{
    std::vector<QXObjectBase*> links;
    QXObjectBase* root = RootedChain(4000, &links);
    QXObjectBase* moved = links.back();
    QXObjectBase* beforeMoved = links[links.size() - 2];
    CWeakRef* movedWeak = Watch(moved);
    CWeakRef* garbageWeak = Watch(NewStruct());
    GC_SetTargetFrameTime(0);

    GC_Collect(-1);
    const uint32_t number = GC_GetState().collectionNumber;
    int steps = 1;
    // Other roots may come first: step until the root itself is marked.
    while (root->gcMark != number && GC_GetTestCounters().inProgress) {
        GC_Collect(-1);
        ++steps;
    }
    ASSERT_TRUE(GC_GetTestCounters().inProgress);
    ASSERT_NE(moved->gcMark, number);
    root->AddObject("gcMoved", moved, 0);
    beforeMoved->AddReal("gcNext", 0, 0);

    while (GC_GetTestCounters().inProgress) {
        GC_Collect(-1);
        EXPECT_EQ(GC_GetState().collectionNumber, number);
        ASSERT_LT(++steps, 100000);
    }
    GC_WaitForThread();
    EXPECT_GT(steps, 1);
    EXPECT_TRUE(Alive(movedWeak));
    EXPECT_FALSE(Alive(garbageWeak));
}

TEST_F(GcCollectorCases, ThePolicyNeverChoosesGenerationFour)
{
    QXObjectBase* root = RootedChain(0);
    GC_SetTargetFrameTime(1000000);
    std::vector<int32_t> collected;
    for (int frame = 0; frame < 120; ++frame) {
        for (int i = 0; i < 300; ++i) NewStruct();
        // A growing live set, so that the policy has reasons to deepen.
        for (int i = 0; i < 20; ++i) {
            root->AddObject(("gcKeep" + std::to_string(frame * 20 + i)).c_str(), NewStruct(), 0);
        }
        GC_Collect(-1);
        ASSERT_FALSE(GC_GetTestCounters().inProgress);
        EXPECT_LE(GC_GetTestCounters().plannedDepth, 3);
        collected.push_back(GC_GetStats().generationCollected);
    }
    for (int32_t depth : collected) EXPECT_LE(depth, 3);
    // The growing live set made the policy deepen to its deepest choice.
    EXPECT_EQ(*std::max_element(collected.begin(), collected.end()), 3);
    GC_Collect(4);
    EXPECT_EQ(GC_GetStats().generationCollected, 4);
}

// A deep collection moves the survivors of the young generations up one and
// packs the collected range: every survivor is where the table says, and
// the remembered sets move with their generation.
TEST_F(GcCollectorCases, ADeepCollectionPromotesAndCompacts)
{
    QXObjectBase* root = RootedChain(0);
    QXObjectBase* old = NewStruct(3);
    GC_RegisterRoot(old);
    std::vector<QXObjectBase*> survivors;
    for (int i = 0; i < 40; ++i) {
        NewStruct(); // garbage between survivors
        QXObjectBase* kept = NewStruct();
        root->AddObject(("gcSurvivor" + std::to_string(i)).c_str(), kept, 0);
        survivors.push_back(kept);
    }
    QXObjectBase* young = NewStruct();
    old->AddObject("gcYoung", young, 0);
    ASSERT_TRUE(InSet(0, young));

    Collect(2);
    const ObjectTable* table = GC_GetObjectTable();
    for (QXObjectBase* object : survivors) {
        EXPECT_EQ(object->gcGeneration, 1);
        ASSERT_GE(object->tableSlot, 0);
        EXPECT_EQ(table->entries[object->tableSlot], object);
    }
    EXPECT_EQ(young->gcGeneration, 1);
    EXPECT_FALSE(InSet(0, young));
    EXPECT_TRUE(InSet(1, young));
    EXPECT_EQ(old->gcGeneration, 3);
    // New objects still get free slots.
    QXObjectBase* fresh = NewStruct();
    EXPECT_EQ(table->entries[fresh->tableSlot], fresh);
    CWeakRef* youngWeak = Watch(young);
    Collect(1); // generation 1's remembered set now holds it
    EXPECT_EQ(young->gcMark, GC_GetState().collectionNumber);
    EXPECT_TRUE(Alive(youngWeak));
}

// Roots beyond the registered ones: the root container's members, the GC
// context stack and the instances of the id map (the world's roots, which
// the composition root adds).
TEST_F(GcCollectorCases, EveryKindOfRootKeepsItsObject)
{
    const EngineHooks hooks = g_EngineHooks;
    EngineModules_InstallKernelHooks();
    auto* container = new GCObjectContainer();
    GC_SetRootContainer(container);
    QXObjectBase* member = NewStruct();
    GC_AddRoot(member);
    QXObjectBase* context = NewStruct();
    GCContext_Push(context);
    auto* instance = new CInstance(0, 0, 987654, 0, false);
    Instance_GetIdMap().Insert(instance->id, instance);
    CWeakRef* watched[] = {Watch(member), Watch(context), Watch(instance)};

    Threaded(true);
    Collect(0);
    for (CWeakRef* weak : watched) EXPECT_TRUE(Alive(weak));

    GC_RemoveRoot(member);
    GCContext_Pop();
    Instance_GetIdMap().Remove(instance->id);
    Collect(0); // the instance is freed on the main thread
    for (CWeakRef* weak : watched) EXPECT_FALSE(Alive(weak));
    EXPECT_TRUE(GC_IsThreadRunning());
    GC_SetRootContainer(nullptr);
    g_EngineHooks = hooks;
}

QXObjectBase* g_extraRoot = nullptr;
void AddExtraRoot(GC_ObjectList* list) { GC_ListPush(list, g_extraRoot, true); }

// A module above the collector registers its roots; each registered routine
// runs once per step however often it was added, until it is removed.
TEST_F(GcCollectorCases, RegisteredRootRoutinesKeepTheirObjects)
{
    g_extraRoot = NewStruct();
    CWeakRef* watched = Watch(g_extraRoot);
    GC_AddExtraRoots(AddExtraRoot);
    GC_AddExtraRoots(AddExtraRoot);
    Collect(0);
    EXPECT_TRUE(Alive(watched));
    GC_RemoveExtraRoots(AddExtraRoot);
    Collect(0);
    EXPECT_FALSE(Alive(watched));
    g_extraRoot = nullptr;
}

TEST_F(GcCollectorCases, RemovingAnInstanceRootDestroysItsPhysicsBody)
{
    const EngineHooks hooks = g_EngineHooks;
    EngineModules_InstallKernelHooks();
    // The body goes through the running room's world, the physics module's
    // own (not built yet: it reports the destruction and does nothing else).
    CPhysicsWorld world;
    CRoom room;
    room.physicsWorld = &world;
    CRoom* const savedRoom = g_RunRoom;
    g_RunRoom = &room;
    auto* container = new GCObjectContainer();
    GC_SetRootContainer(container);
    auto* instance = new CInstance(0, 0, 987655, 0, false);
    instance->physicsObject = reinterpret_cast<CPhysicsObject*>(uintptr_t(0x1000));
    GC_AddRoot(instance);
    NotBuilt_TestReset();
    testing::internal::CaptureStdout();
    GC_RemoveRoot(instance);
    const std::string reached = testing::internal::GetCapturedStdout();
    EXPECT_NE(reached.find("CPhysicsWorld::DestroyBody"), std::string::npos) << reached;
    EXPECT_EQ(instance->physicsObject, nullptr);
    EXPECT_EQ(container->members->FindIndex(instance), -1);
    GC_SetRootContainer(nullptr);
    room.physicsWorld = nullptr;
    g_RunRoom = savedRoom;
    g_EngineHooks = hooks;
}

TEST_F(GcCollectorCases, StatsAndTheirBuiltIns)
{
    const GCStats start = GC_GetStats();
    EXPECT_EQ(start.numGenerations, 5);
    EXPECT_EQ(start.objectsTouched, 0);
    EXPECT_EQ(start.objectsCollected, 0);
    EXPECT_EQ(start.traversalTime, 0);

    RegisterCollectorBuiltins();
    const auto call = [](const char* name, RValue* result, int argc, RValue* arg) {
        int32_t index = -1;
        ASSERT_TRUE(Function_FindByName(name, &index)) << name;
        RValue* args[] = {arg};
        CallBuiltin(nullptr, nullptr, result, argc, index, args);
    };
    RootedChain(5);
    NewStruct();
    Collect(0);
    RValue stats;
    call("gc_get_stats", &stats, 0, nullptr);
    ASSERT_EQ(stats.Kind(), VALUE_OBJECT);
    const GCStats now = GC_GetStats();
    struct Key {
        const char* name;
        double value;
    };
    const Key keys[] = {
        {"objects_touched", double(now.objectsTouched)},
        {"objects_collected", double(now.objectsCollected)},
        {"traversal_time", double(now.traversalTime)},
        {"collection_time", double(now.collectionTime)},
        {"gc_frame", 1},
        {"generation_collected", 0},
        {"num_generations", 5},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const RValue* value = stats.pObj->FindSlotByName(key.name);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->Kind(), VALUE_REAL);
        EXPECT_EQ(value->val, key.value);
    }
    EXPECT_GE(now.objectsTouched, 6);
    EXPECT_GE(now.objectsCollected, 1);
    const RValue* counts = stats.pObj->FindSlotByName("num_objects_in_generation");
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(counts->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_GetLength(counts->pArray), 5);
    double total = 0;
    for (int32_t g = 0; g < 5; ++g) total += counts->pArray->items[g].val;
    // Counted before the stats struct and its array were made.
    EXPECT_EQ(total + 2, double(GC_GetObjectTable()->liveCount));

    struct FrameTime {
        double given;
        int64_t stored;
    };
    for (const FrameTime& t : {FrameTime{-5, 0}, FrameTime{0, 0}, FrameTime{250, 250}}) {
        SCOPED_TRACE(t.given);
        RValue given(0);
        given.val = t.given;
        RValue result;
        call("gc_target_frame_time", &result, 1, &given);
        call("gc_get_target_frame_time", &result, 1, &given);
        ASSERT_EQ(result.Kind(), VALUE_INT64);
        EXPECT_EQ(result.v64, t.stored);
    }
    for (const double on : {0.0, 1.0}) {
        RValue given(0);
        given.val = on;
        RValue result;
        call("gc_enable", &result, 1, &given);
        call("gc_is_enabled", &result, 0, nullptr);
        EXPECT_EQ(result.val, on);
    }
}

// Debug mode: every step is a full collection (and with the thread on, the
// frees overlap the next frame). Struct, array and method churn must leave
// the reachable data intact; under the sanitizers this is the check that
// nothing is freed too early or twice.
TEST_F(GcCollectorCases, StressModeWorkloadKeepsReachableDataIntact)
{
    GC_SetDisposeOption(true);
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "thread on" : "thread off");
        Threaded(threaded);
        GC_SetStressMode(true);
        QXObjectBase* root = RootedChain(0);
        RValue list = NewArray(16);
        root->AddValue("gcList", list, 0);
        RefDynamicArrayOfRValue* slots = root->FindSlotByName("gcList")->pArray;
        RValue_Release(&list);
        for (int frame = 0; frame < 150; ++frame) {
            for (int i = 0; i < 40; ++i) {
                QXObjectBase* entry = NewStruct();
                entry->AddReal("gcValue", frame, 0);
                RValue text;
                RValue_NewString(&text, ("frame " + std::to_string(frame)).c_str());
                entry->AddValue("gcText", text, 0);
                RValue inner = NewArray(3);
                inner.pArray->items[0] = text;
                entry->AddValue("gcInner", inner, 0);
                if (i % 10 == 0) {
                    RValue method;
                    Method_Create(&method, dkl_Script_gcDispose, entry);
                    entry->AddValue(i % 20 == 0 ? "dispose" : "gcMethod", method, 0);
                }
                if (i % 8 == 0) {
                    GCContext_Push(slots);
                    slots->items[size_t((frame + i) % 16)] = ObjectValue(entry);
                    GCContext_Pop();
                }
            }
            GC_Collect(-1);
        }
        GC_SetStressMode(false);
        GC_WaitForThread();
        for (int32_t i = 0; i < 16; ++i) {
            const RValue& item = slots->items[i];
            if (item.Kind() != VALUE_OBJECT) continue;
            const RValue* value = item.pObj->FindSlotByName("gcValue");
            ASSERT_NE(value, nullptr);
            const RValue* text = item.pObj->FindSlotByName("gcText");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(RValue_GetString(*text)), "frame " + std::to_string(int(value->val)));
            EXPECT_EQ(item.pObj->FindSlotByName("gcInner")->pArray->items[0].pRefString, text->pRefString);
        }
        GC_UnregisterRoot(root);
        GC_CollectAll();
    }
}

TEST_F(GcCollectorCases, StressModeFollowsItsSwitch)
{
    GC_SetStressMode(true);
    EXPECT_TRUE(GC_IsStressMode());
    CWeakRef* weak = Watch(NewStruct(4));
    GC_Collect(-1); // a full collection reaches generation 4
    EXPECT_FALSE(Alive(weak));
    GC_SetStressMode(false);
    EXPECT_FALSE(GC_IsStressMode());
}
