#include "engine/sequence/sprite_sequence.h"

#include "engine/object/gc_object_container.h"
#include "engine/sequence/sequence.h"

namespace {

void Release(CSequence* sequence)
{
    if (Sequence_CollectorInUse()) {
        GC_RemoveRoot(sequence);
    } else {
        delete sequence;
    }
}

} // namespace

std::shared_ptr<CSequence> SpriteSequence_Adopt(CSequence* sequence)
{
    if (!sequence) return nullptr;
    if (Sequence_CollectorInUse()) GC_AddRoot(sequence);
    return std::shared_ptr<CSequence>(sequence, Release);
}

std::shared_ptr<CSequence> SpriteSequence_Load(ChunkReader& record)
{
    std::shared_ptr<CSequence> sequence = SpriteSequence_Adopt(new CSequence());
    sequence->LoadFromChunk(record);
    return sequence;
}

CSequenceBaseTrack* SpriteSequence_FramesTrack(const CSequence* sequence)
{
    if (!sequence) return nullptr;
    for (CSequenceBaseTrack* track = sequence->tracks; track; track = track->next) {
        if (track->type == TRACK_TYPE_SPRITE_FRAMES) return track;
    }
    return nullptr;
}

IKeyframeStore* SpriteSequence_FrameKeys(const CSequence* sequence)
{
    CSequenceBaseTrack* track = SpriteSequence_FramesTrack(sequence);
    IKeyframeStore* store = track ? track->GetLinkedKeyframeStore() : nullptr;
    return store && store->keyKind == SequenceKeyKind::SpriteFrames ? store : nullptr;
}

float SpriteSequence_FrameAt(const IKeyframeStore* keys, float head)
{
    int32_t shown = 0;
    const int32_t count = keys ? keys->GetKeyframeCount() : 0;
    for (int32_t k = 0; k < count; ++k) {
        if (keys->At(k)->frame > head) break;
        shown = k;
    }
    return float(shown);
}
