// The engine clock and its one sleep routine. All engine time is in
// microseconds from a monotonic clock, counted from Timing_Init, so it never
// steps back and never overflows in a run. Timing_Sleep caps every wait at
// 3 s; the precise form sleeps all but the sleep margin and spins the rest
// while pumping window messages, so it belongs on the main thread (other
// threads use the plain form). Timing_Time may be read from any thread.
#pragma once

#include <cstdint>

// Takes the base reading; Timing_Time counts from here.
void Timing_Init();

// Microseconds since Timing_Init.
int64_t Timing_Time();

// Waits the given microseconds. Zero or less returns at once; more than
// 3,000,000 is cut to 3,000,000. With the precise flag, the part above the
// sleep margin is slept and the rest spun (Win_ProcessMessages on every pass)
// until the clock reaches the deadline or reads earlier than the start.
void Timing_Sleep(int64_t microseconds, bool precise);

// The worker threads' form of Timing_Sleep; same arguments.
void Timing_Wait(int64_t microseconds, bool precise);

// Sleep margin in milliseconds (default 10; -sleepmargin and the options
// file). A negative margin is taken as 0, so no wait outlasts its request.
void Timing_SetSleepMargin(int milliseconds);
int Timing_GetSleepMargin();

#if defined(ENGINE_TESTING_HOOKS)
// Replaces the monotonic clock (raw microseconds) and the coarse sleeper so
// the wait logic can be checked without sleeping. Null restores the default.
struct TimingHooks {
    int64_t (*clock)();
    void (*sleep)(int64_t microseconds);
};
TimingHooks Timing_SetHooks(TimingHooks hooks);
#endif
