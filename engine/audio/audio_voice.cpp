#include "engine/audio/audio_voice.h"

#include "engine/core/not_built.h"

uint32_t g_AudioDefaultListenerMask = 1;
std::vector<std::unique_ptr<CAudioVoice>> g_AudioVoices;

namespace {

constexpr const char* kModule = "audio voices";

} // namespace

CAudioVoice::CAudioVoice() : listenerMask(g_AudioDefaultListenerMask) {}

void Audio_StopAll(bool) { NotBuilt_Report(kModule, "Audio_StopAll"); }
void Audio_TickVoices() { NotBuilt_Report(kModule, "Audio_TickVoices"); }
