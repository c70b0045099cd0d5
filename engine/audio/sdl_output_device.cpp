#include "engine/audio/sdl_output_device.h"

#include <cstring>

#include "engine/audio/al_context.h"
#include "engine/audio/mixer.h"
#include "engine/core/console.h"

ALCdevice_sdl::~ALCdevice_sdl()
{
    thread.stopRequested.store(true);
    m_output.Close();
}

void ALCdevice_sdl::OpenPlayback(const char*)
{
    if (!m_output.Open(Fill, this)) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    format = AL_FORMAT_STEREO_FLOAT32;
    frequency = m_output.Frequency();
    outputChannels = AudioOutput::kChannels;
}

void ALCdevice_sdl::StartPlayback()
{
    m_output.SetPaused(false);
}

void ALCdevice_sdl::StopPlayback()
{
    m_output.SetPaused(true);
}

void ALCdevice_sdl::StopThread()
{
    thread.stopRequested.store(true);
}

// Runs on SDL's audio thread: no exception may leave it, and SDL does not
// clear the stream, so every path writes all of it.
void ALCdevice_sdl::Fill(void* user, uint8_t* stream, int32_t bytes)
{
    auto* device = static_cast<ALCdevice_sdl*>(user);
    const int32_t frames = bytes / AudioOutput::kBytesPerFrame;
    const int32_t used = frames * AudioOutput::kBytesPerFrame;
    bool mixed = false;
    if (!device->thread.stopRequested.load()) {
        try {
            mixed = Mixer_MixBlock(device, stream, frames);
            if (mixed) Mixer_AdvanceSources(device, frames);
        } catch (...) {
            g_ErrorConsole.Output("Audio output: a block could not be mixed\n");
            mixed = false;
        }
    }
    if (!mixed) std::memset(stream, 0, size_t(bytes));
    else if (used < bytes) std::memset(stream + used, 0, size_t(bytes - used));
}
