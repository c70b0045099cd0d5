#include "engine/run/frame_pacing.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int32_t kDefaultRate = 60;
// Rates above this would wait 0 anyway; the cap keeps the truncation defined.
constexpr double kMaxRate = 1000000.0;
// How close refresh / rate must be to a whole number for vblank pacing.
constexpr double kMultipleTolerance = 0.1;

int32_t TruncateRate(double rate)
{
    if (!(rate >= 1.0)) return 1;
    return static_cast<int32_t>(std::min(rate, kMaxRate));
}

} // namespace

FrameRate FramePacing_FrameRate(bool newBehaviour, double clockTargetRate, int32_t* roomSpeed)
{
    if (newBehaviour) {
        if (clockTargetRate > 0.0) return {TruncateRate(clockTargetRate), true};
        return {kDefaultRate, false};
    }
    if (!roomSpeed) return {kDefaultRate, true};
    if (*roomSpeed < 1) *roomSpeed = 1;
    return {*roomSpeed, true};
}

FramePacingResult FramePacing_Compute(const FramePacingInput& in)
{
    const int32_t rate = std::max(in.frameRate, 1);
    FramePacingResult out{0, in.swapInterval, false};
    if (!in.timingWaitOn) return out;

    if (in.paced) {
        double wait = 1000000.0 / rate - static_cast<double>(in.elapsed);
        wait = std::max(wait, 0.0);
        out.wait = std::min(static_cast<int64_t>(wait), FRAME_MAX_WAIT);
    }
    if (in.sleepTimingChosen || in.sleepTimingForced) return out;

    out.swapInterval = in.vsync ? 1 : 0;
    if (!in.paced) return out;
    const double t = in.refreshRate / rate;
    // An unknown refresh rate (0, as some drivers report) must not drop the
    // sleep: n must be at least 1.
    if (!std::isfinite(t) || t < 0.5) return out;
    const double below = std::floor(t);
    const double above = std::ceil(t);
    const double n = (t - below > above - t) ? above : below;
    if (std::fabs(t - n) < kMultipleTolerance && n < FRAME_MAX_SWAP_INTERVAL) {
        out.wait = 0;
        out.swapInterval = std::max(out.swapInterval, static_cast<int32_t>(n));
        out.vblankPaced = true;
    }
    return out;
}

bool VsyncMonitor::Record(int64_t presentWait, int64_t framePeriod, int32_t swapInterval, double refreshRate)
{
    if (swapInterval < 1 || !(refreshRate > 0.0)) return false;
    const double expected = swapInterval * 1000000.0 / refreshRate;
    const bool slow = static_cast<double>(presentWait) > 1.1 * expected;
    const bool early = framePeriod >= 0 && static_cast<double>(framePeriod) < 0.9 * expected;
    const bool out = slow || early;

    if (m_slots[m_next]) --m_outOfBounds;
    m_slots[m_next] = out;
    if (out) ++m_outOfBounds;
    m_next = (m_next + 1) % kWindow;
    if (m_outOfBounds < kLimit) return false;
    Reset();
    return true;
}

void VsyncMonitor::Reset()
{
    std::fill(std::begin(m_slots), std::end(m_slots), false);
    m_next = 0;
    m_outOfBounds = 0;
}
