// The real output device: the system's default sound output through the
// platform's SDL2 layer, in 32-bit float stereo at the rate SDL grants
// (48000 asked). SDL owns the mixing thread: its fill callback mixes a
// block and advances the sources, or writes silence while no context is
// current or the device is stopping. The callback holds SDL's device lock
// while it waits for the context lock, so pausing and closing happen only
// outside the context lock (alcCloseDevice). Opened and closed on the main
// thread.
#pragma once

#include "engine/audio/al_device.h"
#include "platform/audio/audio_output.h"

class ALCdevice_sdl : public ALCdevice_struct {
public:
    // Closes the SDL device (waiting for a running callback).
    ~ALCdevice_sdl() override;
    // Opens the default output; a failure sets AL_INVALID_VALUE.
    void OpenPlayback(const char* name) override;
    void StartPlayback() override;
    void StopPlayback() override;
    // SDL's thread runs from StartPlayback; stopping it makes it silent.
    void StopThread() override;

private:
    static void Fill(void* user, uint8_t* stream, int32_t bytes);

    AudioOutput m_output;
};
