#include "engine/audio/audio_sound.h"

#include "engine/core/not_built.h"

void AudioSounds_StepRamps() { NotBuilt_Report("audio sounds", "AudioSounds_StepRamps"); }
