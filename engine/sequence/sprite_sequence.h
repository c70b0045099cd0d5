// A sprite's sequence record: the playback settings the animation advance
// reads and the keys of the frames track (key k shows frame k). The sprite
// that was read with a sequence points at it and does not own it. Reading
// the record is not built yet: SpriteSequence_Load reports that once and
// gives no sequence, so every sprite animates by its own frame count. Main
// thread only.
#pragma once

#include <cstdint>

class ChunkReader;

// One key of a sprite sequence's frames track: the sequence time at which
// the frame starts and how long it lasts.
struct SpriteFrameKey {
    float start;
    float length;
};

// When framesTrack is set the sequence has a frames track whose keys are the
// sprite's frameKeys.
struct CSpriteSequence {
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t playbackMode = 0; // 0 one-shot, 1 loop, 2 ping-pong
    float length = 0.0f;
    bool framesTrack = false;
};

// The sequence embedded in a SPRT record; the reader starts at the sequence
// record (the record's sequence offset + 4). Null when none was read.
CSpriteSequence* SpriteSequence_Load(ChunkReader& record);
