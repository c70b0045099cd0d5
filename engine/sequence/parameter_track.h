// Parameter tracks: real and colour tracks whose keys drive a built-in
// parameter of their parent's evaluation node. Each channel keeps a table
// of {frame, value} samples built from the keys (and from the curves that
// shape them), rebuilt only when the keyframe store reports a change; a read
// is a binary search and one interpolation (or a step when interpolation is
// off). Colour tracks read alpha, red, green and blue as channels 0..3 in
// 0..1 and answer a packed colour. The track owns its tables and store.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sequence/sequence_track.h"

struct SequenceSample {
    float frame;
    float value;
};

// What a parameter read gives: a real value, or for colour tracks the
// packed colour (real is then the packed word as a number).
struct ParameterValue {
    float real = 0.0f;
    uint32_t packed = 0;
};

class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    // False when the track is disabled or has no keys (out unchanged).
    virtual bool GetValue(int32_t channel, float head, float sequenceLength, ParameterValue* out) = 0;
    // Rebuilds the channel's samples from the keys of the linked store.
    virtual void RebuildChannel(int32_t channel, float sequenceLength) = 0;
    virtual bool HaveKeysChangedSince(int64_t stamp);
    virtual int64_t GetKeysChangeStamp();

    // The channel's value at head from its samples, rebuilt first when it
    // was never built or the keys changed since the track's stamp.
    bool EvaluateChannel(int32_t channel, float head, float sequenceLength, float* out);

    int32_t ChannelCount() const { return int32_t(samples.size()); }

    int32_t interpolation = 1; // 0 step, otherwise linear
    // Per channel; a channel not built yet is marked in built.
    std::vector<std::vector<SequenceSample>> samples;
    std::vector<bool> built;

protected:
    explicit CSequenceParameterTrack(int32_t trackType) : CSequenceBaseTrack(trackType) {}
    // Appends the samples of one keyframe of the linked store: the key's
    // curve stretched over the keyframe's span, or the key's value with its
    // hold points (one frame earlier for colours, holdOffset 1).
    void AddKeyframeSamples(std::vector<SequenceSample>* out, const IKeyframeStore& store, int32_t k,
                            int32_t channel, float sequenceLength, const CCurvedTrackKey* key, float value,
                            float scale, float holdOffset);
};

class CSequenceRealTrack : public CKeyedTrack<CRealTrackKey, TRACK_TYPE_REAL, CSequenceParameterTrack> {
public:
    CSequenceRealTrack();
    void InitScriptStruct() override;
    bool GetValue(int32_t channel, float head, float sequenceLength, ParameterValue* out) override;
    void RebuildChannel(int32_t channel, float sequenceLength) override;
};

class CSequenceColorTrack : public CKeyedTrack<CColorTrackKey, TRACK_TYPE_COLOUR, CSequenceParameterTrack> {
public:
    CSequenceColorTrack();
    void InitScriptStruct() override;
    bool GetValue(int32_t channel, float head, float sequenceLength, ParameterValue* out) override;
    void RebuildChannel(int32_t channel, float sequenceLength) override;
};

// A 0..1 colour component to its byte: scaled by 255, clamped to 0..255
// (NaN gives 0) and truncated.
uint32_t ColourComponent_ToByte(float component);
