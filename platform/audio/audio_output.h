// The system's default sound output over SDL2: one playback device in 32-bit
// float stereo at 48000 Hz with 512-frame callbacks; only the frequency may
// differ from that request (Frequency answers the one obtained). SDL owns the
// thread that calls the fill callback, holding the device's own lock while it
// runs; SetPaused and Close take that lock, so a caller must not hold any
// lock the callback waits for. The callback must not throw. Opened, paused
// and closed from one thread (the main thread); the callback runs on SDL's.
#pragma once

#include <cstdint>

// Fills bytes bytes of interleaved float frames at stream.
using AudioOutputFill = void (*)(void* user, uint8_t* stream, int32_t bytes);

class AudioOutput {
public:
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kBytesPerFrame = kChannels * int32_t(sizeof(float));
    static constexpr int32_t kRequestedFrequency = 48000;
    static constexpr int32_t kCallbackFrames = 512;

    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts SDL's audio subsystem and opens the default device, paused.
    // False when either fails (Error tells why); nothing stays open then.
    bool Open(AudioOutputFill fill, void* user);
    // Pauses (silence, no callbacks) or resumes the device; waits for a
    // running callback to end. Does nothing while closed.
    void SetPaused(bool paused);
    // Waits for a running callback to end, closes the device and releases
    // the subsystem. Does nothing while closed.
    void Close();

    bool IsOpen() const { return m_device != 0; }
    int32_t Frequency() const { return m_frequency; }
    // SDL's reason for the last failed Open ("" when none).
    const char* Error() const { return m_error; }

private:
    uint32_t m_device = 0; // SDL_AudioDeviceID; 0 while closed
    int32_t m_frequency = 0;
    char m_error[256] = {};
};
