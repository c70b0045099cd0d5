// The SDL2 output: opening the default device on the dummy driver (float
// stereo at 48000 Hz, callbacks of whole frames once resumed), and a driver
// SDL does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/audio_output.h"

namespace {

struct Fills {
    std::atomic<int> calls{0};
    std::atomic<int> oddLengths{0};
};

void Fill(void* user, uint8_t* stream, int32_t bytes)
{
    auto* fills = static_cast<Fills*>(user);
    if (bytes % AudioOutput::kBytesPerFrame != 0) ++fills->oddLengths;
    std::fill(stream, stream + bytes, uint8_t(0));
    ++fills->calls;
}

class AudioOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_driver = std::getenv("SDL_AUDIODRIVER");
    }
    void TearDown() override { setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1); }

    std::string m_driver;
};

TEST_F(AudioOutputTest, TheDummyDriverCallsBackInWholeFramesOnceResumed)
{
    if (m_driver != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    Fills fills;
    AudioOutput output;
    ASSERT_TRUE(output.Open(Fill, &fills)) << output.Error();
    EXPECT_TRUE(output.IsOpen());
    EXPECT_EQ(output.Frequency(), 48000);
    EXPECT_EQ(fills.calls.load(), 0) << "opened paused";
    output.SetPaused(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fills.calls.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(fills.calls.load(), 3);
    output.SetPaused(true);
    const int paused = fills.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(fills.calls.load(), paused) << "no callback while paused";
    output.Close();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(fills.oddLengths.load(), 0);
}

TEST_F(AudioOutputTest, ADriverSdlDoesNotHaveOpensNothing)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Fills fills;
    AudioOutput output;
    EXPECT_FALSE(output.Open(Fill, &fills));
    EXPECT_FALSE(output.IsOpen());
    EXPECT_NE(std::string(output.Error()), "");
    output.SetPaused(false); // nothing to resume
    output.Close();
    EXPECT_EQ(fills.calls.load(), 0);
}

} // namespace
