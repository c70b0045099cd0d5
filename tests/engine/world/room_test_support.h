// Fixture of the room tests: games made by the project's writer and loaded
// through both chunk passes with the object and room readers installed, a
// compiled-function table whose rows log what ran (code index n = row n),
// and restoration of every global the rooms, the switch and the dispatch
// touch. Rooms and instances are freed at the end without running events.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/graphics/camera_manager.h"
#include "engine/world/collision_tree.h"
#include "engine/world/instance.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/run/engine_modules.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance_commands.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/capture_output.h"
#include "tools/datafile/datafile_writer.h"
#include "engine/world/instance_run_lists.h"

namespace room_test {

struct Ran {
    int32_t row;
    int32_t self; // instance id; -1 for a non-instance
    int32_t type; // event_type while the row ran
    bool operator==(const Ran&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Ran& r)
{
    return out << "{row " << r.row << ", self " << r.self << ", type " << r.type << "}";
}

inline std::vector<Ran>& Log()
{
    static std::vector<Ran> log;
    return log;
}

// What a test's rows do besides logging; cleared per test.
using RowAction = void (*)(CInstance* self, int32_t row);
inline RowAction& OnRun()
{
    static RowAction action = nullptr;
    return action;
}

template <int Row>
DKL_FUNCTION(RoomRow)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    Log().push_back({Row, instance ? instance->id : -1, event_type});
    if (OnRun()) OnRun()(instance, Row);
    return result;
}

inline const CompiledFunctionEntry kRows[] = {
    {"dkl_Room_Row0", RoomRow<0>, nullptr},   {"dkl_Room_Row1", RoomRow<1>, nullptr},
    {"dkl_Room_Row2", RoomRow<2>, nullptr},   {"dkl_Room_Row3", RoomRow<3>, nullptr},
    {"dkl_Room_Row4", RoomRow<4>, nullptr},   {"dkl_Room_Row5", RoomRow<5>, nullptr},
    {"dkl_Room_Row6", RoomRow<6>, nullptr},   {"dkl_Room_Row7", RoomRow<7>, nullptr},
    {"dkl_Room_Row8", RoomRow<8>, nullptr},   {"dkl_Room_Row9", RoomRow<9>, nullptr},
    {"dkl_Room_Row10", RoomRow<10>, nullptr}, {"dkl_Room_Row11", RoomRow<11>, nullptr},
};
constexpr int32_t kRowCount = int32_t(std::size(kRows));

inline std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const CompiledFunctionEntry& row : kRows) names.emplace_back(row.name);
    return names;
}

// The "message" member of a raised runtime error.
using object_cleanup::RaisedMessage;

class RoomGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedInfo = CompiledCode_GetInfo();
        m_savedEngine = g_EngineHooks;
        m_savedRoom = g_RunRoom;
        g_RunRoom = nullptr;
        ResetLoader();
        Object_FreeAll();
        Collision_Shutdown();
        m_info.functionCount = kRowCount;
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        EngineModules_InstallKernelHooks();
        Object_Install();
        Room_Install();
        g_RoomPending = ROOM_PENDING_NONE;
        g_RoomCurrent = -1;
        g_InstanceRunLists = InstanceRunLists{};
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        Log().clear();
        OnRun() = nullptr;
        event_type = event_number = event_object = 0;
    }

    void TearDown() override
    {
        Room_Shutdown();
        Run_FreePersistentList();
        g_CameraManager.Clear();
        Collision_Shutdown();
        Instance_FreeAll();
        Object_FreeEventLists();
        Object_FreeAll();
        ResetLoader();
        CompiledCode_SetInfo(m_savedInfo);
        g_EngineHooks = m_savedEngine;
        g_RunRoom = m_savedRoom;
        g_RoomPending = ROOM_PENDING_NONE;
        g_RoomCurrent = -1;
        g_InstanceRunLists = InstanceRunLists{};
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        g_GameHeader = GameHeader{};
        event_type = event_number = event_object = 0;
        Log().clear();
        OnRun() = nullptr;
    }

    static void ResetLoader()
    {
        Chunk_TestResetRegistrations();
        InitDKLFunctions_TestReset();
        GameData_Free();
    }

    static std::vector<uint8_t> Game(const std::vector<DataFileObject>& objects, const std::vector<DataFileRoom>& rooms,
                                     DataFileHeader header = {})
    {
        return DataFileWriter().Gen8(header).Objt(objects).Room(rooms).Code(RowNames()).Strg().Finish();
    }

    // Both passes, as start-up runs them; the console lines go to *log.
    bool Load(std::vector<uint8_t> bytes, std::string* log = nullptr)
    {
        m_block = std::move(bytes);
        CapturedOutput capture;
        const bool ok =
            Game_ScanChunks(m_block.data(), m_block.size()) && Game_ProcessChunks(m_block.data(), m_block.size());
        const std::string out = capture.Take();
        if (log) *log = out;
        return ok;
    }

    // Instances of the running room's active list, by id, in list order.
    static std::vector<int32_t> ActiveIds()
    {
        std::vector<int32_t> ids;
        if (!g_RunRoom) return ids;
        for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) ids.push_back(i->id);
        return ids;
    }

    CompiledCodeInfo m_info;
    std::vector<uint8_t> m_block;

private:
    const CompiledCodeInfo* m_savedInfo = nullptr;
    EngineHooks m_savedEngine;
    CRoom* m_savedRoom = nullptr;
};

} // namespace room_test
