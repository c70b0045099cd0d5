#include "engine/core/global_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/core/value_buffer.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/native_functions.h"
#include "engine/core/script.h"
#include "engine/object/script_ref.h"
#include "tests/engine/core/script_test_support.h"
#include "tests/engine/core/value_fixture.h"
#include "tests/engine/object/gc_test_support.h"
#include "tests/engine/core/typed_buffer.h"

namespace value_test {
namespace {

constexpr int32_t kNone = ARRAY_INDEX_NONE;
constexpr int32_t kAlpha = VARIABLE_USER_BASE + 0;
constexpr int32_t kBeta = VARIABLE_USER_BASE + 1;
constexpr int32_t kGamma = VARIABLE_USER_BASE + 2;
constexpr int32_t kProbeFunction = VARIABLE_USER_BASE + 3; // named like a built-in
constexpr int32_t kProbeScript = VARIABLE_USER_BASE + 4;   // named like a script
constexpr int32_t kGlobalCount = 5;

void ProbeRoutine(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

const CScriptRef* MethodOf(const RValue& value)
{
    if (value.Kind() != VALUE_OBJECT || !value.pObj || value.pObj->kind != OBJECT_KIND_METHOD) return nullptr;
    return static_cast<const CScriptRef*>(value.pObj);
}

class GlobalScopeTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        m_tables = Variable_TestSwapTables(nullptr);
        m_fallback = g_ArrayFallbackContainer;
        Variable_InitNameTables(kGlobalCount, kGlobalCount);
        const char* names[kGlobalCount] = {"alpha", "beta", "gamma", "gs_probe_fn", "gs_probe_script"};
        for (int32_t i = 0; i < kGlobalCount; ++i) {
            Variable_AddName(names[i], VARIABLE_KIND_SELF, i);
            Variable_AddGlobalName(names[i]);
        }
        Variable_Global_InitFlags();
        m_global = Global_CreateObject(kGlobalCount);
    }

    void TearDown() override
    {
        Global_Free();
        if (m_ownRoot) GC_SetRootContainer(m_savedRoot);
        // Barriers left the test's objects in the remembered sets.
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) Generation_Reset(GC_GetGeneration(g));
        g_ArrayFallbackContainer = m_fallback;
        ValueTest::TearDown();
        Variable_TestFreeTables(Variable_TestSwapTables(m_tables));
    }

    RValue* Slot(int32_t id) { return m_global->FindSlot(id); }

    static RValue Read(int32_t id, int32_t index = kNone)
    {
        RValue result;
        RValue_SetUnset(&result);
        Variable_Global_Get(id, index, &result, false, false);
        return result;
    }

    static std::string Raised(const std::function<void()>& call) { return RaisedBy(call); }

    QXObjectBase* m_global = nullptr;
    bool m_ownRoot = false;
    GCObjectContainer* m_savedRoot = nullptr;

private:
    VariableNameTables* m_tables = nullptr;
    QXObjectBase* m_fallback = nullptr;
};

// ---- The global object -------------------------------------------------------

TEST_F(GlobalScopeTest, LoadStageMakesARootedOldGlobalSizedForTheLargerCount)
{
    Global_Free();
    m_savedRoot = GC_GetRootContainer();
    GC_SetRootContainer(nullptr); // the stage makes one when there is none
    m_ownRoot = true;
    Variable_InitNameTables(3, 1521);
    Global_CreateForLoad();
    QXObjectBase* global = Global_GetObject();
    ASSERT_NE(global, nullptr);
    ASSERT_NE(GC_GetRootContainer(), nullptr);
    EXPECT_EQ(global->slotCount, 1521u);
    EXPECT_EQ(global->kind, OBJECT_KIND_PLAIN);
    EXPECT_EQ(global->slots, nullptr);
    EXPECT_EQ(global->prototype, nullptr);
    EXPECT_EQ(global->gcGeneration, GC_GENERATION_COUNT - 1);
    EXPECT_EQ(GC_GetCurrentGeneration(), 0); // restored after the allocation
    EXPECT_EQ(g_ArrayFallbackContainer, global);

    Global_Free();
    EXPECT_EQ(Global_GetObject(), nullptr);
    EXPECT_EQ(g_ArrayFallbackContainer, nullptr);
    RValue result;
    EXPECT_FALSE(Variable_Global_Get(kAlpha, kNone, &result, false, false));
}

// ---- Reads and writes ----------------------------------------------------------

