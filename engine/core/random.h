// The engine's shared pseudo-random generator (WELL512a on 16 words of 32
// bits, with the tempering mask 0xDA442D24): the random built-ins and the
// engine's own random choices (list and grid shuffles) draw from this one
// stream, so a seed fixes them all. The state is all zero until the first
// seeding. Main thread only; the state is not locked.
#pragma once

#include <cstdint>

// Stores the seed and refills the state from it: v = (v * 214013 + 2531011
// mod 2^32) >> 16 from v = seed, each word the next v (so every step after
// the first starts from a 16-bit value); the index becomes 0. Returns the
// seed.
uint32_t Random_Seed(uint32_t seed);
// The last seed given.
uint32_t Random_GetSeed();
// One step of the generator.
uint32_t Random_Next();
// Random_Next () mod |n| (unsigned remainder); n = 0 gives 0 without a draw.
uint32_t Random_Mod(int32_t n);
// Random_Next () x 2^-32 x x: one draw, in [0, x) for x > 0.
double Random_Real(double x);

#if defined(ENGINE_TESTING_HOOKS)
// State word i (0..15) and the current index, for checking the seeding.
uint32_t Random_StateWord(int32_t i);
uint32_t Random_StateIndex();
#endif
