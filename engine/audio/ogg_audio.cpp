#include "engine/audio/ogg_audio.h"

#include "engine/core/not_built.h"

COggAudio g_OggAudio;

namespace {

constexpr const char* kModule = "audio streams";

} // namespace

void COggAudio::Init(int32_t, int32_t) { NotBuilt_Report(kModule, "COggAudio::Init"); }
void COggAudio::Update() { NotBuilt_Report(kModule, "COggAudio::Update"); }
void COggAudio::Shutdown() { NotBuilt_Report(kModule, "COggAudio::Shutdown"); }
