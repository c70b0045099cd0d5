// The streamed-audio manager: stream channels over library sources, served
// by stream threads. Only the sound-information query is built; the rest is
// not built yet: nothing streams, and each such routine reports once that it
// is not built and answers as a channel that took nothing. Main thread only.
#pragma once

#include <cstdint>

class CSoundAsset;
struct SOggChannel;

class COggAudio {
public:
    // Sets up the stream channels for that many threads and sources.
    void Init(int32_t threads, int32_t sources);
    // The audio tick's stream pass: resets the stream voices whose channel
    // stopped and frees destroyed streams.
    void Update();
    // Ends the stream threads and channels.
    void Shutdown();

    // Starts sound on the channel of source slot (or adds it to a sync
    // group); the channel index, -1 when refused.
    int32_t PlayVoice(int32_t sourceSlot, CSoundAsset* sound, bool loop, float seekSeconds, uint32_t mask,
                      int32_t syncGroup);
    void PauseVoice(int32_t sourceSlot);
    void ResumeVoice(int32_t sourceSlot);
    void SetVoicePosition(int32_t sourceSlot, float seconds);
    void StopVoice(int32_t sourceSlot);
    // The channel serving source slot (sync group -1), or null.
    SOggChannel* FindChannel(int32_t sourceSlot, int32_t syncGroup);

    // Length, rate, channels and total samples of a compressed sound; a
    // streamed one first gets its stream path when its file exists.
    void GetSoundInfo(CSoundAsset* sound);
};

extern COggAudio g_OggAudio;
