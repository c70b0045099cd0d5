// The peer engines' bullet workload (perf-anchors love-bullets) as the
// engine's own objects in a 480 x 270 room, every step a whole Run_Step:
// N bullet instances (4 x 4 sprite, origin at the centre) move by their
// speed in the motion phase; a controller's Begin Step moves the player
// (8 x 8) and 20 enemies (16 x 16) on the peer's paths and creates bullets
// until there are N again (the peer's respawn rule and random sequence);
// each bullet's End Step destroys it when it has left the arena, else asks
// one instance_place against the target object and destroys itself on a
// hit. The engine runs its full event model around that (event lists,
// collision tree upkeep, destroy and clean-up, the collector). Positions are
// single precision, so the hit counts are near the peer's, not equal.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/assets/sprite_table.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/run/engine_modules.h"
#include "engine/runtime/step.h"
#include "engine/world/collision_queries.h"
#include "engine/world/collision_tree.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/instance_commands.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kBullet = 0, kTarget = 1, kController = 2;
constexpr int32_t kBulletSprite = 0, kPlayerSprite = 1, kEnemySprite = 2;
constexpr double W = 480, H = 270, BH = 2, DT = 1.0 / 60.0;

struct World {
    int32_t n = 0;
    int32_t live = 0;
    double t = 0;
    double seed = 12345;
    int64_t hitsPlayer = 0, hitsEnemy = 0, respawns = 0;
    CInstance* targets[21] = {};
};
World g_World;

double Rnd()
{
    g_World.seed = std::fmod(g_World.seed * 16807.0, 2147483647.0);
    return g_World.seed / 2147483647.0;
}

void Spawn(double x, double y, double vx, double vy)
{
    CInstance* b = Command_InstanceCreateDepth(kBullet, float(x), float(y), 0, nullptr);
    if (!b) return;
    b->SetHSpeed(float(vx * DT));
    b->SetVSpeed(float(vy * DT));
    ++g_World.live;
}

void SpawnAtEdge()
{
    const double e = std::floor(Rnd() * 4), u = Rnd(), tx = Rnd() * W, ty = Rnd() * H, sp = 30 + Rnd() * 120;
    double x, y;
    if (e == 0) {
        x = u * W, y = -1;
    } else if (e == 1) {
        x = u * W, y = H + 1;
    } else if (e == 2) {
        x = -1, y = u * H;
    } else {
        x = W + 1, y = u * H;
    }
    const double dx = tx - x, dy = ty - y, l = std::sqrt(dx * dx + dy * dy);
    Spawn(x, y, dx / l * sp, dy / l * sp);
    ++g_World.respawns;
}

// The controller's Begin Step: the targets' paths, then the respawns.
DKL_FUNCTION(ControllerBeginStep)
{
    World& w = g_World;
    w.t += DT;
    for (int32_t k = 0; k < 21; ++k) {
        double x, y;
        if (k == 0) {
            x = 240 + 150 * std::sin(0.7 * w.t), y = 220 + 20 * std::sin(1.3 * w.t);
        } else {
            x = 24 + 22.5 * (k - 1) + 10 * std::sin(w.t + k), y = 40 + 30 * std::sin(0.5 * w.t + 0.3 * k);
        }
        w.targets[k]->SetPosition(float(x), float(y));
    }
    while (w.live < w.n) SpawnAtEdge();
    return result;
}

// A bullet's End Step, after the motion phase moved it.
DKL_FUNCTION(BulletEndStep)
{
    CInstance* b = static_cast<CInstance*>(self);
    bool dead = b->x < -BH || b->x > W + BH || b->y < -BH || b->y > H + BH;
    if (!dead) {
        if (CInstance* hit = Command_InstancePlace(b, b->x, b->y, kTarget, nullptr)) {
            (hit == g_World.targets[0] ? g_World.hitsPlayer : g_World.hitsEnemy) += 1;
            dead = true;
        }
    }
    if (dead) {
        Command_InstanceDestroy(b);
        --g_World.live;
    }
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Bench_ControllerBeginStep", ControllerBeginStep, nullptr},
                                       {"dkl_Bench_BulletEndStep", BulletEndStep, nullptr}};

