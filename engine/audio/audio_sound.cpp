#include "engine/audio/audio_sound.h"

#include "engine/core/not_built.h"

void AudioSounds_StepRamps() { NotBuilt_Report("audio sounds", "AudioSounds_StepRamps"); }

int32_t Audio_GetSoundCount()
{
    NotBuilt_Report("audio sounds", "Audio_GetSoundCount");
    return 0;
}

bool Audio_IsValidId(int32_t)
{
    NotBuilt_Report("audio sounds", "Audio_IsValidId");
    return false;
}

const char* Audio_GetSoundName(int32_t)
{
    NotBuilt_Report("audio sounds", "Audio_GetSoundName");
    return nullptr;
}
