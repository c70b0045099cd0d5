// End to end: a writer-built game with a RIFF/WAVE sound (kind 101) and an
// Ogg sound decoded at load (kind 103) in its data file, run through
// Start_Run headless. Its Create event plays both through audio_play_sound
// and SDL's disk driver records what was mixed; every instance's Async
// System event sees the audio status. Under -noaudio the play answers
// undefined and the status still arrives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/run/start.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/runtime_variables.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/engine/run/run_game_file.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/audio_files.h"
#include "tools/datafile/datafile_writer.h"

namespace audio_game_test {
namespace {

constexpr uint64_t kAudioFlag = 0x4;

struct Seen {
    std::vector<double> voices; // what audio_play_sound answered (NaN: undefined)
    int32_t statusEvents = 0;
    int32_t steps = 0;
};
Seen g_Seen;
int32_t g_StepLimit = 45;

std::string Text(int32_t map, const char* key)
{
    const CDS_Map* m = DS_GetMap(map);
    RValue k;
    RValue_SetString(&k, key);
    const CDS_MapPair* pair = m ? m->Find(k) : nullptr;
    return pair && pair->value.kind == VALUE_STRING ? RValue_GetString(pair->value) : "";
}

double Play(int32_t sound)
{
    int32_t index = -1;
    if (!Function_FindByName("audio_play_sound", &index)) return -2.0;
    RValue args[3];
    RValue_SetReal(&args[0], sound);
    RValue_SetReal(&args[1], 1.0);
    RValue_SetReal(&args[2], 0.0);
    RValue result;
    g_FunctionTable.entries[index].routine(&result, nullptr, nullptr, 3, args);
    return result.kind == VALUE_REAL ? result.val : std::nan("");
}

DKL_FUNCTION(AudioGame_Create)
{
    // Only the first instance plays.
    if (g_Seen.voices.empty()) {
        g_Seen.voices.push_back(Play(0));
        g_Seen.voices.push_back(Play(1));
    }
    return result;
}

DKL_FUNCTION(AudioGame_Step)
{
    if (++g_Seen.steps >= g_StepLimit) Command_GameEnd();
    return result;
}

DKL_FUNCTION(AudioGame_System)
{
    if (Text(g_AsyncLoadMap, "event_type") == "audio_system_status" && Text(g_AsyncLoadMap, "status") == "available")
        ++g_Seen.statusEvents;
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_AudioGame_Create", AudioGame_Create, nullptr},
    {"dkl_AudioGame_Step", AudioGame_Step, nullptr},
    {"dkl_AudioGame_System", AudioGame_System, nullptr},
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture's PCM, decoded the way the engine must (16-bit mono).
std::vector<int16_t> OggPcm()
{
    std::vector<uint8_t> bytes = ReadFile(std::string(OGG_FIXTURE_DIR) + "/mono48k.ogg");
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    OggVorbis_File vf;
    std::vector<int16_t> pcm;
    if (ov_open(file, &vf, nullptr, 0) != 0) return pcm;
    char chunk[4096];
    int bitstream = 0;
    for (long n; (n = ov_read(&vf, chunk, sizeof chunk, &bitstream)) > 0;) {
        const size_t at = pcm.size();
        pcm.resize(at + size_t(n) / 2);
        std::memcpy(pcm.data() + at, chunk, size_t(n));
    }
    ov_clear(&vf);
    return pcm;
}

class AudioGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
        folder = std::filesystem::temp_directory_path() / ("audio_game_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        m_switches = g_AudioSwitches;
        g_Seen = Seen{};
        g_StepLimit = 45;
        Audio_TestResetVoiceIds();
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

    int Run(std::vector<std::string> extra, std::string* printed)
    {
        const std::string path = (folder / "game.win").string();
        const std::vector<int16_t> beep(4800, 16384);
        DataFileWriter w;
        w.Gen8({.gameName = "audioGame"})
            .Optn({.flags = 0x10 | kAudioFlag})
            .Sond({{.name = "sndBeep", .kind = 101, .fileName = "beep.wav", .audioIndex = 0},
                   {.name = "sndTone", .kind = 103, .fileName = "tone.ogg", .audioIndex = 1}})
            .Audo({DataFile_WaveImage16(1, 48000, beep), ReadFile(std::string(OGG_FIXTURE_DIR) + "/mono48k.ogg")})
            .Objt({DataFileObject{.name = "oSound",
                                  .events = {{EV_CREATE, 0, 0}, {EV_STEP, 0, 1}, {EV_OTHER, 75, 2}}}})
            .Room({DataFileRoom{.name = "rmSound",
                                .instances = {{.object = 0, .id = 100001}, {.x = 8, .object = 0, .id = 100002}}}})
            .Code({"dkl_AudioGame_Create", "dkl_AudioGame_Step", "dkl_AudioGame_System"})
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return RunGameFile(path, extra, printed);
    }

    std::filesystem::path folder;
    std::string m_driver;

private:
    CompiledCodeInfo m_info;
    AudioSwitches m_switches;
    EngineHooksSnapshot m_hooks;
};

TEST_F(AudioGameTest, BothSoundsAreMixedIntoTheDiskDriversFile)
{
    const std::string file = (folder / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    g_StepLimit = 120; // the half-second tone and a margin, in real time
    std::string printed;
    EXPECT_EQ(Run({}, &printed), 0) << printed;
    EXPECT_NE(printed.find("Decoding ogg tone.ogg ...\n"), std::string::npos) << printed;
    ASSERT_EQ(g_Seen.voices, (std::vector<double>{400001.0, 400002.0})) << printed;
    EXPECT_EQ(g_Seen.statusEvents, 2) << "one for every instance";

    const std::vector<uint8_t> bytes = ReadFile(file);
    ASSERT_EQ(bytes.size() % 8, 0u);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) first += 2;
    const std::vector<int16_t> tone = OggPcm();
    ASSERT_EQ(tone.size(), 24000u);
    ASSERT_GE(samples.size(), first + 2 * tone.size()) << "the whole tone was recorded";
    // Centred mono sources: each sample over 32768 times the pan gain.
    const float pan = 0.70710678f;
    for (size_t i = 0; i < tone.size(); ++i) {
        const float beep = i < 4800 ? 0.5f : 0.0f;
        const float expected = (beep + float(tone[i]) / 32768.0f) * pan;
        ASSERT_NEAR(samples[first + 2 * i], expected, 2e-5f) << "frame " << i;
        ASSERT_EQ(samples[first + 2 * i], samples[first + 2 * i + 1]) << "frame " << i;
    }
}

TEST_F(AudioGameTest, UnderNoAudioPlaysAnswerUndefinedAndTheStatusStillArrives)
{
    g_StepLimit = 3;
    std::string printed;
    EXPECT_EQ(Run({"-noaudio"}, &printed), 0) << printed;
    ASSERT_EQ(g_Seen.voices.size(), 2u);
    EXPECT_TRUE(std::isnan(g_Seen.voices[0]));
    EXPECT_EQ(g_Seen.statusEvents, 2);
    EXPECT_EQ(printed.find("Decoding ogg"), std::string::npos) << "nothing prepared";
}

} // namespace
} // namespace audio_game_test
