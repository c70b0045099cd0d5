// Frame pacing as pure functions of the frame rate, the refresh rate, the
// vsync setting and the time used, so every case is a table entry. When the
// refresh rate is within 0.1 of a whole multiple n (1..4) of the frame rate,
// the sleep is dropped and the present waits n blanks. VsyncMonitor watches
// those presents and trips when the driver waits far too long or ignores the
// interval (the game would run at a multiple of its speed); the frame loop
// then reverts to sleep timing. Plain data; main thread only.
#pragma once

#include <cstdint>

// The longest wait of one frame, in microseconds.
constexpr int64_t FRAME_MAX_WAIT = 1000000;
// Whole multiples of the frame rate at or above this are paced by sleeping.
constexpr int32_t FRAME_MAX_SWAP_INTERVAL = 5;

// The frame rate of a frame. With the new behaviour the game clock's target
// rate (truncated) paces when above 0; otherwise the frame runs at 60
// without pacing. Without it, the room's speed, raised to at least 1 in the
// room itself; 60 without a room (roomSpeed null). The result is at least 1.
struct FrameRate {
    int32_t rate;
    bool paced;
};
FrameRate FramePacing_FrameRate(bool newBehaviour, double clockTargetRate, int32_t* roomSpeed);

struct FramePacingInput {
    int32_t frameRate = 60;  // at least 1
    bool paced = true;       // false: free-running game clock, no wait
    int64_t elapsed = 0;     // microseconds since the last frame time
    double refreshRate = 60; // Hz
    bool vsync = false;
    bool sleepTimingChosen = false; // display_set_timing_method chose sleeping
    bool sleepTimingForced = false; // the display code or VsyncMonitor forced it
    bool timingWaitOn = true;       // off only while the debugger holds the game
    int32_t swapInterval = 0;       // the interval now set
};

struct FramePacingResult {
    int64_t wait;          // microseconds to sleep, 0..FRAME_MAX_WAIT
    int32_t swapInterval;  // the interval for this frame's present
    bool vblankPaced;      // the present's vertical-blank wait paces the frame
};

FramePacingResult FramePacing_Compute(const FramePacingInput& input);

// The last 60 vblank-paced presents; ten out of bounds among them trip it.
class VsyncMonitor {
public:
    static constexpr int32_t kWindow = 60;
    static constexpr int32_t kLimit = 10;

    // Records one vblank-paced present. presentWait is the time spent in the
    // present; framePeriod the time since the previous present ended, or -1
    // when that present was not vblank-paced at the same interval. Out of
    // bounds: a wait longer than 1.1 x swapInterval refresh periods, or a
    // period shorter than 0.9 x swapInterval periods (the interval was not
    // kept). Answers true on the record that brings the count to the limit;
    // the window is then cleared.
    bool Record(int64_t presentWait, int64_t framePeriod, int32_t swapInterval, double refreshRate);
    void Reset();
    int32_t OutOfBounds() const { return m_outOfBounds; }

private:
    bool m_slots[kWindow] = {};
    int32_t m_next = 0;
    int32_t m_outOfBounds = 0;
};
