// End to end: a writer-built game with the options' audio flag, run through
// Start_Run with its window on the offscreen driver. Its Create event plays
// a constant mono source through the library and its Step event watches it:
// on SDL's dummy driver, on an unknown driver (the silent device), into a
// file through SDL's disk driver, and under -noaudio.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl_output_device.h"
#include "engine/audio/sound_hardware.h"
#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "engine/runtime/room_change.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/engine/run/run_game_file.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/datafile_writer.h"

namespace audio_run_test {
namespace {

const char* const kFallBack = "Could not initialize audio output device.  Falling back to use dummy output.\n";
constexpr uint64_t kAudioFlag = 0x4;

// What the game's events saw.
struct Seen {
    bool context = false;
    bool sdlDevice = false;
    bool nullDevice = false;
    int32_t available = -1;
    bool stopped = false;
    int32_t steps = 0;
};
Seen g_Seen;
bool g_Looping = false;
int32_t g_StepLimit = 600; // the game ends itself at the latest here
std::vector<int16_t> g_Samples(2400, 16384);

int32_t Source()
{
    return g_AudioSources.ids ? g_AudioSources.ids[0] : 0;
}

DKL_FUNCTION(AudioRun_Create)
{
    ALCcontext_struct* context = SoundHardware_Context();
    g_Seen.context = alcGetCurrentContext() != nullptr;
    g_Seen.sdlDevice = context && dynamic_cast<ALCdevice_sdl*>(context->device);
    g_Seen.nullDevice = context && dynamic_cast<ALCdevice_null*>(context->device);
    g_Seen.available = Audio_IsAvailable();
    if (!Source()) return result;
    const int32_t buffer = AudioBuffer_FromPCM(g_Samples.data(), int32_t(g_Samples.size() * 2), 1, 16, 48000);
    alSourcei(Source(), AL_SOURCE_RELATIVE, 1);
    alSourcei(Source(), AL_LOOPING, g_Looping ? 1 : 0);
    alSourcei(Source(), AL_BUFFER, buffer);
    alSourcePlay(Source());
    return result;
}

DKL_FUNCTION(AudioRun_Step)
{
    int32_t state = 0;
    if (Source()) alGetSourcei(Source(), AL_SOURCE_STATE, &state);
    g_Seen.stopped = g_Seen.stopped || state == AL_STOPPED;
    if (g_Seen.stopped || ++g_Seen.steps >= g_StepLimit) Command_GameEnd();
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_AudioRun_Create", AudioRun_Create, nullptr},
    {"dkl_AudioRun_Step", AudioRun_Step, nullptr},
};

class AudioRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_driver = std::getenv("SDL_AUDIODRIVER");
        folder = std::filesystem::temp_directory_path() / ("audio_run_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        m_switches = g_AudioSwitches;
        g_Seen = Seen{};
        g_Looping = false;
        g_StepLimit = 600;
    }
    void TearDown() override
    {
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        g_AudioSwitches = m_switches;
        m_hooks.Restore();
        ResetRunState();
        std::filesystem::remove_all(folder);
    }

    std::string WriteGame()
    {
        const std::string path = (folder / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "audioRun"})
            .Optn({.flags = 0x10 | kAudioFlag})
            .Objt({DataFileObject{.name = "oSound", .events = {{EV_CREATE, 0, 0}, {EV_STEP, 0, 1}}}})
            .Room({DataFileRoom{.name = "rmSound", .instances = {{.object = 0, .id = 100001}}}})
            .Code({"dkl_AudioRun_Create", "dkl_AudioRun_Step"})
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    }

    // The run's exit code; what it printed goes to *printed.
    int Run(std::vector<std::string> extra, std::string* printed) { return RunGameFile(WriteGame(), extra, printed); }

    std::filesystem::path folder;
    std::string m_driver;

private:
    CompiledCodeInfo m_info;
    AudioSwitches m_switches;
    EngineHooksSnapshot m_hooks;
};

TEST_F(AudioRunTest, TheDummyDriverMixesOnTheSdlDevice)
{
    if (m_driver != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    std::string printed;
    EXPECT_EQ(Run({}, &printed), 0) << printed;
    EXPECT_TRUE(g_Seen.sdlDevice);
    EXPECT_EQ(g_Seen.available, 1);
    EXPECT_TRUE(g_Seen.stopped) << "after " << g_Seen.steps << " steps";
    EXPECT_EQ(printed.find(kFallBack), std::string::npos);
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the run's end closes audio";
}

TEST_F(AudioRunTest, AnUnknownDriverFallsBackOnceToTheSilentDevice)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string printed;
    EXPECT_EQ(Run({}, &printed), 0) << printed;
    size_t lines = 0;
    for (size_t at = printed.find(kFallBack); at != std::string::npos; at = printed.find(kFallBack, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(g_Seen.nullDevice);
    EXPECT_TRUE(g_Seen.stopped) << "after " << g_Seen.steps << " steps";
}

TEST_F(AudioRunTest, TheDiskDriverRecordsTheMixedFrames)
{
    const std::string file = (folder / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    g_Looping = true;
    g_StepLimit = 30;
    std::string printed;
    EXPECT_EQ(Run({}, &printed), 0) << printed;
    ASSERT_TRUE(g_Seen.sdlDevice) << printed;

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size() % 8, 0u);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    size_t sounding = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
        if (samples[i] == 0.0f) continue;
        ASSERT_FLOAT_EQ(samples[i], 0.35355339f) << "frame " << i / 2;
        ++sounding;
    }
    EXPECT_GT(sounding, 4800u) << "of " << samples.size() / 2 << " frames";
}

TEST_F(AudioRunTest, NoAudioOpensNothing)
{
    g_StepLimit = 2;
    std::string printed;
    EXPECT_EQ(Run({"-noaudio"}, &printed), 0) << printed;
    EXPECT_FALSE(g_Seen.context);
    EXPECT_EQ(g_Seen.available, 0);
    EXPECT_EQ(g_Seen.steps, 2);
    EXPECT_EQ(printed.find(kFallBack), std::string::npos);
}

} // namespace
} // namespace audio_run_test
