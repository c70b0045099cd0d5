// Shared fixture of the built-in variable and variable access tests: a fresh
// built-in table and fresh variable-name tables per test, instances that are
// entered in the id map (and, when asked, in a running room), and clean-up of
// every struct and array a test made. Hooks and globals these modules read
// are restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/instance_variables.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/instance_test_support.h"

namespace variable_test {

inline RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

inline RValue Str(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

inline RValue Object(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

inline CObjectDef Def(const char* name, int32_t parentIndex = -1)
{
    CObjectDef def;
    def.name = name;
    def.parentIndex = parentIndex;
    return def;
}

inline QXObjectBase* NewStruct() { return QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false); }

// The message a call raised, or "<nothing raised>".
template <class Call>
std::string RaisedBy(Call call)
{
    try {
        call();
    } catch (const QXDKLException& exception) {
        const RValue& value = exception.value;
        if (value.Kind() != VALUE_OBJECT || !value.pObj) return "<not an error struct>";
        const RValue* message = value.pObj->FindSlotByName("message");
        if (!message || message->Kind() != VALUE_STRING || !message->pRefString) return "<no message>";
        return message->pRefString->Get();
    }
    return "<nothing raised>";
}

class VariableTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Instance_GetPrototype();
        const ObjectTable* table = GC_GetObjectTable();
        for (int32_t i = 0; i < table->capacity; ++i) {
            if (table->entries[i]) m_before.insert(table->entries[i]);
        }
        m_nameHooks = g_VariableNameHooks;
        m_targetHooks = g_VariableTargetHooks;
        m_accessHooks = g_VariableAccessHooks;
        m_variableServices = g_InstanceVariableServices;
        m_engineServices = g_EngineServices;
        m_owner = Array_GetCurrentOwner();
        m_tables = Variable_TestSwapTables(nullptr);
        Variable_BuiltIn_Init();
        VariableAccess_Init();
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
        g_VariableNameHooks = m_nameHooks;
        g_VariableTargetHooks = m_targetHooks;
        g_VariableAccessHooks = m_accessHooks;
        g_InstanceVariableServices = m_variableServices;
        g_EngineServices = m_engineServices;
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
    // Instances are gone by now; arrays go last, their elements released
    // first so that no array frees another.
    void DisposeNewObjects()
    {
        std::vector<QXObjectBase*> arrays;
        std::vector<QXObjectBase*> others;
        const ObjectTable* table = GC_GetObjectTable();
        for (int32_t i = 0; i < table->capacity; ++i) {
            QXObjectBase* object = table->entries[i];
            if (!object || m_before.count(object)) continue;
            (object->kind == OBJECT_KIND_ARRAY ? arrays : others).push_back(object);
        }
        for (QXObjectBase* object : others) GC_DisposeObject(object, false);
        for (QXObjectBase* object : arrays) {
            auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
            for (int32_t i = 0; i < array->length; ++i) RValue_Release(&array->items[i]);
        }
        for (QXObjectBase* object : arrays) GC_DisposeObject(object, false);
    }

    std::unordered_set<QXObjectBase*> m_before;
    std::vector<int32_t> m_ids;
    VariableNameHooks m_nameHooks;
    VariableTargetHooks m_targetHooks;
    VariableAccessHooks m_accessHooks;
    InstanceVariableServices m_variableServices;
    EngineServices m_engineServices;
    int64_t m_owner = 0;
    VariableNameTables* m_tables = nullptr;
};

} // namespace variable_test
