// Test support for sequence objects: a scope that switches the collector's
// ownership regime off (owners then delete what they own), sequences held
// by shared pointers (rooted meanwhile) that delete their whole tree under
// that regime, a
// sprite sequence with one frames track, and keyframe maps of one key each.
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <memory>
#include <utility>

#include "engine/core/array.h"
#include "engine/object/builtin_class.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/sequence/sequence.h"
#include "tests/engine/core/object_cleanup.h"

namespace sequence_test {

// While it lives, owners delete their children (the collector is off).
class CollectorOffScope {
public:
    CollectorOffScope() : m_saved(GC_GetState().enabled) { GC_GetState().enabled = false; }
    ~CollectorOffScope() { GC_GetState().enabled = m_saved; }
    CollectorOffScope(const CollectorOffScope&) = delete;
    CollectorOffScope& operator=(const CollectorOffScope&) = delete;

private:
    bool m_saved;
};

// Deletes an object and everything it owns.
template <typename T>
void DeleteTree(T* object)
{
    CollectorOffScope off;
    delete object;
}

// Held as a registered root, so that a collection in a step never frees it
// (tests run without the root container); the last holder deletes the tree.
template <typename T>
std::shared_ptr<T> Owned(T* object)
{
    GC_RegisterRoot(object);
    return std::shared_ptr<T>(object, [](T* held) {
        GC_UnregisterRoot(held);
        DeleteTree(held);
    });
}

// The accessor of a property in a class's table; null when none.
inline const ObjectAccessorEntry* Accessor(const ObjectAccessorEntry* table, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i) {
        if (std::string(table[i].name) == name) return &table[i];
    }
    return nullptr;
}

// A plain (no index) or indexed write through the property's setter.
inline void PropertyWrite(const ObjectAccessorEntry* table, int32_t count, QXObjectBase* self, const char* name,
                          RValue value, int64_t at = ARRAY_INDEX_NONE)
{
    const ObjectAccessorEntry* entry = Accessor(table, count, name);
    ASSERT_NE(entry, nullptr) << name;
    ASSERT_NE(entry->setter, nullptr) << name;
    RValue index;
    index.v64 = at;
    index.kind = VALUE_REAL;
    RValue* args[2] = {&value, &index};
    RValue result;
    entry->setter(self, self, &result, 2, args);
}

// A plain or indexed read through the property's getter.
inline RValue PropertyRead(const ObjectAccessorEntry* table, int32_t count, QXObjectBase* self, const char* name,
                           int64_t at = ARRAY_INDEX_NONE)
{
    RValue result;
    const ObjectAccessorEntry* entry = Accessor(table, count, name);
    EXPECT_NE(entry, nullptr) << name;
    if (!entry) return result;
    RValue index;
    index.v64 = at;
    index.kind = VALUE_REAL;
    RValue* args[1] = {&index};
    entry->getter(self, self, &result, 1, args);
    return result;
}

// A new array value holding the objects.
inline RValue ObjectArray(std::initializer_list<QXObjectBase*> objects)
{
    RValue value;
    value.pArray = Array_New();
    value.kind = VALUE_ARRAY;
    value.flags = 0;
    Array_Grow(value.pArray, int64_t(objects.size()));
    int32_t i = 0;
    for (QXObjectBase* object : objects) *Array_GetElement(value.pArray, i++) = object_cleanup::Object(object);
    return value;
}

// A channel map holding key on its channel.
inline std::unique_ptr<Keyframe::ChannelMap> OneKey(CTrackKeyBase* key)
{
    std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
    map->Insert(key->channel, key);
    return map;
}

// A sequence whose only track is a sprite-frames track with keyframe k at
// keys[k] = {start, length} showing frame k.
inline std::shared_ptr<CSequence> MakeSpriteSequence(std::initializer_list<std::pair<float, float>> keys, float speed,
                                                     int32_t speedType, int32_t loopmode, float length)
{
    auto* sequence = new CSequence();
    sequence->playbackSpeed = speed;
    sequence->playbackSpeedType = speedType;
    sequence->loopmode = loopmode;
    sequence->length = length;
    auto* track = new CSequenceSpriteFramesTrack();
    int32_t frame = 0;
    for (const auto& [start, span] : keys) {
        auto* key = new CSpriteFramesTrackKey();
        key->channel = 0;
        key->imageIndex = frame++;
        std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
        track->keyframes->AddKeyframe(start, span, false, false, map);
    }
    sequence->AddTrackAtHead(track);
    return Owned(sequence);
}

} // namespace sequence_test

namespace sequence_test {

struct RealChannelValue {
    int32_t channel;
    float value;
    int32_t curveIndex = -1;
};

// Adds a keyframe of real keys (one per channel value) to store; false when
// the store refused it (its keys are then dropped).
inline bool AddRealKeyframe(IKeyframeStore* store, float frame, float length, bool stretch,
                            std::initializer_list<RealChannelValue> values)
{
    std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
    for (const RealChannelValue& v : values) {
        auto* key = new CRealTrackKey();
        key->channel = v.channel;
        key->value = v.value;
        key->curveIndex = v.curveIndex;
        map->Insert(v.channel, key);
    }
    if (store->AddKeyframe(frame, length, stretch, false, map)) return true;
    Keyframe_DropChannelMap(std::move(map));
    return false;
}

} // namespace sequence_test
