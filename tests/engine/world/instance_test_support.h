// Shared fixture of the instance tests: registers object definitions and
// sprites in their tables, runs the real collision service on an empty tree,
// can record the profiler markers an instance brackets, and restores every
// piece of global instance state after each test. Instances made through
// New are deleted at the end unless the test frees them itself (Forget).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/not_built.h"
#include "engine/core/profiler.h"
#include "engine/world/instance.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/collision_tree.h"
#include "engine/data/gen8.h"
#include "engine/world/event_dispatch.h"

struct InstanceCalls {
    std::vector<int32_t> profiler; // kind, id of each push; -1 for each pop
};

class InstanceTest : public testing::Test {
protected:
    static InstanceCalls& Calls()
    {
        static InstanceCalls calls;
        return calls;
    }

    void SetUp() override
    {
        m_profilerActive = g_ProfilerActive;
        m_profilerProbe = g_ProfilerTestProbe;
        m_settings = g_DataFileSettings;
        m_trackAll = g_CollisionTrackAll;
        m_room = g_RunRoom;
        m_phase = g_EventPhaseCounter;
        Calls() = InstanceCalls{};
        g_InstanceRunLists = InstanceRunLists{};
        Collision_Shutdown();
    }

    void TearDown() override
    {
        for (CInstance* instance : m_instances) delete instance;
        for (int32_t index : m_objectIndices) Object_SetDef(index, nullptr);
        for (int32_t index : m_spriteIndices) Sprite_Set(index, nullptr);
        Collision_Shutdown();
        g_ProfilerActive = m_profilerActive;
        g_ProfilerTestProbe = m_profilerProbe;
        g_DataFileSettings = m_settings;
        g_CollisionTrackAll = m_trackAll;
        g_RunRoom = m_room;
        g_EventPhaseCounter = m_phase;
        g_InstanceRunLists = InstanceRunLists{};
    }

    CObjectDef* AddObject(int32_t index, CObjectDef def)
    {
        m_objects.push_back(std::move(def));
        Object_SetDef(index, &m_objects.back());
        m_objectIndices.push_back(index);
        return &m_objects.back();
    }

    CSprite* AddSprite(int32_t index, CSprite sprite)
    {
        m_sprites.push_back(sprite);
        Sprite_Set(index, &m_sprites.back());
        m_spriteIndices.push_back(index);
        return &m_sprites.back();
    }

    CInstance* New(float x, float y, int32_t objectIndex, bool addToObjectLists = true)
    {
        auto* instance = new CInstance(x, y, m_nextId++, objectIndex, addToObjectLists);
        m_instances.push_back(instance);
        return instance;
    }

    // From now on every profiler marker goes to Calls().profiler.
    static void RecordProfiler()
    {
        g_ProfilerActive = true;
        g_ProfilerTestProbe.push = [](int32_t kind, int32_t id) {
            Calls().profiler.push_back(kind);
            Calls().profiler.push_back(id);
        };
        g_ProfilerTestProbe.pop = [] { Calls().profiler.push_back(-1); };
    }

    // The report lines of the not-built routines f reaches (each routine
    // reports once per process, so the record of earlier reports is dropped).
    template <typename F>
    static std::string NotBuiltRoutines(F f)
    {
        NotBuilt_TestReset();
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    // The test frees the instance itself.
    void Forget(CInstance* instance)
    {
        m_instances.erase(std::remove(m_instances.begin(), m_instances.end(), instance), m_instances.end());
    }

    static bool Contains(const std::vector<CInstance*>& list, const CInstance* instance)
    {
        return std::find(list.begin(), list.end(), instance) != list.end();
    }

    std::vector<CInstance*> m_instances;

private:
    std::deque<CObjectDef> m_objects;
    std::deque<CSprite> m_sprites;
    std::vector<int32_t> m_objectIndices;
    std::vector<int32_t> m_spriteIndices;
    int32_t m_nextId = 100000;
    bool m_profilerActive = false;
    ProfilerTestProbe m_profilerProbe;
    DataFileSettings m_settings;
    bool m_trackAll = false;
    CRoom* m_room = nullptr;
    uint64_t m_phase = 0;
};
