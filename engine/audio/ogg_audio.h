// The streamed-audio manager: stream channels over library sources, served
// by stream threads. Not built yet: nothing streams and each routine
// reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

class COggAudio {
public:
    // Sets up the stream channels for that many threads and sources.
    void Init(int32_t threads, int32_t sources);
    // The audio tick's stream pass: resets the stream voices whose channel
    // stopped and frees destroyed streams.
    void Update();
    // Ends the stream threads and channels.
    void Shutdown();
};

extern COggAudio g_OggAudio;
