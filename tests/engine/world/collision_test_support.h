// Fixture of the collision tests: the world fixture (registry, running
// room, logging code rows) with an empty collision service, a 16 x 16
// box sprite and a 16 x 16 precise sprite of two frames, and helpers that
// place instances and call the collision built-ins by name. The step's and
// room switch's hooks and the all-tracked switch are restored afterwards,
// and the service's tree and lists are dropped before and after each test.
#pragma once

#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_tables.h"
#include "engine/runtime/collision_events.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/collision_queries.h"
#include "engine/run/builtin_groups.h"
#include "engine/world/collision_tree.h"
#include "engine/world/world_test_support.h"
#include "tests/engine/world/builtin_runner.h"
#include "engine/assets/sprite_table.h"

namespace collision_test {

constexpr int32_t kBoxSprite = 40;
constexpr int32_t kPreciseSprite = 41;

class CollisionTest : public world_test::WorldTest {
public:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_trackAll = g_CollisionTrackAll;
        g_CollisionTrackAll = false;
        Collision_Shutdown();

        m_box.width = m_box.height = 16;
        m_box.frameCount = 1;
        m_box.bboxRight = m_box.bboxBottom = 15;
        m_precise = m_box;
        m_precise.frameCount = 2;
        m_precise.collisionKind = SPRITE_COLLISION_PRECISE;
        Sprite_Set(kBoxSprite, &m_box);
        Sprite_Set(kPreciseSprite, &m_precise);
    }

    void TearDown() override
    {
        WorldTest::TearDown();
        Collision_Shutdown();
        Sprite_Set(kBoxSprite, nullptr);
        Sprite_Set(kPreciseSprite, nullptr);
        g_CollisionTrackAll = m_trackAll;
    }

    // A definition drawn with the box sprite.
    static CObjectDef* BoxDef(int32_t index, int32_t parent = -1, uint32_t extraFlags = 0)
    {
        CObjectDef* def = Def(index, parent);
        def->spriteIndex = kBoxSprite;
        def->flags |= extraFlags;
        return def;
    }

    // An instance at (x, y) that has not moved this step.
    CInstance* Place(int32_t objectIndex, float x, float y)
    {
        CInstance* instance = New(objectIndex);
        instance->SetPosition(x, y);
        instance->xprevious = x;
        instance->yprevious = y;
        return instance;
    }

    // Calls the built-in registered under name (the collision group is
    // registered on first use).
    static RValue Call(const char* name, CInstance* self, std::vector<RValue> args,
                       CInstance* other = nullptr)
    {
        const BuiltinFunction* entry = Find(name);
        EXPECT_NE(entry, nullptr) << name;
        std::vector<RValue>& values = args;
        RValue result;
        if (entry) {
            BuiltinNameScope scope(entry->name);
            entry->routine(&result, self, other, int32_t(values.size()), values.data());
        }
        return result;
    }

    // The ids a list form appends to a fresh ds_list (argument list order:
    // args, then the list and ordered).
    static std::vector<int32_t> ListIds(const char* name, CInstance* self, std::vector<RValue> args,
                                        bool ordered = true)
    {
        const int32_t id = DS_NewListIndex();
        g_DSLists.slots[id] = new CDS_List();
        std::vector<RValue>& values = args;
        values.emplace_back(id);
        values.emplace_back(ordered ? 1 : 0);
        const BuiltinFunction* entry = Find(name);
        RValue result;
        if (entry) {
            BuiltinNameScope scope(entry->name);
            entry->routine(&result, self, nullptr, int32_t(values.size()), values.data());
        }
        std::vector<int32_t> ids;
        CDS_List* list = g_DSLists.slots[id];
        for (int32_t i = 0; i < list->GetSize(); ++i) ids.push_back(int32_t(list->GetItem(i)->val));
        EXPECT_EQ(result.val, double(ids.size())) << name;
        DS_DestroyList(id);
        return ids;
    }

    CSprite m_box;
    CSprite m_precise;

private:
    // The entry under name; the game group is registered on first use.
    static const BuiltinFunction* Find(const char* name)
    {
        const BuiltinFunction* entry = world_test::FindBuiltin(name);
        if (!entry) {
            Function_Game_Init();
            entry = world_test::FindBuiltin(name);
        }
        return entry;
    }

    bool m_trackAll = false;
};

} // namespace collision_test
