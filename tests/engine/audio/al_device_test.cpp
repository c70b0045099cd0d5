// Output devices: the null device's clock-driven blocks, the fall-back from
// a device that fails to open or start, sound hardware start-up, and the
// SDL device mixing on SDL's thread (dummy driver) beside the main thread.
#include "tests/engine/audio/audio_test_support.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/sdl_output_device.h"
#include "engine/audio/sound_hardware.h"

namespace audio_test {
namespace {

const char* const kFallBack = "Could not initialize audio output device.  Falling back to use dummy output.\n";

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits (at most 20 s) until done() holds; false on time-out.
template <typename F>
bool WaitFor(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Plays a constant mono buffer of frames frames on a new source.
struct PlayedSource {
    std::vector<int16_t> data;
    int32_t id = 0;

    explicit PlayedSource(int32_t frames, bool looping = false) : data(size_t(frames), 16384)
    {
        alGenSources(1, &id);
        int32_t buffer = AudioBuffer_FromPCM(data.data(), int32_t(data.size() * 2), 1, 16, 48000);
        alSourcei(id, AL_SOURCE_RELATIVE, 1);
        alSourcei(id, AL_LOOPING, looping ? 1 : 0);
        alSourcei(id, AL_BUFFER, buffer);
        alSourcePlay(id);
    }
    int32_t State() const
    {
        int32_t state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        return state;
    }
    int32_t Offset() const
    {
        int32_t offset = -1;
        alGetSourcei(id, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
};

class DeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver ? driver : "";
        alGetError();
        AudioClock_TestReset();
    }
    void TearDown() override
    {
        Close();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        AudioDevice_TestSetFactory(nullptr);
        AudioClock_TestReset();
        alGetError();
    }
    // Opens the output device as start-up does; the printed text goes to
    // *printed.
    void Open(std::string* printed)
    {
        testing::internal::CaptureStdout();
        ALCdevice_struct* device = AudioDevice_Open();
        *printed = testing::internal::GetCapturedStdout();
        context = AudioContext_Create(device);
        alcMakeContextCurrent(context);
    }

    // The device first: its thread mixes the context.
    void Close()
    {
        if (!context) return;
        alcMakeContextCurrent(nullptr);
        alcCloseDevice(context->device);
        alcDestroyContext(context);
        context = nullptr;
    }

    ALCcontext_struct* context = nullptr;
    std::string m_driver;
};

// The null device's thread sleeps through the test's sleep hook, which
// notes the source's offset at every sleep: between two sleeps it mixes
// every whole block of time that has passed.
std::mutex g_SeenLock;
std::vector<int32_t> g_Seen;
int32_t g_Watched = 0;
void NoteOffsetAndSleep(int64_t)
{
    int32_t offset = -1;
    alGetSourcei(g_Watched, AL_SAMPLE_OFFSET, &offset);
    {
        std::lock_guard<std::mutex> lock(g_SeenLock);
        if (g_Seen.empty() || g_Seen.back() != offset) g_Seen.push_back(offset);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TEST_F(DeviceTest, TheNullDeviceCatchesUpAStallInWholeBlocksAtOneWakeUp)
{
    g_FakeNow = 1000000;
    const TimingHooks old = Timing_SetHooks({FakeClock, NoteOffsetAndSleep});
    Timing_Init();
    g_Seen.clear();

    auto* device = new ALCdevice_null();
    Speaker_SetupPanning(device);
    context = AudioContext_Create(device);
    alcMakeContextCurrent(context);
    PlayedSource source(48000);
    g_Watched = source.id;
    device->StartThread();
    auto seen = [] {
        std::lock_guard<std::mutex> lock(g_SeenLock);
        return g_Seen;
    };
    ASSERT_TRUE(WaitFor([&] { return !seen().empty(); }));
    g_FakeNow += 100000; // a 100 ms stall: three 1600-frame blocks and 33 µs over
    ASSERT_TRUE(WaitFor([&] { return seen().size() >= 2; }));
    EXPECT_EQ(seen(), (std::vector<int32_t>{0, 4800}));

    Close();
    Timing_SetHooks(old);
    Timing_Init();
}

// A device that fails at one step of opening.
enum class FailAt { Open, Start, Thread };
FailAt g_FailAt = FailAt::Open;
class FailingDevice : public LoopbackDevice {
public:
    void OpenPlayback(const char* name) override
    {
        LoopbackDevice::OpenPlayback(name);
        if (g_FailAt == FailAt::Open) AL_SetError(AL_INVALID_VALUE);
    }
    void StartPlayback() override
    {
        if (g_FailAt == FailAt::Start) AL_SetError(AL_INVALID_VALUE);
    }
    void StartThread() override
    {
        if (g_FailAt == FailAt::Thread) AL_SetError(AL_INVALID_VALUE);
    }
};

TEST_F(DeviceTest, AnErrorAtAnyStepOfOpeningFallsBackToTheNullDevice)
{
    AudioDevice_TestSetFactory([]() -> ALCdevice_struct* { return new FailingDevice(); });
    for (FailAt step : {FailAt::Open, FailAt::Start, FailAt::Thread}) {
        g_FailAt = step;
        std::string printed;
        Open(&printed);
        EXPECT_EQ(printed, kFallBack) << int(step);
        EXPECT_NE(dynamic_cast<ALCdevice_null*>(context->device), nullptr) << int(step);
        EXPECT_EQ(context->device->format, AL_FORMAT_STEREO16);
        EXPECT_EQ(context->device->outputChannels, 2);
        Close();
    }
}

TEST_F(DeviceTest, SoundHardwareOpensOnceAndNotAtAllWithoutAudio)
{
    AudioDevice_TestSetFactory([]() -> ALCdevice_struct* { return new LoopbackDevice(); });
    const AudioSwitches switches = g_AudioSwitches;
    g_AudioSwitches.noAudio = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SoundHardware().Init(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    g_AudioSwitches.noAudio = false;
    EXPECT_TRUE(SoundHardware_OpenContext());
    ALCcontext_struct* opened = alcGetCurrentContext();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(dynamic_cast<LoopbackDevice*>(opened->device), nullptr);
    EXPECT_FALSE(SoundHardware_OpenContext());
    EXPECT_EQ(alcGetCurrentContext(), opened);
    SoundHardware_Close();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(SoundHardware_OpenContext()) << "closed: a later start-up opens afresh";
    SoundHardware_Close();

    AL_SetError(AL_INVALID_ENUM);
    testing::internal::CaptureStdout();
    SoundHardware_ReportError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AL Error : 0000a002(40962)\n");
    g_AudioSwitches = switches;
}

TEST_F(DeviceTest, TheSdlDeviceMixesOnSdlsThreadWhileTheMainThreadPlays)
{
    if (m_driver != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    std::string printed;
    Open(&printed);
    EXPECT_EQ(printed, "");
    auto* device = dynamic_cast<ALCdevice_sdl*>(context->device);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device->frequency, 48000);
    EXPECT_EQ(device->outputChannels, 2);
    // The main thread changes sources while SDL's thread mixes them.
    PlayedSource looping(4800, true);
    PlayedSource once(2400);
    for (int i = 0; i < 200; ++i) {
        alSourcef(looping.id, AL_GAIN, (i % 2) ? 0.5f : 1.0f);
        alSource3f(looping.id, AL_POSITION, float(i), 0.0f, 0.0f);
    }
    EXPECT_TRUE(WaitFor([&] { return once.State() == AL_STOPPED; }));
    EXPECT_EQ(looping.State(), AL_PLAYING);
}

TEST_F(DeviceTest, AnUnknownSdlDriverFallsBackOnceAndSourcesStillEnd)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string printed;
    Open(&printed);
    EXPECT_EQ(Count(printed, kFallBack), 1u);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(context->device), nullptr);
    PlayedSource once(480);
    EXPECT_TRUE(WaitFor([&] { return once.State() == AL_STOPPED; }));
}

} // namespace
} // namespace audio_test
