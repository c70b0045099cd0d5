#include "engine/sequence/keyframe_store.h"

#include <algorithm>

#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"

#include "engine/sequence/sequence_properties.h"

namespace {

// The extent of a stretching last keyframe: 2^31 frames.
constexpr double kOpenEnd = 2147483648.0;

SequenceScriptClass g_KeyframeClass{"SequenceKeyframe", "SequenceKeyframePrototype", kKeyframeAccessors,
                                    kKeyframeAccessorsCount, nullptr};

// Raises *stamp to child's stamp when child changed since *stamp.
void TakeNewer(CSequenceBaseClass* child, int64_t* stamp)
{
    if (child && child->HasChangedSince(*stamp)) *stamp = std::max(*stamp, child->changeStamp);
}

} // namespace

// ---- Keyframe ------------------------------------------------------------------

Keyframe::Keyframe(SequenceKeyKind kind)
    : CSequenceBaseClass(OBJECT_KIND_KEYFRAME), keyKind(kind), channels(Keyframe_NewChannelMap())
{
    SequenceObject_SetupClass(this, &g_KeyframeClass);
}

Keyframe::~Keyframe()
{
    if (channels && !Sequence_CollectorInUse()) {
        int index = 0;
        while (ChannelMap::Entry* entry = channels->NextEntry(index, nullptr)) delete entry->value;
    }
}

bool Keyframe::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    int index = 0;
    while (ChannelMap::Entry* entry = channels->NextEntry(index, nullptr)) GC_Remember(entry->value, false);
    return true;
}

// Keys of real and colour keyframes also answer for the curve that shapes
// them, so that a curve edit reaches the samples built from it.
void Keyframe::UpdateChangeStamp()
{
    int index = 0;
    while (ChannelMap::Entry* entry = channels->NextEntry(index, nullptr)) {
        CTrackKeyBase* key = entry->value;
        TakeNewer(key, &changeStamp);
        if (keyKind == SequenceKeyKind::Real || keyKind == SequenceKeyKind::Colour) {
            TakeNewer(static_cast<CCurvedTrackKey*>(key)->ResolveCurve(), &changeStamp);
        }
    }
}

CTrackKeyBase* Keyframe::GetFirstChannel() const
{
    int index = 0;
    ChannelMap::Entry* entry = channels->NextEntry(index, nullptr);
    return entry ? entry->value : nullptr;
}

CTrackKeyBase* Keyframe::KeyAt(int32_t channel) const
{
    CTrackKeyBase* const* key = channels->Find(channel);
    return key ? *key : nullptr;
}

std::unique_ptr<Keyframe::ChannelMap> Keyframe_NewChannelMap()
{
    return std::make_unique<Keyframe::ChannelMap>(1);
}

void Keyframe_DropChannelMap(std::unique_ptr<Keyframe::ChannelMap> channels)
{
    if (!channels || Sequence_CollectorInUse()) return;
    int index = 0;
    while (Keyframe::ChannelMap::Entry* entry = channels->NextEntry(index, nullptr)) delete entry->value;
}

// ---- Store ---------------------------------------------------------------------

IKeyframeStore::IKeyframeStore(SequenceKeyKind kind) : CSequenceBaseClass(OBJECT_KIND_KEYFRAME_STORE), keyKind(kind)
{
    JS_InitGenericObject(this);
    className = "SequenceKeyframeStore";
}

IKeyframeStore::~IKeyframeStore()
{
    if (!Sequence_CollectorInUse()) {
        for (Keyframe* keyframe : keyframes) delete keyframe;
    }
    keyframes.clear();
}

bool IKeyframeStore::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    for (Keyframe* keyframe : keyframes) GC_Remember(keyframe, false);
    return true;
}

void IKeyframeStore::UpdateChangeStamp()
{
    for (Keyframe* keyframe : keyframes) TakeNewer(keyframe, &changeStamp);
}

int32_t IKeyframeStore::GetKeyframeCount() const
{
    return int32_t(keyframes.size());
}

