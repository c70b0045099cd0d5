// The accessor tables of the sequence objects' script classes (the
// properties scripts read and write on sequences, tracks, keyframes, keys,
// playing instances and evaluation nodes), defined in
// sequence_properties.cpp and named by each class's SequenceScriptClass.
// The counts are constant-initialised, so the classes may read them during
// their own start-up. Main thread only.
#pragma once

#include <cstdint>

#include "engine/object/builtin_class.h"

#define SEQUENCE_ACCESSOR_TABLE(name) \
    extern const ObjectAccessorEntry name[]; \
    extern const int32_t name##Count

SEQUENCE_ACCESSOR_TABLE(kSequenceAccessors);
SEQUENCE_ACCESSOR_TABLE(kSequenceInstanceAccessors);
SEQUENCE_ACCESSOR_TABLE(kEvalNodeAccessors);
SEQUENCE_ACCESSOR_TABLE(kTrackAccessors);
SEQUENCE_ACCESSOR_TABLE(kParameterTrackAccessors);
SEQUENCE_ACCESSOR_TABLE(kClipMaskTrackAccessors);
SEQUENCE_ACCESSOR_TABLE(kKeyframeAccessors);
SEQUENCE_ACCESSOR_TABLE(kKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kMessageKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kGraphicKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kAudioKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kBoolKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kStringKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kSequenceKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kSpriteFramesKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kInstanceKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kRealKeyAccessors);
SEQUENCE_ACCESSOR_TABLE(kColourKeyAccessors);

#undef SEQUENCE_ACCESSOR_TABLE
