// The sequence a sprite record carries: read by the sequence record reader
// into a sequence outside the sequence table, held by the sprite and the
// sprite's copies (the last one to let go un-roots it, or deletes it while
// the collector is off). Its frames track, the first top-level sprite-frames
// track, gives a sequence-driven sprite its frames: keyframe k of the
// track's (linked) store is frame k, starting at its frame for its length
// on the sequence's timeline. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class ChunkReader;
class CSequence;
class CSequenceBaseTrack;
class IKeyframeStore;

// The sequence record at the reader's cursor; a bad record faults the
// reader (the sequence is still given, to be dropped with the file).
std::shared_ptr<CSequence> SpriteSequence_Load(ChunkReader& record);
// The same ownership for a sequence made elsewhere (run-time sprites,
// tests): rooted now while the collector is in use.
std::shared_ptr<CSequence> SpriteSequence_Adopt(CSequence* sequence);

// The frames track, null when the sequence has none.
CSequenceBaseTrack* SpriteSequence_FramesTrack(const CSequence* sequence);
// The frames track's keys, null without a frames track.
IKeyframeStore* SpriteSequence_FrameKeys(const CSequence* sequence);
// The frame the frames track shows at head: the last keyframe starting at
// or before head, 0 before the first or without keys.
float SpriteSequence_FrameAt(const IKeyframeStore* keys, float head);
