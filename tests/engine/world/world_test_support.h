// Shared fixture of the world and runtime tests: an empty object registry,
// a running room, a compiled-function table whose rows log what ran (code
// index n = row n), and restoration of every global the object, dispatch
// and command code touches. Definitions are made through the registry's own
// factory; instances made by the test or by the commands are freed at the
// end through the id map (New registers there too).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/world/instance.h"
#include "engine/run/engine_modules.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "tests/engine/core/object_cleanup.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace world_test {

// One run of a logging row.
struct EventRecord {
    int32_t row;
    int32_t self; // instance id, -1 for a non-instance
    int32_t type;
    int32_t number;
    int32_t object;
    int32_t depth; // nesting depth seen by the code
};

inline std::vector<EventRecord>& Log()
{
    static std::vector<EventRecord> log;
    return log;
}

// What the test-specific rows do besides logging; reset per test.
struct RowActions {
    void (*onRun)(CInstance* self, int32_t row) = nullptr;
};
inline RowActions& Actions()
{
    static RowActions actions;
    return actions;
}

template <int Row>
DKL_FUNCTION(LogRow)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    Log().push_back({Row, instance ? instance->id : -1, event_type, event_number, event_object,
                     Event_GetNestingDepth()});
    if (Actions().onRun) Actions().onRun(instance, Row);
    return result;
}

inline const CompiledFunctionEntry kRows[] = {
    {"dkl_Test_Row0", LogRow<0>, nullptr}, {"dkl_Test_Row1", LogRow<1>, nullptr},
    {"dkl_Test_Row2", LogRow<2>, nullptr}, {"dkl_Test_Row3", LogRow<3>, nullptr},
    {"dkl_Test_Row4", LogRow<4>, nullptr}, {"dkl_Test_Row5", LogRow<5>, nullptr},
    {"dkl_Test_Row6", LogRow<6>, nullptr}, {"dkl_Test_Row7", LogRow<7>, nullptr},
};

inline std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const CompiledFunctionEntry& row : kRows) names.emplace_back(row.name);
    return names;
}

inline std::vector<int32_t> LoggedRows()
{
    std::vector<int32_t> rows;
    for (const EventRecord& r : Log()) rows.push_back(r.row);
    return rows;
}

inline std::vector<int32_t> LoggedSelves()
{
    std::vector<int32_t> ids;
    for (const EventRecord& r : Log()) ids.push_back(r.self);
    return ids;
}

class WorldTest : public testing::Test {
public:
    void SetUp() override
    {
        m_savedInfo = CompiledCode_GetInfo();
        m_savedEngineHooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        m_savedRoom = g_RunRoom;
        m_savedPhase = g_EventPhaseCounter;
        Object_FreeAll();
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        g_RunRoom = &m_room;
        g_RoomPending = ROOM_PENDING_NONE;
        g_InstanceRunLists = InstanceRunLists{};
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        Log().clear();
        Actions() = RowActions{};
        event_type = event_number = event_object = 0;
    }

    void TearDown() override
    {
        Instance_FreeAll();
        m_room = CRoom{};
        g_RunRoom = m_savedRoom;
        g_InstanceRunLists = InstanceRunLists{};
        Object_FreeAll();
        CompiledCode_SetInfo(m_savedInfo);
        g_EngineHooks = m_savedEngineHooks;
        g_EventPhaseCounter = m_savedPhase;
        g_RoomPending = ROOM_PENDING_NONE;
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        event_type = event_number = event_object = 0;
        Log().clear();
        Actions() = RowActions{};
    }

    // A registry-owned definition; parent -1 for none.
    static CObjectDef* Def(int32_t index, int32_t parent = -1, const char* name = nullptr)
    {
        CObjectDef* def = Object_NewDefinition(index);
        def->parentIndex = parent;
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "obj%d", index);
        def->SetName(name ? name : fallback);
        return def;
    }

    // An own event of def running compiled row `row`.
    static CEvent* AddEvent(CObjectDef* def, int32_t type, int32_t subtype, int32_t row)
    {
        CEvent* event = Event_Create(def->objectIndex);
        event->code = new CCode(row, false);
        def->events.Insert(Event_Key(type, subtype), event);
        return event;
    }

    static void Link()
    {
        int32_t cycle = -1;
        testing::internal::CaptureStdout();
        const bool linked = Object_LinkParents(&cycle);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(linked) << "cycle at " << cycle;
    }

    // An instance in the room's active list and the id map (freed at the end).
    CInstance* New(int32_t objectIndex, float depth = 0.0f)
    {
        auto* instance = new CInstance(0.0f, 0.0f, m_nextId++, objectIndex, true);
        instance->depth = depth;
        Room_AddActiveInstance(&m_room.activeInstances, instance);
        Instance_GetIdMap().Insert(instance->id, instance);
        ++g_InstanceLiveCount;
        return instance;
    }

    CRoom m_room;
    CompiledCodeInfo m_info;

private:
    const CompiledCodeInfo* m_savedInfo = nullptr;
    EngineHooks m_savedEngineHooks;
    CRoom* m_savedRoom = nullptr;
    uint64_t m_savedPhase = 0;
    int32_t m_nextId = 200000;
};

// The "message" member of a raised runtime error.
using object_cleanup::RaisedMessage;

} // namespace world_test
