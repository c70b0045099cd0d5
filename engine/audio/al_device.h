// The output devices the library mixes into. ALCdevice_struct holds the
// format, rate, block size, listener mask, speakers and panning table, with
// virtual operations that do nothing. ALCdevice_null mixes 1600-frame blocks
// on its own thread, timed by the engine clock, and discards them; the SDL
// device (sdl_output_device.h) plays them. AudioDevice_Open tries SDL and
// falls back to the null device. Devices are opened and closed on the main
// thread, never holding the context lock; their thread alone calls the mixer.
#pragma once

#include <cstdint>

#include "engine/audio/al_enums.h"
#include "engine/core/thread.h"

constexpr int32_t kSpeakerChannels = 9;
constexpr int32_t kPanningPositions = 512;

class ALCdevice_struct {
public:
    ALCdevice_struct() = default;
    virtual ~ALCdevice_struct() = default;
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // A failure sets the library error (AL_INVALID_VALUE).
    virtual void OpenPlayback(const char* name) {}
    virtual void StopPlayback() {}
    virtual void StartPlayback() {}
    virtual void StartThread() {}
    // Asks the mixing thread to stop; the destructor waits for it.
    virtual void StopThread() {}
    // The capture device's operations (nothing for output devices).
    virtual void OpenCapture(int32_t frequency, int32_t samples) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* out, int32_t count) {}
    virtual int32_t AvailableSamples() { return 0; }

    int32_t format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600; // frames per block of the null device
    uint32_t listenerMask = 1; // sources sharing no bit with it are not mixed
    int32_t outputChannels = 2;
    // Speaker_SetupPanning: the channel id of each output channel, and per
    // direction the gain of each channel id.
    int32_t speakerMap[kSpeakerChannels] = {};
    float panning[kPanningPositions][kSpeakerChannels] = {};
    Thread thread;
    void* mixBuffer = nullptr; // the null device's block
};

class ALCdevice_null : public ALCdevice_struct {
public:
    ~ALCdevice_null() override;
    void StartThread() override;
    void StopThread() override;
};

// The output device, opened, panned and running: the SDL device, or after
// any error on its way "Could not initialize audio output device.  Falling
// back to use dummy output.\n" and the null device.
ALCdevice_struct* AudioDevice_Open();
// Stops the thread and playback, then destroys the device; true.
bool alcCloseDevice(ALCdevice_struct* device);

#ifdef ENGINE_TESTING_HOOKS
// Test builds: AudioDevice_Open tries the device this factory makes in
// place of the SDL device (null: the SDL device again).
using AudioDeviceFactory = ALCdevice_struct* (*)();
void AudioDevice_TestSetFactory(AudioDeviceFactory factory);
#endif
