#include "platform/audio/audio_output.h"

#include <SDL.h>

#include <cstdio>

AudioOutput::~AudioOutput()
{
    Close();
}

bool AudioOutput::Open(AudioOutputFill fill, void* user)
{
    Close();
    m_error[0] = '\0';
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::snprintf(m_error, sizeof m_error, "%s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRequestedFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kCallbackFrames;
    want.callback = fill;
    want.userdata = user;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        std::snprintf(m_error, sizeof m_error, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = device;
    m_frequency = have.freq;
    return true;
}

void AudioOutput::SetPaused(bool paused)
{
    if (m_device != 0) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void AudioOutput::Close()
{
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_frequency = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