TEST_F(GlobalScopeTest, FirstWriteGivesAttributes7AndLaterWritesKeepTheSlotsOwn)
{
    const struct {
        const char* name;
        bool setBefore;
        uint32_t flagsBefore;
        int32_t index;
        uint32_t expected;
    } cases[] = {
        {"missing global, plain write", false, 0, kNone, 7},
        {"missing global, indexed write", false, 0, 2, 7},
        {"set global with flags 0", true, 0, kNone, 0},
        {"set global with flags 5, indexed write", true, 5, 1, 5},
        {"set global with flags 7", true, 7, kNone, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setBefore) {
            RValue* slot = m_global->FindOrAddSlot(kAlpha);
            *slot = Real(1);
            slot->flags = c.flagsBefore;
        } else if (RValue* slot = Slot(kAlpha)) {
            RValue_Release(slot);
            RValue_SetUnset(slot);
        }
        const RValue value = Real(42);
        Variable_Global_Set(kAlpha, c.index, &value);
        RValue* slot = Slot(kAlpha);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->flags, c.expected);
        const RValue read = Read(kAlpha, c.index);
        EXPECT_EQ(read.Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(read.val, 42.0);
    }
}

TEST_F(GlobalScopeTest, MissingGlobalReadsUnsetAndLeavesAnUnsetSlot)
{
    RValue result;
    RValue_SetUnset(&result);
    EXPECT_FALSE(Variable_Global_Get(kGamma, kNone, &result, false, false));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNSET));
    ASSERT_NE(Slot(kGamma), nullptr);
    EXPECT_EQ(Slot(kGamma)->Kind(), uint32_t(VALUE_UNSET));
}

TEST_F(GlobalScopeTest, ReadForWriteTurnsTheSlotIntoAnArrayAndHandsBackTheElement)
{
    const RValue text = Str("old");
    Variable_Global_Set(kBeta, kNone, &text);
    RValue result;
    RValue_SetUnset(&result);
    EXPECT_TRUE(Variable_Global_Get(kBeta, 3, &result, true, true));
    ASSERT_EQ(Slot(kBeta)->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Slot(kBeta)->pArray->length, 4);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(result.ptr, &Slot(kBeta)->pArray->items[3]);
}

TEST_F(GlobalScopeTest, NeverAssignedGlobalNamedLikeAFunctionReadsAsAMethodCallingIt)
{
    Function_Add("gs_probe_fn", ProbeRoutine, 1, false);
    ScriptImage scripts({"gs_other_script", "gs_probe_script"});
    ASSERT_TRUE(scripts.Load());

    RValue result;
    RValue_SetUnset(&result);
    EXPECT_TRUE(Variable_Global_Get(kProbeFunction, kNone, &result, false, false));
    const CScriptRef* method = MethodOf(result);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->routine, ProbeRoutine);
    EXPECT_EQ(method->BoundSelf(), nullptr);

    const RValue scriptMethod = Read(kProbeScript);
    ASSERT_NE(MethodOf(scriptMethod), nullptr);
    EXPECT_EQ(MethodOf(scriptMethod)->script, Script_Get(1));

    // A global that holds a value is that value.
    const RValue value = Real(3);
    Variable_Global_Set(kProbeFunction, kNone, &value);
    EXPECT_EQ(Read(kProbeFunction).val, 3.0);
    // A name that is no function stays unset.
    EXPECT_EQ(Read(kGamma).Kind(), uint32_t(VALUE_UNSET));
}

// ---- The scope chain -------------------------------------------------------------

