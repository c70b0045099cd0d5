#include "engine/world/game_clock.h"

#include "engine/core/timing.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"

CGameClock g_GameClock;

namespace {

constexpr double kMicrosPerSecond = 1000000.0;
constexpr double kDefaultFPS = 30.0;

void ReadHeaderSpeed(ChunkReader&)
{
    if (g_GameHeader.hasGameSpeed) GameClock_SetFPS(g_GameHeader.gameSpeed);
}

} // namespace

void GameClock_SetFPS(double rate)
{
    g_GameClock.targetRate = rate;
    g_GameClock.accumulated = 0;
    g_GameClock.lastStamp = rate > 0.0 ? Timing_Time() : 0;
    g_GameClock.lastDelta = 0;
    g_GameClock.paused = false;
}

void GameClock_Reset()
{
    GameClock_SetFPS(g_GameClock.targetRate);
}

double GameClock_GetFPS()
{
    if (g_GameClock.targetRate > 0.0) return g_GameClock.targetRate;
    if (g_GameClock.lastDelta > 0) return kMicrosPerSecond / double(g_GameClock.lastDelta);
    return kDefaultFPS;
}

void GameClock_Tick()
{
    const double rate = g_GameClock.targetRate;
    const int64_t stamp =
        rate > 0.0 ? g_GameClock.lastStamp + int64_t(kMicrosPerSecond / rate) : Timing_Time();
    g_GameClock.lastDelta = stamp - g_GameClock.lastStamp;
    if (!g_GameClock.paused) g_GameClock.accumulated += g_GameClock.lastDelta;
    g_GameClock.lastStamp = stamp;
}

void GameClock_Install()
{
    Chunk_RegisterHandler("GEN8", ChunkPass::Process, ReadHeaderSpeed);
}
