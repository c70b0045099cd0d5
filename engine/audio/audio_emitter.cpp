#include "engine/audio/audio_emitter.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "audio emitters and listener";

} // namespace

void AudioListener_Create() { NotBuilt_Report(kModule, "AudioListener_Create"); }
void AudioListener_Apply() { NotBuilt_Report(kModule, "AudioListener_Apply"); }
void AudioEmitter_TickAll() { NotBuilt_Report(kModule, "AudioEmitter_TickAll"); }

int32_t AudioEmitter_Count()
{
    NotBuilt_Report(kModule, "AudioEmitter_Count");
    return 0;
}