TEST_F(GlobalScopeTest, DeleteHonoursTheConfigurableBit)
{
    const struct {
        const char* name;
        bool set;
        uint32_t flags;
        bool expected;
        bool keptAfter;
    } cases[] = {
        {"configurable", true, 7, true, false},
        {"not configurable", true, 5, false, true},
        {"only configurable", true, 2, true, false},
        {"no scope holds it", false, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RValue* slot = m_global->FindOrAddSlot(kAlpha);
        if (c.set) {
            *slot = Real(9);
        } else {
            RValue_Release(slot);
            RValue_SetUnset(slot);
        }
        slot->flags = c.flags;
        EXPECT_EQ(Variable_Scope_Delete(kAlpha, kNone), c.expected);
        EXPECT_EQ(Slot(kAlpha)->Kind() != VALUE_UNSET, c.keptAfter);
    }
}

TEST_F(GlobalScopeTest, ChainSearchTakesTheFirstScopeThatHoldsTheVariable)
{
    QXObjectBase* outer = QXObjectBase_Alloc(kGlobalCount, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* roomless = NewStruct(); // no room for variables: skipped
    *roomless->FindOrAddSlot(kBeta) = Real(-1);
    GlobalScope_Link(roomless);
    GlobalScope_Link(outer);
    *outer->FindOrAddSlot(kBeta) = Real(5);

    RValue result;
    EXPECT_TRUE(Variable_Scope_Get(kBeta, kNone, &result));
    EXPECT_EQ(result.val, 5.0);

    // The write goes to the scope that holds it; the head stays unset.
    const RValue seven = Real(7);
    Variable_Scope_Set(kBeta, kNone, &seven);
    EXPECT_EQ(outer->FindSlot(kBeta)->val, 7.0);
    EXPECT_TRUE(Slot(kBeta) == nullptr || Slot(kBeta)->Kind() == VALUE_UNSET);

    // Nobody holds gamma: the head takes it, as a first write.
    Variable_Scope_Set(kGamma, kNone, &seven);
    ASSERT_NE(Slot(kGamma), nullptr);
    EXPECT_EQ(Slot(kGamma)->flags, GLOBAL_ATTRIBUTES_NEW);
    EXPECT_FALSE(Variable_Scope_Get(kAlpha, kNone, &result));

    // Delete reaches the outer scope; its cell was written without attributes.
    EXPECT_FALSE(Variable_Scope_Delete(kBeta, kNone));
    outer->FindSlot(kBeta)->flags = RVFLAG_CONFIGURABLE;
    EXPECT_TRUE(Variable_Scope_Delete(kBeta, kNone));
    EXPECT_EQ(outer->FindSlot(kBeta)->Kind(), uint32_t(VALUE_UNSET));
    GlobalScope_Unlink(outer);
    GlobalScope_Unlink(roomless);
}

QXObjectBase* g_getterSelf = nullptr;
double g_setterValue = 0;

// A built-in variable's routines, run by the accessor's bridge functions.
bool CountingGetter(QXObjectBase* self, int32_t, RValue* out)
{
    g_getterSelf = self;
    *out = Real(11);
    return true;
}

bool CountingSetter(QXObjectBase*, int32_t, const RValue* value)
{
    g_setterValue = value->val;
    return true;
}

// A scope-chain accessor runs its getter and setter with the scope as self.
TEST_F(GlobalScopeTest, AccessorObjectsRunTheirGetterAndSetter)
{
    QXObjectBase* accessor = JS_CreateAccessor(CountingGetter, CountingSetter);
    *m_global->FindOrAddSlot(kAlpha) = Object(accessor);

    RValue result;
    EXPECT_TRUE(Variable_Scope_Get(kAlpha, kNone, &result));
    EXPECT_EQ(result.val, 11.0);
    EXPECT_EQ(g_getterSelf, m_global);

    const RValue value = Real(4);
    Variable_Scope_Set(kAlpha, kNone, &value);
    EXPECT_EQ(g_setterValue, 4.0);
    EXPECT_EQ(Slot(kAlpha)->pObj, accessor); // the accessor stays
}

// ---- The saved-game stream ---------------------------------------------------------

class GlobalSaveTest : public GlobalScopeTest {
protected:
    void SetUp() override
    {
        GlobalScopeTest::SetUp();
        Store(kAlpha, Real(5));
        Store(kBeta, Str("text"));
        Store(kGamma, ArrayOf({Real(1), Real(2)}));
        const uint8_t flags[kGlobalCount] = {1, 0, 1, 0, 1};
        Variable_Global_ReplaceFlags(flags, kGlobalCount);
        Variable_Global_Serialize(&m_saved);
    }

    void Store(int32_t id, const RValue& value) { Variable_Global_Set(id, kNone, &value); }

    // Overwrites every global and flag so that a restore shows.
    void Scramble()
    {
        for (int32_t n = 0; n < kGlobalCount; ++n) Store(VARIABLE_USER_BASE + n, Real(-100 - n));
        Variable_Global_ReplaceFlags(nullptr, 10000);
    }

    static std::string Describe(int32_t id)
    {
        const RValue value = Read(id);
        switch (value.Kind()) {
        case VALUE_REAL: return std::to_string(value.val);
        case VALUE_STRING: return std::string("\"") + RValue_GetString(value) + "\"";
        case VALUE_ARRAY: {
            std::string text = "[";
            for (int32_t i = 0; i < value.pArray->length; ++i) text += std::to_string(value.pArray->items[i].val) + " ";
            return text + "]";
        }
        case VALUE_UNSET: return "unset";
        default: return "kind " + std::to_string(value.Kind());
        }
    }

    TypedBuffer m_saved;
};

TEST_F(GlobalSaveTest, RoundTripKeepsEveryGlobalUnderItsRealId)
{
    // count, then (id, value) per global, then the flag count and bytes.
    ASSERT_GE(m_saved.items.size(), 3u);
    EXPECT_EQ(m_saved.items[0].number, kGlobalCount);
    EXPECT_EQ(m_saved.items[1].number, kAlpha);

    const std::string before[] = {Describe(kAlpha), Describe(kBeta), Describe(kGamma), Describe(kProbeScript)};
    Scramble();
    EXPECT_TRUE(Variable_Global_Deserialize(&m_saved));
    EXPECT_EQ(m_saved.next, m_saved.items.size());
    EXPECT_EQ(Describe(kAlpha), before[0]);
    EXPECT_EQ(Describe(kBeta), before[1]);
    EXPECT_EQ(Describe(kGamma), before[2]);
    EXPECT_EQ(Describe(kProbeScript), before[3]);
    EXPECT_EQ(Describe(kGamma), "[1.000000 2.000000 ]");
    // Keys 0..count-1 hold nothing.
    EXPECT_EQ(m_global->FindSlot(0), nullptr);
    EXPECT_EQ(Slot(kAlpha)->flags, GLOBAL_ATTRIBUTES_NEW);
    const int32_t flags[kGlobalCount] = {1, 0, 1, 0, 1};
    for (int32_t n = 0; n < kGlobalCount; ++n) {
        EXPECT_EQ(Variable_Global_GetFlag(VARIABLE_USER_BASE + n), flags[n]) << n;
    }
}

TEST_F(GlobalSaveTest, ChangedCountOrUnknownIdRaisesAndStoresNothing)
{
    const size_t flagCountItem = m_saved.items.size() - 1 - kGlobalCount;
    const struct {
        const char* name;
        size_t item;
        double replacement;
    } cases[] = {
        {"global count one more", 0, kGlobalCount + 1},
        {"global count one less", 0, kGlobalCount - 1},
        {"global count zero", 0, 0},
        {"first id unknown", 1, VARIABLE_USER_BASE + 9},
        {"keys 0..count-1", 1, 0},
        {"flag count changed", flagCountItem, 10000},
    };
    ASSERT_EQ(m_saved.items[flagCountItem].number, kGlobalCount);
    for (bool silenced : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (silenced ? ", silenced" : ""));
            TypedBuffer stream = m_saved;
            stream.items[c.item].number = c.replacement;
            Scramble();
            const std::string before[] = {Describe(kAlpha), Describe(kBeta), Describe(kGamma)};
            g_ErrorState.silenced = silenced;
            g_ErrorState.raised = false;
            if (silenced) {
                EXPECT_FALSE(Variable_Global_Deserialize(&stream));
                EXPECT_TRUE(g_ErrorState.raised);
            } else {
                EXPECT_EQ(Raised([&] { Variable_Global_Deserialize(&stream); }), "Save game format has changed");
            }
            g_ErrorState.silenced = false;
            EXPECT_EQ(Describe(kAlpha), before[0]);
            EXPECT_EQ(Describe(kBeta), before[1]);
            EXPECT_EQ(Describe(kGamma), before[2]);
            EXPECT_EQ(Variable_Global_GetFlag(kAlpha), 0);
        }
    }
}

} // namespace
} // namespace value_test

