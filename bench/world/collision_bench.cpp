// One game step of collision work: 2,000 instances of 16 x 16 move inside a
// 1024 x 1024 room (about half of it covered), then each asks the collision
// tree whether its next position meets an instance of its object, and the
// collision-event phase runs. The tree is brought up to date by the first
// query of the step, as in a game.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/world/instance.h"
#include "engine/runtime/collision_events.h"
#include "engine/world/collision_queries.h"
#include "engine/world/collision_tree.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"

namespace {

constexpr int32_t kObject = 0;
constexpr int32_t kSprite = 0;
constexpr float kRoomSize = 1024.0f;

struct Velocity {
    float x;
    float y;
};

class CollisionWorld {
public:
    CollisionWorld(int32_t count, uint32_t objectFlags)
    {
        m_sprite.width = m_sprite.height = 16;
        m_sprite.frameCount = 1;
        m_sprite.bboxRight = m_sprite.bboxBottom = 15;
        Sprite_Set(kSprite, &m_sprite);
        m_def.Reset(kObject);
        m_def.spriteIndex = kSprite;
        m_def.flags |= objectFlags;
        Object_SetDef(kObject, &m_def);
        g_RunRoom = &m_room;
        Collision_RebuildTree(true);

        std::mt19937 random(42);
        std::uniform_real_distribution<float> position(0.0f, kRoomSize - 16.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int32_t i = 0; i < count; ++i) {
            m_instances.push_back(m_room.CreateInstanceAtDepth(position(random), position(random), 0, kObject));
            m_velocities.push_back({speed(random), speed(random)});
        }
    }

    ~CollisionWorld()
    {
        m_room.Reset();
        g_RunRoom = nullptr;
        Object_SetDef(kObject, nullptr);
        Sprite_Set(kSprite, nullptr);
        Collision_Shutdown();
    }

    void Move()
    {
        for (size_t i = 0; i < m_instances.size(); ++i) {
            CInstance* instance = m_instances[i];
            Velocity& v = m_velocities[i];
            if (instance->x + v.x < 0.0f || instance->x + v.x > kRoomSize - 16.0f) v.x = -v.x;
            if (instance->y + v.y < 0.0f || instance->y + v.y > kRoomSize - 16.0f) v.y = -v.y;
            instance->xprevious = instance->x;
            instance->yprevious = instance->y;
            instance->SetPosition(instance->x + v.x, instance->y + v.y);
        }
    }

    int32_t QueryEach()
    {
        int32_t meetings = 0;
        for (size_t i = 0; i < m_instances.size(); ++i) {
            CInstance* instance = m_instances[i];
            const Velocity& v = m_velocities[i];
            meetings += Command_PlaceMeeting(instance, kObject, instance->x + v.x, instance->y + v.y) ? 1 : 0;
        }
        return meetings;
    }

private:
    CSprite m_sprite;
    CObjectDef m_def;
    CRoom m_room;
    std::vector<CInstance*> m_instances;
    std::vector<Velocity> m_velocities;
};

void BM_CollisionStep(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    CollisionWorld world(count, 0);
    int64_t meetings = 0;
    for (auto _ : state) {
        world.Move();
        meetings += world.QueryEach();
        HandleCollision();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["meetings/step"] =
        benchmark::Counter(double(meetings) / double(state.iterations() ? state.iterations() : 1));
}
BENCHMARK(BM_CollisionStep)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same step with the object taking part in collision events: every
// instance is on the moved list and searched again by the event phase.
void BM_CollisionStepWithEventSearch(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    CollisionWorld world(count, OBJDEF_COLLISION);
    for (auto _ : state) {
        world.Move();
        benchmark::DoNotOptimize(world.QueryEach());
        HandleCollision();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollisionStepWithEventSearch)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
