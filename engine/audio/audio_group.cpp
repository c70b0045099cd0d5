#include "engine/audio/audio_group.h"

#include "engine/core/not_built.h"

void AudioGroup_Update() { NotBuilt_Report("audio groups", "AudioGroup_Update"); }