void SetSprite(CSprite& sprite, int32_t size)
{
    sprite.width = sprite.height = size;
    sprite.frameCount = 1;
    sprite.bboxRight = sprite.bboxBottom = size - 1;
    sprite.originX = sprite.originY = size / 2;
}

class BulletWorld {
public:
    explicit BulletWorld(int32_t n)
    {
        // The kernel's hooks, the instance roots of the collector among them.
        EngineModules_InstallEngineHooks();
        m_savedInfo = CompiledCode_GetInfo();
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        SetSprite(m_sprites[0], 4);
        SetSprite(m_sprites[1], 8);
        SetSprite(m_sprites[2], 16);
        for (int32_t s = 0; s < 3; ++s) Sprite_Set(s, &m_sprites[s]);

        m_defs[kBullet].Reset(kBullet);
        m_defs[kBullet].spriteIndex = kBulletSprite;
        AddEvent(m_defs[kBullet], kBullet, EVENT_STEP, STEP_SUBTYPE_END, 1);
        m_defs[kTarget].Reset(kTarget);
        m_defs[kTarget].spriteIndex = kEnemySprite;
        m_defs[kController].Reset(kController);
        AddEvent(m_defs[kController], kController, EVENT_STEP, STEP_SUBTYPE_BEGIN, 0);
        for (int32_t o = 0; o < 3; ++o) Object_SetDef(o, &m_defs[o]);
        Object_BuildEventLists();
        m_room.width = int32_t(W);
        m_room.height = int32_t(H);
        g_RunRoom = &m_room;
        Collision_RebuildTree(true);

        g_World = World{};
        g_World.n = n;
        m_room.CreateInstanceAtDepth(0, 0, 0, kController);
        for (int32_t k = 0; k < 21; ++k) {
            g_World.targets[k] = m_room.CreateInstanceAtDepth(0, 0, 0, kTarget);
            if (k == 0) g_World.targets[k]->SetSpriteIndex(kPlayerSprite);
        }
        for (int32_t i = 0; i < n; ++i) {
            const double x = Rnd() * W, y = Rnd() * H, a = Rnd() * 2 * M_PI, sp = 30 + Rnd() * 120;
            Spawn(x, y, std::cos(a) * sp, std::sin(a) * sp);
        }
    }

    ~BulletWorld()
    {
        m_room.Reset();
        g_RunRoom = nullptr;
        for (int32_t o = 0; o < 3; ++o) Object_SetDef(o, nullptr);
        Object_FreeEventLists();
        for (int32_t s = 0; s < 3; ++s) Sprite_Set(s, nullptr);
        Collision_Shutdown();
        CompiledCode_SetInfo(m_savedInfo);
    }

private:
    static void AddEvent(CObjectDef& def, int32_t object, int32_t type, int32_t subtype, int32_t row)
    {
        CEvent* event = Event_Create(object);
        event->code = new CCode(row, false);
        def.events.Insert(Event_Key(type, subtype), event);
    }

    const CompiledCodeInfo* m_savedInfo = nullptr;
    CompiledCodeInfo m_info;
    CSprite m_sprites[3];
    CObjectDef m_defs[3];
    CRoom m_room;
};

// One benchmark iteration is one whole step; 120 warm-up steps first, as
// the peer takes. Drawing is off (draw_enable_drawevent), as the peer's
// update draws nothing.
void BM_PeerBullets(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    BulletWorld world(n);
    const bool drawing = g_StepState.drawingEnabled;
    g_StepState.drawingEnabled = false;
    for (int32_t i = 0; i < 120; ++i) Run_Step();
    for (auto _ : state) Run_Step();
    g_StepState.drawingEnabled = drawing;
    state.counters["hits_player"] = double(g_World.hitsPlayer);
    state.counters["hits_enemy"] = double(g_World.hitsEnemy);
    state.counters["respawns"] = double(g_World.respawns);
    state.counters["live"] = double(g_World.live);
}
BENCHMARK(BM_PeerBullets)->Arg(2000)->Arg(10000)->Iterations(3000)->Unit(benchmark::kMillisecond);

} // namespace
