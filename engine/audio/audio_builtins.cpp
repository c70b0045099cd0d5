#include "engine/audio/audio_builtins.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_debug.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_map.h"
#include "engine/net/http_requests.h"

namespace {

constexpr int32_t kSystemEvent = 75;

// Every wrapper's first test: under -noaudio the result stays undefined.
bool Off()
{
    return g_AudioSwitches.noAudio;
}

int32_t Int(const RValue* args, int32_t i)
{
    return QXGI32(args, i);
}

void SetBool(RValue* result, bool value)
{
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

void F_audio_play_sound(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    const int32_t sound = Int(args, 0);
    const double priority = QXGR(args, 1);
    const int32_t loop = Int(args, 2);
    RValue_SetReal(result, Audio_PlaySoundSimple(sound, priority, loop));
}

void F_audio_stop_sound(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) Audio_StopSound(Int(args, 0));
}

void F_audio_pause_sound(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) Audio_PauseSound(Int(args, 0));
}

void F_audio_resume_sound(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) Audio_ResumeSound(Int(args, 0));
}

void F_audio_pause_all(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!Off()) Audio_PauseAll();
}

void F_audio_resume_all(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!Off()) Audio_ResumeAll();
}

void F_audio_stop_all(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!Off()) Audio_StopAll(false);
}

void F_audio_is_playing(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) SetBool(result, Audio_IsPlaying(Int(args, 0)));
}

void F_audio_is_paused(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) SetBool(result, Audio_IsPaused(Int(args, 0)));
}

void F_audio_sound_gain(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    const int32_t id = Int(args, 0);
    const float gain = QXGF(args, 1);
    Audio_SetSoundGain(id, gain, Int(args, 2));
}

void F_audio_sound_pitch(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    const int32_t id = Int(args, 0);
    Audio_SetSoundPitch(id, QXGF(args, 1));
}

void F_audio_sound_get_gain(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, Audio_GetSoundGain(Int(args, 0)));
}

void F_audio_sound_get_pitch(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, Audio_GetSoundPitch(Int(args, 0)));
}

void F_audio_sound_length(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, Audio_GetSoundLength(Int(args, 0)));
}

void F_audio_sound_set_track_position(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    const int32_t id = Int(args, 0);
    Audio_SetTrackPosition(id, QXGF(args, 1));
}

void F_audio_sound_get_track_position(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, Audio_GetTrackPosition(Int(args, 0)));
}

void F_audio_sound_get_listener_mask(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, double(Audio_GetSoundListenerMask(Int(args, 0))));
}

void F_audio_sound_set_listener_mask(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    const int32_t voice = Int(args, 0);
    Audio_SetSoundListenerMask(voice, uint32_t(Int(args, 1)));
}

void F_audio_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) SetBool(result, Audio_IsValidId(Int(args, 0)));
}

// Runs under -noaudio too: its operation refuses every id then.
void F_audio_sound_is_playable(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetBool(result, Audio_IsValidId(Int(args, 0)));
}

void F_audio_get_name(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetString(result, Audio_GetName(Int(args, 0)));
}

void F_audio_get_type(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) RValue_SetReal(result, Audio_GetType(Int(args, 0)));
}

void F_audio_system(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!Off()) RValue_SetReal(result, Audio_IsAvailable());
}

void F_audio_system_is_available(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, 1.0);
}

void F_audio_channel_num(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Off()) Audio_SetChannelCount(Int(args, 0));
}

void F_audio_debug(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Off()) return;
    Audio_SetDebug(Int(args, 0) > 0);
    RValue_SetReal(result, 0.0);
}

// No command interpreter exists here: script text is never sent anywhere
// and the answer is empty.
void F_MCI_command(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    QXGS(args, 0);
    RValue_SetString(result, "");
}

template <const char* Name>
void Deprecated(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!Off()) g_OutputConsole.Output("%s :: deprecated function\n", Name);
}

constexpr char kPlayMusic[] = "audio_play_music";
constexpr char kStopMusic[] = "audio_stop_music";
constexpr char kPauseMusic[] = "audio_pause_music";
constexpr char kResumeMusic[] = "audio_resume_music";
constexpr char kMusicGain[] = "audio_music_gain";

void F_audio_music_is_playing(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (Off()) return;
    g_OutputConsole.Output("audio_music_is_playing :: deprecated function\n");
    RValue_SetReal(result, 0.0);
}

// In the order of the whole registration list; the rows of emitters, the
// listener, groups, sync groups, buffer sounds, queues, streams and
// recording take their places between these once they are built.
constexpr BuiltinTableRow kRows[] = {
    {"MCI_command", F_MCI_command, 1},
    {"audio_system", F_audio_system, 0},
    {"audio_play_sound", F_audio_play_sound, 3},
    {"audio_stop_sound", F_audio_stop_sound, 1},
    {"audio_pause_sound", F_audio_pause_sound, 1},
    {"audio_resume_sound", F_audio_resume_sound, 1},
    {"audio_pause_all", F_audio_pause_all, 0},
    {"audio_resume_all", F_audio_resume_all, 0},
    {"audio_is_playing", F_audio_is_playing, 1},
    {"audio_is_paused", F_audio_is_paused, 1},
    {"audio_exists", F_audio_exists, 1},
    {"audio_system_is_available", F_audio_system_is_available, 0},
    {"audio_sound_is_playable", F_audio_sound_is_playable, 1},
    {"audio_get_type", F_audio_get_type, 1},
    {"audio_channel_num", F_audio_channel_num, 1},
    {"audio_play_music", Deprecated<kPlayMusic>, 2},
    {"audio_stop_music", Deprecated<kStopMusic>, 0},
    {"audio_pause_music", Deprecated<kPauseMusic>, 0},
    {"audio_resume_music", Deprecated<kResumeMusic>, 0},
    {"audio_music_is_playing", F_audio_music_is_playing, 0},
    {"audio_music_gain", Deprecated<kMusicGain>, 2},
    {"audio_sound_gain", F_audio_sound_gain, 3},
    {"audio_sound_pitch", F_audio_sound_pitch, 2},
    {"audio_stop_all", F_audio_stop_all, 0},
    {"audio_sound_length", F_audio_sound_length, 1},
    {"audio_sound_get_gain", F_audio_sound_get_gain, 1},
    {"audio_sound_get_pitch", F_audio_sound_get_pitch, 1},
    {"audio_get_name", F_audio_get_name, 1},
    {"audio_sound_set_track_position", F_audio_sound_set_track_position, 2},
    {"audio_sound_get_track_position", F_audio_sound_get_track_position, 1},
    {"audio_sound_get_listener_mask", F_audio_sound_get_listener_mask, 1},
    {"audio_sound_set_listener_mask", F_audio_sound_set_listener_mask, 2},
    {"audio_debug", F_audio_debug, 1},
};

} // namespace

void Audio_RegisterFunctions()
{
    Function_AddTable(kRows);
}

void Audio_PostSystemStatus()
{
    const int32_t map = DS_CreateMapFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0,
                                              "available");
    Async_PostEvent(map, kSystemEvent);
}
