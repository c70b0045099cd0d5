// Every test runs headless: SDL's offscreen video and dummy audio drivers
// unless the caller chose others. ctest's ENVIRONMENT property cannot carry
// them (gtest_discover_tests splits its value at each semicolon), and a
// process that starts SDL audio without a driver named tries the system's
// real ones, which print on standard error where tests read it.
#include <cstdlib>

namespace {

const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace
