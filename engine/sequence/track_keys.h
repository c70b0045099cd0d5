// The keys of sequence keyframes (object kind 16): one class per track kind
// plus the broadcast-message and moment keys of a sequence's own event
// lists. A keyframe's channel map holds one key per channel. Real and colour
// keys may carry an embedded curve of their own (never in the curve table)
// or name a curve of the table by index. A key owns its texts and its
// embedded curve (deleted with it while the collector is off, freed by the
// collector otherwise). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sequence/sequence_object.h"

class CAnimCurve;

// Which key class a keyframe or store holds.
enum class SequenceKeyKind : uint8_t {
    Audio,
    Bool,
    Colour,
    Graphic,
    Instance,
    MessageEvent,
    MomentEvent,
    Real,
    Sequence,
    SpriteFrames,
    String,
};

class CTrackKeyBase : public CSequenceBaseClass {
public:
    // Gives the object its script class (each key class its own).
    virtual void InitScriptStruct();

    const SequenceKeyKind keyKind;
    int32_t channel = -1;

protected:
    explicit CTrackKeyBase(SequenceKeyKind kind);
};

class CAudioTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Audio;
    CAudioTrackKey();
    void InitScriptStruct() override;
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0; // 0 loop, otherwise play once
};

class CBoolTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Bool;
    CBoolTrackKey();
    void InitScriptStruct() override;
    int32_t value = 0;
};

// Shared by real and colour keys: the curve that shapes the key, either
// embedded (owned) or named by its index in the curve table.
class CCurvedTrackKey : public CTrackKeyBase {
public:
    ~CCurvedTrackKey() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // The embedded curve, else the table's curve at curveIndex; null when
    // the key names no curve or a missing one.
    CAnimCurve* ResolveCurve() const;
    bool HasCurve() const { return curveIndex != -1 || hasEmbeddedCurve; }
    // Stores an embedded curve (with the write barrier).
    void SetEmbeddedCurve(CAnimCurve* embedded);

    bool hasEmbeddedCurve = false;
    int32_t curveIndex = -1;
    CAnimCurve* curve = nullptr; // the embedded curve, owned

protected:
    explicit CCurvedTrackKey(SequenceKeyKind kind) : CTrackKeyBase(kind) {}
};

class CColorTrackKey : public CCurvedTrackKey {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Colour;
    CColorTrackKey();
    void InitScriptStruct() override;
    uint32_t colour = 0xFFFFFFFFu; // red bits 0-7, green 8-15, blue 16-23, alpha 24-31
};

class CRealTrackKey : public CCurvedTrackKey {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Real;
    CRealTrackKey();
    void InitScriptStruct() override;
    float value = 0.0f;
};

class CGraphicTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Graphic;
    CGraphicTrackKey();
    void InitScriptStruct() override;
    int32_t spriteIndex = -1;
};

class CInstanceTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Instance;
    CInstanceTrackKey();
    void InitScriptStruct() override;
    int32_t objectIndex = -1;
};

class CSequenceTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::Sequence;
    CSequenceTrackKey();
    void InitScriptStruct() override;
    int32_t sequence = -1; // sequence index
};

class CSpriteFramesTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::SpriteFrames;
    CSpriteFramesTrackKey();
    void InitScriptStruct() override;
    int32_t imageIndex = 0;
};

class CStringTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::String;
    CStringTrackKey();
    void InitScriptStruct() override;
    SequenceText value;
};

// A broadcast-message key: its message texts in order.
class CMessageEventKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::MessageEvent;
    CMessageEventKey();
    void InitScriptStruct() override;
    int32_t EventCount() const { return int32_t(events.size()); }
    std::vector<SequenceText> events;
};

// A moment key: the name of its script function until the sequences are
// prepared; its "event" property starts as the real -1 and becomes the
// function as a method value.
class CMomentEventKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyKind kKeyKind = SequenceKeyKind::MomentEvent;
    CMomentEventKey();
    void InitScriptStruct() override;
    SequenceText eventName;
};

// A new key of the kind (the loaders' and the stores' factory).
CTrackKeyBase* TrackKey_New(SequenceKeyKind kind);
