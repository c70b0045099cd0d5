#include "engine/audio/ogg_audio.h"

#include <string>

#include "engine/audio/audio_sound.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/memory_manager.h"
#include "engine/core/not_built.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"

COggAudio g_OggAudio;

namespace {

constexpr const char* kModule = "audio streams";

} // namespace

void COggAudio::Init(int32_t, int32_t) { NotBuilt_Report(kModule, "COggAudio::Init"); }
void COggAudio::Update() { NotBuilt_Report(kModule, "COggAudio::Update"); }
void COggAudio::Shutdown() { NotBuilt_Report(kModule, "COggAudio::Shutdown"); }

int32_t COggAudio::PlayVoice(int32_t, CSoundAsset*, bool, float, uint32_t, int32_t)
{
    NotBuilt_Report(kModule, "COggAudio::PlayVoice");
    return -1;
}

void COggAudio::PauseVoice(int32_t) { NotBuilt_Report(kModule, "COggAudio::PauseVoice"); }
void COggAudio::ResumeVoice(int32_t) { NotBuilt_Report(kModule, "COggAudio::ResumeVoice"); }
void COggAudio::SetVoicePosition(int32_t, float) { NotBuilt_Report(kModule, "COggAudio::SetVoicePosition"); }
void COggAudio::StopVoice(int32_t) { NotBuilt_Report(kModule, "COggAudio::StopVoice"); }

SOggChannel* COggAudio::FindChannel(int32_t, int32_t)
{
    NotBuilt_Report(kModule, "COggAudio::FindChannel");
    return nullptr;
}

void COggAudio::GetSoundInfo(CSoundAsset* sound)
{
    if (sound->streamed && !sound->streamPath) Ogg_ResolveStreamPath(sound);
    Ogg_ReadSoundInfo(sound);
}
