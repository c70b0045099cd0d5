#include "engine/audio/audio_recorder.h"

#include "engine/core/not_built.h"

void AudioRecorder_TickAll() { NotBuilt_Report("audio recording", "AudioRecorder_TickAll"); }
