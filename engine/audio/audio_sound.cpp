#include "engine/audio/audio_sound.h"

#include "engine/core/not_built.h"

void AudioSounds_StepRamps() { NotBuilt_Report("audio sounds", "AudioSounds_StepRamps"); }

int32_t Audio_FindSoundByName(const char*)
{
    NotBuilt_Report("audio sounds", "Audio_FindSoundByName");
    return -1;
}
