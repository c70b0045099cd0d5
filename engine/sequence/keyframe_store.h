// Keyframes (kind 15) and keyframe stores (kind 14). A keyframe covers a
// span of frames and holds one key per channel; a store keeps its keyframes
// in strictly ascending frame order (no two share a frame) and answers which
// keyframe lies under a head position and which ones a head crossed between
// two positions, across the sequence's ends for loop and ping-pong playback.
// Every search relies on that order. A store owns its keyframes, a keyframe
// its channel map and keys (deleted with them while the collector is off).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/hash_map.h"
#include "engine/sequence/track_keys.h"

class Keyframe : public CSequenceBaseClass {
public:
    using ChannelMap = CHashMap<int32_t, CTrackKeyBase*>;

    explicit Keyframe(SequenceKeyKind kind);
    ~Keyframe() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void UpdateChangeStamp() override;

    // The first key of the channel map (map order), null when empty.
    CTrackKeyBase* GetFirstChannel() const;
    CTrackKeyBase* KeyAt(int32_t channel) const;
    template <typename T>
    T* FirstKey() const
    {
        return keyKind == T::kKeyKind ? static_cast<T*>(GetFirstChannel()) : nullptr;
    }
    template <typename T>
    T* Key(int32_t channel) const
    {
        return keyKind == T::kKeyKind ? static_cast<T*>(KeyAt(channel)) : nullptr;
    }

    const SequenceKeyKind keyKind;
    float frame = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    std::unique_ptr<ChannelMap> channels;
};

// A channel map of one key kind, for the loaders: owns its keys until a
// store takes the map (DeleteKeys on a refused map).
std::unique_ptr<Keyframe::ChannelMap> Keyframe_NewChannelMap();
// Deletes the keys of a map nobody took (collector off; with the collector
// in use they are left to it).
void Keyframe_DropChannelMap(std::unique_ptr<Keyframe::ChannelMap> channels);

class IKeyframeStore : public CSequenceBaseClass {
public:
    ~IKeyframeStore() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void UpdateChangeStamp() override;

    virtual int32_t GetKeyframeCount() const;
    // The keyframes crossed between from and to under a loop mode (0 once,
    // 1 loop, 2 ping-pong); first/last[0] hold the first range, [1] the
    // second when the crossing wraps; -1 where none. stepInverse is 1 over
    // the frames the head advances per step.
    virtual bool FindKeysInRange(int32_t loopMode, float stepInverse, float sequenceLength, float from, float to,
                                 float direction, int32_t first[2], int32_t last[2], bool inclusiveEnd,
                                 bool wrapped);

    // Inserts a keyframe at its place; false (and channels kept by the
    // caller) when a keyframe has exactly that frame. On success the store
    // takes the map. The map's keys must be of the store's key kind.
    bool AddKeyframe(float frame, float length, bool stretch, bool disabled,
                     std::unique_ptr<Keyframe::ChannelMap>& channels);
    // Frames keyframe index covers, as script properties read them.
    float GetKeyLength(int32_t index, float sequenceLength) const;
    // The keyframe covering position, -1 when none; a position at the very
    // end of the sequence counts for a last keyframe that ends there.
    int32_t FindKeyframeIndexAt(float position, float sequenceLength) const;
    // The covering keyframe and the one after it; both left as given when
    // none covers position.
    void FindKeyframeAt(float position, Keyframe** found, Keyframe** next) const;
    // The keyframes crossed from from to to in direction; the outputs are
    // walked from *first to *last one by one.
    bool FindKeysBetween(float from, float to, int32_t* first, int32_t* last, float direction, bool inclusiveEnd,
                         float endPosition) const;

    Keyframe* At(int32_t index) const { return keyframes[size_t(index)]; }

    const SequenceKeyKind keyKind;
    std::vector<Keyframe*> keyframes;

protected:
    explicit IKeyframeStore(SequenceKeyKind kind);

private:
    // Extent of keyframe i: its length, or up to the next keyframe when it
    // stretches (2^31 frames for the last).
    double Extent(int32_t index) const;
    bool Covers(int32_t index, float position) const;
    // The last keyframe whose frame is at or below (inclusive) or below
    // value, by the stores' binary search; 0 when none is.
    int32_t LastAtOrBelow(float value, bool inclusive) const;
};

// Calls visit(keyframe, key) for every key of every keyframe of store (null:
// none), keyframes in store order, keys in channel-map order.
template <typename Visit>
void KeyframeStore_ForEachKey(IKeyframeStore* store, Visit visit)
{
    for (int32_t k = 0; store && k < store->GetKeyframeCount(); ++k) {
        Keyframe* keyframe = store->At(k);
        int slot = 0;
        int32_t channel = 0;
        while (auto* entry = keyframe->channels->NextEntry(slot, &channel)) visit(keyframe, entry->value);
    }
}

// The store of one key class (the eleven key kinds share every algorithm).
template <typename T>
class CKeyFrameStore : public IKeyframeStore {
public:
    CKeyFrameStore() : IKeyframeStore(T::kKeyKind) {}
};