bool IKeyframeStore::AddKeyframe(float frame, float length, bool stretch, bool disabled,
                                 std::unique_ptr<Keyframe::ChannelMap>& channels)
{
    for (const Keyframe* keyframe : keyframes) {
        if (keyframe->frame == frame) return false;
    }
    const auto at = std::upper_bound(keyframes.begin(), keyframes.end(), frame,
                                     [](float value, const Keyframe* keyframe) { return value < keyframe->frame; });
    auto* keyframe = new Keyframe(keyKind);
    keyframe->frame = frame;
    keyframe->length = length;
    keyframe->stretch = stretch;
    keyframe->disabled = disabled;
    keyframe->channels = std::move(channels);
    int index = 0;
    while (Keyframe::ChannelMap::Entry* entry = keyframe->channels->NextEntry(index, nullptr)) {
        GC_WriteBarrier(keyframe, entry->value);
        if (keyKind == SequenceKeyKind::Real) {
            const int32_t curveIndex = static_cast<CRealTrackKey*>(entry->value)->curveIndex;
            if (curveIndex != -1) GC_WriteBarrier(this, AnimCurve_Get(curveIndex));
        }
    }
    keyframes.insert(at, keyframe);
    GC_WriteBarrier(this, keyframe);
    keyframe->MarkChanged();
    MarkChanged();
    return true;
}

double IKeyframeStore::Extent(int32_t index) const
{
    const Keyframe* keyframe = keyframes[size_t(index)];
    if (!keyframe->stretch) return keyframe->length;
    if (index + 1 < int32_t(keyframes.size())) return double(keyframes[size_t(index) + 1]->frame) - keyframe->frame;
    return kOpenEnd;
}

bool IKeyframeStore::Covers(int32_t index, float position) const
{
    const double start = keyframes[size_t(index)]->frame;
    return position >= start && double(position) < start + Extent(index);
}

float IKeyframeStore::GetKeyLength(int32_t index, float sequenceLength) const
{
    if (index < 0 || index >= int32_t(keyframes.size())) return 0.0f;
    const Keyframe* keyframe = keyframes[size_t(index)];
    if (!keyframe->stretch) return keyframe->length;
    if (index + 1 < int32_t(keyframes.size())) return keyframes[size_t(index) + 1]->frame - keyframe->frame - 1.0f;
    return sequenceLength - keyframe->frame - 1.0f;
}

int32_t IKeyframeStore::FindKeyframeIndexAt(float position, float sequenceLength) const
{
    const int32_t n = int32_t(keyframes.size());
    if (n == 0) return -1;
    int32_t low = 0;
    int32_t high = n;
    int32_t probe = n / 2;
    if (n > 1) {
        for (;;) {
            if (Covers(probe, position)) return probe;
            if (position < keyframes[size_t(probe)]->frame) {
                high = probe;
            } else {
                low = probe;
            }
            const int32_t next = (low + high) / 2;
            probe = next;
            if (next == low) break;
        }
    }
    if (Covers(probe, position)) return probe;
    const bool atEnd = probe == n - 1 && position == sequenceLength &&
                       double(sequenceLength) == double(keyframes[size_t(probe)]->frame) + Extent(probe);
    return atEnd ? probe : -1;
}

void IKeyframeStore::FindKeyframeAt(float position, Keyframe** found, Keyframe** next) const
{
    const int32_t n = int32_t(keyframes.size());
    if (n == 0) return;
    int32_t low = 0;
    int32_t high = n;
    int32_t probe = n / 2;
    bool hit = false;
    if (n > 1) {
        for (;;) {
            if (Covers(probe, position)) {
                hit = true;
                break;
            }
            if (position < keyframes[size_t(probe)]->frame) {
                high = probe;
            } else {
                low = probe;
            }
            const int32_t nextProbe = (low + high) / 2;
            probe = nextProbe;
            if (nextProbe == low) break;
        }
    }
    if (!hit && !Covers(probe, position)) return;
    *found = keyframes[size_t(probe)];
    *next = probe + 1 < n ? keyframes[size_t(probe) + 1] : nullptr;
}

