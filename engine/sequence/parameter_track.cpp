#include "engine/sequence/parameter_track.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/sequence/anim_curve.h"

#include "engine/sequence/sequence_properties.h"

namespace {

SequenceScriptClass g_RealTrackClass{"SequenceRealTrack", "SequenceRealTrackPrototype", kParameterTrackAccessors,
                                     kParameterTrackAccessorsCount, nullptr};
SequenceScriptClass g_ColourTrackClass{"SequenceColourTrack", "SequenceColourPrototype", kParameterTrackAccessors,
                                       kParameterTrackAccessorsCount, nullptr};

// The linked store when it holds keys of the wanted kind (a link may name a
// track of another type, whose keys a parameter track cannot read).
IKeyframeStore* LinkedStore(CSequenceBaseTrack* track, SequenceKeyKind kind)
{
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    return store && store->keyKind == kind ? store : nullptr;
}

IKeyframeStore* OwnLinkedStore(CSequenceParameterTrack* track)
{
    return LinkedStore(track, track->type == TRACK_TYPE_COLOUR ? SequenceKeyKind::Colour : SequenceKeyKind::Real);
}

} // namespace

uint32_t ColourComponent_ToByte(float component)
{
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(scaled);
}

// ---- Samples ----------------------------------------------------------------------

bool CSequenceParameterTrack::HaveKeysChangedSince(int64_t stamp)
{
    IKeyframeStore* store = OwnLinkedStore(this);
    return store && store->HasChangedSince(stamp);
}

int64_t CSequenceParameterTrack::GetKeysChangeStamp()
{
    IKeyframeStore* store = OwnLinkedStore(this);
    return store ? store->changeStamp : changeStamp;
}

bool CSequenceParameterTrack::EvaluateChannel(int32_t channel, float head, float sequenceLength, float* out)
{
    if (channel < 0) return false;
    if (size_t(channel) >= samples.size()) {
        samples.resize(size_t(channel) + 1);
        built.resize(size_t(channel) + 1, false);
    }
    if (!built[size_t(channel)] || HaveKeysChangedSince(changeStamp)) {
        for (size_t c = 0; c < samples.size(); ++c) {
            if (!built[c] && c != size_t(channel)) continue;
            RebuildChannel(int32_t(c), sequenceLength);
            built[c] = true;
        }
        changeStamp = std::max(changeStamp, GetKeysChangeStamp());
    }

    const std::vector<SequenceSample>& table = samples[size_t(channel)];
    if (table.empty()) return false;
    if (head < table.front().frame) {
        *out = table.front().value;
        return true;
    }
    if (head > table.back().frame) {
        *out = table.back().value;
        return true;
    }
    // The last sample at or below head.
    size_t low = 0;
    size_t high = table.size();
    while (high - low > 1) {
        const size_t probe = (low + high) / 2;
        if (table[probe].frame <= head) {
            low = probe;
        } else {
            high = probe;
        }
    }
    const SequenceSample& s0 = table[low];
    if (interpolation == 0 || low + 1 >= table.size()) {
        *out = s0.value;
        return true;
    }
    const SequenceSample& s1 = table[low + 1];
    const float span = s1.frame - s0.frame;
    const float weight = span != 0.0f ? (head - s0.frame) / span : 0.0f;
    *out = s0.value + (s1.value - s0.value) * weight;
    return true;
}

void CSequenceParameterTrack::AddKeyframeSamples(std::vector<SequenceSample>* out, const IKeyframeStore& store,
                                                 int32_t k, int32_t channel, float sequenceLength,
                                                 const CCurvedTrackKey* key, float value, float scale,
                                                 float holdOffset)
{
    const Keyframe& keyframe = *store.At(k);
    const bool isLast = k + 1 >= store.GetKeyframeCount();
    const float nextFrame = isLast ? 0.0f : store.At(k + 1)->frame;
    const float L = sequenceLength;

    if (key->HasCurve()) {
        CAnimCurve* curve = key->ResolveCurve();
        if (!curve) {
            g_OutputConsole.Output("Could not find anim curve.\n");
            return;
        }
        double span = std::trunc(double(keyframe.length));
        if (keyframe.stretch) {
            if (!isLast) {
                const double gap = double(nextFrame) - keyframe.frame;
                if (gap > 0.0) span = std::trunc(gap);
            } else {
                if (L + 1.0f <= 0.0f) return;
                span = std::trunc(double(L) + 1.0 - keyframe.frame);
            }
        }
        if (curve->channels.empty()) return;
        CAnimCurveChannel* curveChannel = curve->channels[std::min(size_t(channel), curve->channels.size() - 1)];
        if (!curveChannel) return;
        for (const CurveSample& sample : curveChannel->Samples()) {
            out->push_back({float(keyframe.frame + sample.x * span), sample.y * scale});
        }
        return;
    }

    out->push_back({keyframe.frame, value});
    if (!keyframe.stretch) {
        if (keyframe.length > 1.0f) out->push_back({keyframe.frame + keyframe.length - holdOffset, value});
    } else if (!isLast) {
        if (nextFrame > keyframe.frame + 1.0f) out->push_back({nextFrame - holdOffset, value});
    } else if (L + 1.0f - keyframe.frame > 1.0f) {
        out->push_back({L + 1.0f, value});
    }
}

