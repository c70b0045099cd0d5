// Sequence evaluation: a group track driven by eight parameter tracks
// (position, scale, rotation, colour, gain, pitch, image speed and a
// curve-keyed image index), evaluated at a moving head (every parameter
// read again) and at a still head (the node kept); and a curve channel's
// evaluation beside a plain two-point interpolation.
#include <benchmark/benchmark.h>

#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/track_evaluation.h"

namespace {

constexpr float kLength = 100.0f;

CAnimCurveChannel* NewChannel(int32_t type, int32_t points)
{
    auto* channel = new CAnimCurveChannel();
    channel->type = type;
    for (int32_t i = 0; i < points; ++i) {
        auto* point = new CCurvePoint();
        point->posx = float(i) / float(points - 1);
        point->value = float((i * 7) % 5);
        channel->points.push_back(point);
    }
    return channel;
}

void AddKeys(CSequenceBaseTrack* parent, int32_t subType, int32_t channels, int32_t curveIndex = -1)
{
    auto* track = new CSequenceRealTrack();
    track->subType = subType;
    for (int32_t k = 0; k < 5; ++k) {
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        for (int32_t c = 0; c < channels; ++c) {
            auto* key = new CRealTrackKey();
            key->channel = c;
            key->value = float(k * (c + 1));
            key->curveIndex = curveIndex;
            map->Insert(c, key);
        }
        track->keyframes->AddKeyframe(float(k) * 20.0f, 10.0f, false, false, map);
    }
    parent->AddSubTrackAtHead(track);
}

void AddColour(CSequenceBaseTrack* parent)
{
    auto* track = new CSequenceColorTrack();
    track->subType = 10; // blend_multiply
    for (int32_t k = 0; k < 5; ++k) {
        auto* key = new CColorTrackKey();
        key->channel = 0;
        key->colour = 0xFF000000u | uint32_t(k * 0x203040);
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        map->Insert(0, key);
        track->keyframes->AddKeyframe(float(k) * 20.0f, 10.0f, false, false, map);
    }
    parent->AddSubTrackAtHead(track);
}

CSequence* EightTrackSequence()
{
    CAnimCurve* curve = AnimCurve_Create();
    curve->channels.push_back(NewChannel(CAnimCurveChannel::kBezier, 4));
    auto* sequence = new CSequence();
    sequence->length = kLength;
    auto* group = new CSequenceGroupTrack();
    AddKeys(group, 14, 2); // position
    AddKeys(group, 15, 2); // scale
    AddKeys(group, 8, 1);  // rotation
    AddColour(group);
    AddKeys(group, 5, 1);  // gain
    AddKeys(group, 6, 1);  // pitch
    AddKeys(group, 17, 1); // image speed
    AddKeys(group, 18, 1, curve->index); // image index, shaped by the curve
    sequence->AddTrackAtHead(group);
    return sequence;
}

void Evaluate(benchmark::State& state, float step)
{
    CSequence* sequence = EightTrackSequence();
    auto* instance = new CSequenceInstance();
    float head = 0.0f;
    for (auto _ : state) {
        Matrix matrix;
        Matrix_SetIdentity(matrix);
        Sequence_EvaluateTracks(nullptr, nullptr, sequence, instance, &instance->activeTracks, instance, &matrix,
                                nullptr, sequence->tracks, head, head, 1.0f, false);
        benchmark::DoNotOptimize(instance->activeTracks->posx);
        head += step;
        if (head >= kLength) head -= kLength;
    }
}

void BM_SequenceEvaluateMovingHead(benchmark::State& state)
{
    Evaluate(state, 0.37f);
}
BENCHMARK(BM_SequenceEvaluateMovingHead);

void BM_SequenceEvaluateStillHead(benchmark::State& state)
{
    Evaluate(state, 0.0f);
}
BENCHMARK(BM_SequenceEvaluateStillHead);

void BM_CurveChannelEvaluate(benchmark::State& state)
{
    CAnimCurveChannel* channel = NewChannel(int32_t(state.range(0)), 4);
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(channel->Evaluate(x));
        x += 0.013f;
        if (x > 1.0f) x -= 1.0f;
    }
    state.counters["samples"] = double(channel->Samples().size());
}
BENCHMARK(BM_CurveChannelEvaluate)->Arg(CAnimCurveChannel::kLinear)->Arg(CAnimCurveChannel::kBezier);

void BM_TwoPointLerp(benchmark::State& state)
{
    const float y0 = 0.0f;
    const float y1 = 10.0f;
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(y0 + (y1 - y0) * x);
        x += 0.013f;
        if (x > 1.0f) x -= 1.0f;
    }
}
BENCHMARK(BM_TwoPointLerp);

} // namespace