int32_t IKeyframeStore::LastAtOrBelow(float value, bool inclusive) const
{
    int32_t low = 0;
    int32_t high = int32_t(keyframes.size());
    while (high - low > 1) {
        const int32_t probe = (low + high) / 2;
        const float frame = keyframes[size_t(probe)]->frame;
        if (inclusive ? frame <= value : frame < value) {
            low = probe;
        } else {
            high = probe;
        }
    }
    return low;
}

bool IKeyframeStore::FindKeysBetween(float from, float to, int32_t* first, int32_t* last, float direction,
                                     bool inclusiveEnd, float endPosition) const
{
    const int32_t n = int32_t(keyframes.size());
    if (n == 0) return false;
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    const bool swapped = from > to;

    bool loInclusive = true;
    bool hiInclusive = true;
    const float firstFrame = keyframes[0]->frame;
    if (direction > 0.0f) {
        hiInclusive = inclusiveEnd && hi == endPosition;
        if (!hiInclusive && firstFrame >= hi) return false;
    } else {
        loInclusive = inclusiveEnd && lo == 0.0f;
    }
    if (firstFrame > hi) return false;

    const Keyframe* lastKeyframe = keyframes[size_t(n) - 1];
    if (!lastKeyframe->stretch) {
        const float end = lastKeyframe->frame + lastKeyframe->length;
        if (lo > end || (lo == end && !loInclusive)) return false;
    }

    int32_t firstIndex = LastAtOrBelow(lo, true);
    const Keyframe* at = keyframes[size_t(firstIndex)];
    const float atEnd = at->frame + at->length;
    if (lo > atEnd || (lo == atEnd && !loInclusive)) ++firstIndex;
    const int32_t lastIndex = LastAtOrBelow(hi, hiInclusive);
    if (lastIndex < firstIndex) return false;
    *first = swapped ? lastIndex : firstIndex;
    *last = swapped ? firstIndex : lastIndex;
    return true;
}

bool IKeyframeStore::FindKeysInRange(int32_t loopMode, float stepInverse, float sequenceLength, float from, float to,
                                     float direction, int32_t first[2], int32_t last[2], bool inclusiveEnd,
                                     bool wrapped)
{
    first[0] = first[1] = last[0] = last[1] = -1;
    bool found = false;
    const auto range = [&](int32_t pair, float a, float b, float d, bool flag, float end) {
        found |= FindKeysBetween(a, b, &first[pair], &last[pair], d, flag, end);
    };
    const float L = sequenceLength;
    const float d = direction;
    switch (loopMode) {
    case 0:
        range(0, from, to, d, inclusiveEnd, L);
        break;
    case 1:
        if (d > 0.0f) {
            if (!wrapped && from <= to) {
                range(0, from, to, d, inclusiveEnd, L);
            } else {
                if (!(inclusiveEnd && from == L)) range(0, from, L, d, inclusiveEnd, L);
                range(1, 0.0f, to, d, inclusiveEnd, L);
            }
        } else {
            if (!wrapped && to <= from) {
                range(0, from, to, d, inclusiveEnd, L);
            } else {
                if (!(inclusiveEnd && from == 0.0f)) range(0, from, 0.0f, d, inclusiveEnd, L);
                range(1, L, to, d, inclusiveEnd, L);
            }
        }
        break;
    case 2: {
        // 99 % of the frames a normal step advances.
        const float t = 0.99f * (stepInverse > 0.0f ? 1.0f / stepInverse : 0.0f);
        if (d > 0.0f) {
            if (!wrapped && from <= to && to - from >= t) {
                range(0, from, to, d, false, -1.0f);
            } else {
                if (!(inclusiveEnd && from <= 0.0f)) range(0, from, 0.0f, -d, false, -1.0f);
                range(1, 0.0f, to, d, inclusiveEnd, L);
            }
        } else {
            if (!wrapped && to <= from && from - to >= t) {
                range(0, from, to, d, false, -1.0f);
            } else {
                if (!(inclusiveEnd && from >= L)) range(0, from, L, -d, false, -1.0f);
                range(1, L, to, d, inclusiveEnd, L);
            }
        }
        break;
    }
    default:
        return false;
    }
    return found;
}