// ---- Real tracks -------------------------------------------------------------------

CSequenceRealTrack::CSequenceRealTrack()
{
    CSequenceRealTrack::InitScriptStruct();
}

void CSequenceRealTrack::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_RealTrackClass);
}

bool CSequenceRealTrack::GetValue(int32_t channel, float head, float sequenceLength, ParameterValue* out)
{
    if (!IsEnabled()) return false;
    const IKeyframeStore* store = OwnLinkedStore(this);
    if (!store || store->GetKeyframeCount() == 0) return false;
    float value = 0.0f;
    if (!EvaluateChannel(channel, head, sequenceLength, &value)) return false;
    out->real = value;
    return true;
}

// A keyframe without a key on the channel lends its first key only when
// that key carries a curve.
void CSequenceRealTrack::RebuildChannel(int32_t channel, float sequenceLength)
{
    std::vector<SequenceSample>& out = samples[size_t(channel)];
    out.clear();
    const IKeyframeStore* store = OwnLinkedStore(this);
    if (!store) return;
    for (int32_t k = 0; k < store->GetKeyframeCount(); ++k) {
        const Keyframe& keyframe = *store->At(k);
        const CRealTrackKey* key = keyframe.Key<CRealTrackKey>(channel);
        if (!key) {
            key = keyframe.FirstKey<CRealTrackKey>();
            if (key && !key->HasCurve()) key = nullptr;
        }
        if (!key) continue;
        AddKeyframeSamples(&out, *store, k, channel, sequenceLength, key, key->value, 1.0f, 0.0f);
    }
}

// ---- Colour tracks -----------------------------------------------------------------

CSequenceColorTrack::CSequenceColorTrack()
{
    CSequenceColorTrack::InitScriptStruct();
}

void CSequenceColorTrack::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_ColourTrackClass);
}

bool CSequenceColorTrack::GetValue(int32_t, float head, float sequenceLength, ParameterValue* out)
{
    if (!IsEnabled()) return false;
    const IKeyframeStore* store = OwnLinkedStore(this);
    if (!store || store->GetKeyframeCount() == 0) return false;
    uint32_t bytes[4] = {}; // alpha, red, green, blue
    for (int32_t c = 0; c < 4; ++c) {
        float component = 0.0f;
        if (!EvaluateChannel(c, head, sequenceLength, &component)) return false;
        bytes[c] = ColourComponent_ToByte(component);
    }
    out->packed = bytes[0] << 24 | bytes[3] << 16 | bytes[2] << 8 | bytes[1];
    out->real = float(out->packed);
    return true;
}

// A colour key carries all four components: a keyframe without a key on
// the channel always lends its first key.
void CSequenceColorTrack::RebuildChannel(int32_t channel, float sequenceLength)
{
    std::vector<SequenceSample>& out = samples[size_t(channel)];
    out.clear();
    const IKeyframeStore* store = OwnLinkedStore(this);
    if (!store) return;
    for (int32_t k = 0; k < store->GetKeyframeCount(); ++k) {
        const Keyframe& keyframe = *store->At(k);
        const CColorTrackKey* key = keyframe.Key<CColorTrackKey>(channel);
        if (!key) key = keyframe.FirstKey<CColorTrackKey>();
        if (!key) continue;
        AddKeyframeSamples(&out, *store, k, channel, sequenceLength, key, ColourComponent(key->colour, channel),
                           1.0f / 255.0f, 1.0f);
    }
}
