// The audio built-ins: their names, counts and order in the table, the
// -noaudio rule, the deprecated music calls, MCI_command, audio_debug and
// an unsigned voice mask, called through the routines the table holds.
#include "tests/engine/audio/audio_engine_support.h"

#include <cstring>

#include "engine/audio/audio_builtins.h"
#include "engine/audio/audio_debug.h"
#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/net/http_requests.h"

namespace audio_test {
namespace {

struct Row {
    const char* name;
    int32_t count;
};
const Row kExpected[] = {
    {"MCI_command", 1},
    {"audio_system", 0},
    {"audio_play_sound", 3},
    {"audio_stop_sound", 1},
    {"audio_pause_sound", 1},
    {"audio_resume_sound", 1},
    {"audio_pause_all", 0},
    {"audio_resume_all", 0},
    {"audio_is_playing", 1},
    {"audio_is_paused", 1},
    {"audio_exists", 1},
    {"audio_system_is_available", 0},
    {"audio_sound_is_playable", 1},
    {"audio_get_type", 1},
    {"audio_channel_num", 1},
    {"audio_play_music", 2},
    {"audio_stop_music", 0},
    {"audio_pause_music", 0},
    {"audio_resume_music", 0},
    {"audio_music_is_playing", 0},
    {"audio_music_gain", 2},
    {"audio_sound_gain", 3},
    {"audio_sound_pitch", 2},
    {"audio_stop_all", 0},
    {"audio_sound_length", 1},
    {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1},
    {"audio_get_name", 1},
    {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1},
    {"audio_sound_get_listener_mask", 1},
    {"audio_sound_set_listener_mask", 2},
    {"audio_debug", 1},
};

RValue Real(double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    return v;
}

class BuiltinTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        m_first = g_FunctionTable.count;
        Audio_RegisterFunctions();
    }
    void TearDown() override
    {
        g_FunctionTable.count = m_first; // the rows added here are forgotten
        AudioEngineTest::TearDown();
    }
    // Calls the built-in of that name; its result (undefined when it stores
    // nothing).
    RValue Call(const char* name, std::vector<RValue> args = {})
    {
        RValue result;
        for (int32_t i = m_first; i < g_FunctionTable.count; ++i) {
            const BuiltinFunction& f = g_FunctionTable.entries[i];
            if (std::strcmp(f.name, name) != 0) continue;
            BuiltinNameScope scope(f.name);
            f.routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
            return result;
        }
        ADD_FAILURE() << name << " is not registered";
        return result;
    }
    int32_t m_first = 0;
};

TEST_F(BuiltinTest, EachIsRegisteredUnderItsNameWithItsCountInListOrder)
{
    ASSERT_EQ(g_FunctionTable.count - m_first, int32_t(std::size(kExpected)));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const BuiltinFunction& f = g_FunctionTable.entries[m_first + int32_t(i)];
        EXPECT_STREQ(f.name, kExpected[i].name);
        EXPECT_EQ(f.argumentCount, kExpected[i].count) << kExpected[i].name;
    }
}

TEST_F(BuiltinTest, UnderNoAudioOnlyTheFourAnswer)
{
    const int32_t sound = AddSound(Constant(100));
    g_AudioSwitches.noAudio = true;
    EXPECT_EQ(Call("audio_play_sound", {RValue(sound), RValue(1), RValue(0)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("audio_system").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("audio_is_playing", {RValue(sound)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(Call("audio_music_is_playing").kind, VALUE_UNDEFINED); }), "");
    const RValue available = Call("audio_system_is_available");
    EXPECT_EQ(available.kind, VALUE_REAL);
    EXPECT_EQ(available.val, 1.0);
    const RValue playable = Call("audio_sound_is_playable", {RValue(sound)});
    EXPECT_EQ(playable.kind, VALUE_REAL);
    EXPECT_EQ(playable.val, 0.0);
    RValue mci = Call("MCI_command", {RValue(0)});
    EXPECT_EQ(mci.kind, VALUE_STRING);
    RValue_Release(&mci);
    EXPECT_TRUE(g_AudioVoices.empty()) << "nothing played";

    // The status event goes out all the same.
    Http_FreeAll();
    Audio_PostSystemStatus();
    ASSERT_EQ(Http_RequestCount(), 1);
    HTTP_REQ_CONTEXT* request = Http_FirstRequest();
    int32_t map = -1;
    EXPECT_EQ(request->completion(request, &map), 75);
    EXPECT_EQ(MapText(map, "event_type"), "audio_system_status");
    EXPECT_EQ(MapText(map, "status"), "available");
    DS_DestroyMap(map);
    Http_FreeAll();
}

TEST_F(BuiltinTest, DeprecatedMusicCallsPrintEachTime)
{
    for (int i = 0; i < 2; ++i) {
        RValue result{};
        EXPECT_EQ(Printed([&] { result = Call("audio_music_is_playing"); }),
                  "audio_music_is_playing :: deprecated function\n");
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.val, 0.0);
    }
    RValue result{};
    EXPECT_EQ(Printed([&] { result = Call("audio_play_music", {RValue(1), RValue(2)}); }),
              "audio_play_music :: deprecated function\n");
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
}

TEST_F(BuiltinTest, MciAnswersEmptyDebugSwitchesEveryOverlayOffAndMasksAreUnsigned)
{
    RValue command{};
    RValue_SetString(&command, "");
    RValue answer = Call("MCI_command", {command});
    EXPECT_EQ(answer.kind, VALUE_STRING);
    EXPECT_STREQ(RValue_GetString(answer), "");
    RValue_Release(&answer);
    RValue_Release(&command);

    g_DebugOverlayMode = 2 | 32;
    EXPECT_EQ(Call("audio_debug", {RValue(1)}).val, 0.0);
    EXPECT_EQ(g_DebugOverlayMode, 16);
    Call("audio_debug", {RValue(0)});
    EXPECT_EQ(g_DebugOverlayMode, 0);

    const int32_t sound = AddSound(Constant(48000));
    const RValue voice = Call("audio_play_sound", {RValue(sound), RValue(1), RValue(1)});
    EXPECT_EQ(voice.val, 400001.0);
    Call("audio_sound_set_listener_mask", {voice, Real(2147483648.0)});
    const RValue mask = Call("audio_sound_get_listener_mask", {voice});
    EXPECT_GE(mask.val, 2147483648.0);
    EXPECT_EQ(Call("audio_is_playing", {voice}).val, 1.0);
    EXPECT_EQ(Call("audio_exists", {RValue(sound)}).val, 1.0);
    RValue name = Call("audio_get_name", {voice});
    EXPECT_STREQ(RValue_GetString(name), "snd");
    RValue_Release(&name);
}

} // namespace
} // namespace audio_test
