// The game clock (CGameClock): the timing source of games whose header major
// version is 2 or more. A target rate above 0 paces the game: every tick
// advances the clock by exactly one frame (1,000,000 / rate microseconds,
// truncated), independent of the wall clock; a rate of 0 or less runs free
// and each tick reads the engine clock. The frame loop ticks it once per
// frame; game_set_speed and room_speed set the rate. One global, main
// thread only.
#pragma once

#include <cstdint>

struct CGameClock {
    int64_t accumulated = 0; // microseconds, not counting paused ticks
    int64_t lastStamp = 0;   // microseconds
    bool paused = false;
    double targetRate = 0.0; // frames per second; 0 or less: free running
    int64_t lastDelta = 0;   // microseconds
};
extern CGameClock g_GameClock;

// Stores the rate and resets: accumulated 0, last stamp now (0 for a free
// running rate), delta 0, not paused.
void GameClock_SetFPS(double rate);
// GameClock_SetFPS with the current rate.
void GameClock_Reset();
// The rate when above 0; else 1,000,000 / the last delta when positive;
// else 30.
double GameClock_GetFPS();
// Advances one frame (see the paragraph above).
void GameClock_Tick();
// Registers a second-pass GEN8 handler that sets the header's game speed
// as the target rate (format 14 and later with major version 2 or more).
void GameClock_Install();
