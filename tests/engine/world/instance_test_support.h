// Shared fixture of the instance tests: registers object definitions and
// sprites in the stand-in tables, records the collision and physics calls an
// instance makes, and restores every piece of global instance state after
// each test. Instances made through New are deleted at the end unless the
// test frees them itself (Forget).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/world/instance.h"

struct InstanceCalls {
    int enqueue = 0;
    int remove = 0;
    int update = 0;
    BoundingBox updatePrevious{};
    int physicsDestroyed = 0;
    int physicsCreated = 0;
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
        m_services = g_InstanceServices;
        m_settings = g_DataFileSettings;
        m_trackAll = g_CollisionTrackAll;
        m_room = g_RunRoom;
        m_phase = g_EventPhaseCounter;
        Calls() = InstanceCalls{};
        g_InstanceRunLists = InstanceRunLists{};
        g_InstanceServices = InstanceServices{};
        g_InstanceServices.collisionEnqueue = [](CInstance*) {
            ++Calls().enqueue;
            return 1;
        };
        g_InstanceServices.collisionRemove = [](CInstance*) { ++Calls().remove; };
        g_InstanceServices.collisionUpdate = [](CInstance*, const BoundingBox& previous) {
            ++Calls().update;
            Calls().updatePrevious = previous;
        };
        g_InstanceServices.destroyPhysicsObject = [](CInstance*) { ++Calls().physicsDestroyed; };
        g_InstanceServices.createPhysicsBody = [](CInstance*, CRoom*) {
            ++Calls().physicsCreated;
            return true;
        };
    }

    void TearDown() override
    {
        for (CInstance* instance : m_instances) delete instance;
        for (int32_t index : m_objectIndices) Object_SetDef(index, nullptr);
        for (int32_t index : m_spriteIndices) Sprite_Set(index, nullptr);
        g_InstanceServices = m_services;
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
    InstanceServices m_services;
    DataFileSettings m_settings;
    bool m_trackAll = false;
    CRoom* m_room = nullptr;
    uint64_t m_phase = 0;
};