// ---- The collector ------------------------------------------------------------------

namespace global_root_test {

class GlobalRootTest : public GcCollectorTest {
protected:
    void SetUp() override
    {
        GcCollectorTest::SetUp();
        m_fallback = g_ArrayFallbackContainer;
    }
    void TearDown() override
    {
        Global_Free();
        g_ArrayFallbackContainer = m_fallback;
        GcCollectorTest::TearDown();
    }
    static void CollectEverything()
    {
        GC_Collect(GC_GENERATION_COUNT - 1);
        GC_WaitForThread();
    }

private:
    QXObjectBase* m_fallback = nullptr;
};

// The global object is a root: it and what its globals hold survive a full
// collection until it is forgotten.
TEST_F(GlobalRootTest, GlobalsSurviveCollectionsUntilTheGlobalObjectIsFreed)
{
    QXObjectBase* global = Global_CreateObject(2);
    QXObjectBase* held = NewStruct();
    const RValue value = ObjectValue(held);
    Variable_Global_Set(VARIABLE_USER_BASE + 1, ARRAY_INDEX_NONE, &value);
    CWeakRef* globalWeak = Watch(global);
    CWeakRef* heldWeak = Watch(held);

    CollectEverything();
    EXPECT_TRUE(Alive(globalWeak));
    EXPECT_TRUE(Alive(heldWeak));
    // Without the remembered sets the registered root alone keeps it.
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) GC_ForgetInGeneration(GC_GetGeneration(g), global);
    CollectEverything();
    EXPECT_TRUE(Alive(globalWeak));
    EXPECT_TRUE(Alive(heldWeak));
    EXPECT_EQ(global->FindSlot(VARIABLE_USER_BASE + 1)->pObj, held);

    Global_Free();
    CollectEverything();
    EXPECT_FALSE(Alive(globalWeak));
    EXPECT_FALSE(Alive(heldWeak));
}

} // namespace global_root_test
