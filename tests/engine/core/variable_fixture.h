// Shared fixture of the built-in variable and variable access tests: a fresh
// built-in table and fresh variable-name tables per test, instances that are
// entered in the id map (and, when asked, in a running room), and clean-up of
// every struct and array a test made. The kernel's hooks are the composition
// root's (the real world answers target walks and names) and the built-in
// table is the one a run gets, every owner's accessors attached; hooks and
// the globals these modules read are restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/world/instance_variables.h"
#include "engine/run/engine_modules.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/world/instance_test_support.h"
#include "engine/world/target_access.h"
#include "tests/engine/core/object_cleanup.h"
#include "engine/world/room.h"

namespace variable_test {

using object_cleanup::NewStruct;
using object_cleanup::Object;
using object_cleanup::RaisedBy;
using object_cleanup::Real;
using object_cleanup::Str;

inline CObjectDef Def(const char* name, int32_t parentIndex = -1)
{
    CObjectDef def;
    def.name = name;
    def.parentIndex = parentIndex;
    return def;
}

class VariableTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Instance_GetPrototype();
        m_before = object_cleanup::SnapshotObjects();
        m_hooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        m_owner = Array_GetCurrentOwner();
        m_tables = Variable_TestSwapTables(nullptr);
        EngineModules_AttachBuiltinVariables();
        g_RunRoom = nullptr;
        Array_ClearIndexError();
    }

    void TearDown() override
    {
        for (int32_t id : m_ids) Instance_GetIdMap().Remove(id);
        InstanceTest::TearDown();
        DisposeNewObjects();
        Variable_BuiltIn_Free();
        Variable_TestFreeTables(Variable_TestSwapTables(m_tables));
        g_EngineHooks = m_hooks;
        InstanceVariables_TestSetPhysics(nullptr);
        Array_SetCurrentOwner(m_owner);
        Array_ClearIndexError();
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
    }

    // An instance of the object at (x, y), findable by its id, and listed in
    // the running room when there is one.
    CInstance* Spawn(int32_t objectIndex, float x = 0.0f, float y = 0.0f)
    {
        CInstance* instance = New(x, y, objectIndex);
        Instance_GetIdMap().Insert(instance->id, instance);
        m_ids.push_back(instance->id);
        if (g_RunRoom) Room_AddActiveInstance(&g_RunRoom->activeInstances, instance);
        return instance;
    }

    static int32_t Slot(const char* name)
    {
        const int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, 0) << name;
        return slot;
    }

    // Reads through the access by object; unset when nothing was found.
    static RValue Get(QXObjectBase* object, int32_t id, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue result;
        if (!Variable_GetValue(object, id, index, &result, false, false)) RValue_SetUnset(&result);
        return result;
    }
    static double GetReal(QXObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        const RValue v = Get(object, Slot(name), index);
        EXPECT_EQ(v.Kind(), uint32_t(VALUE_REAL)) << name;
        return v.val;
    }
    static bool Set(QXObjectBase* object, int32_t id, const RValue& value, int32_t index = ARRAY_INDEX_NONE)
    {
        return Variable_SetValue(object, id, index, &value);
    }
    static bool SetReal(QXObjectBase* object, const char* name, double value, int32_t index = ARRAY_INDEX_NONE)
    {
        return Set(object, Slot(name), Real(value), index);
    }

    CRoom m_room;

private:
    // Instances are gone by now.
    void DisposeNewObjects() { object_cleanup::DisposeObjectsSince(m_before); }

    std::unordered_set<QXObjectBase*> m_before;
    std::vector<int32_t> m_ids;
    EngineHooks m_hooks;
    int64_t m_owner = 0;
    VariableNameTables* m_tables = nullptr;
};

} // namespace variable_test
