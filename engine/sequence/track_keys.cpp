#include "engine/sequence/track_keys.h"

#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"

#include "engine/sequence/sequence_properties.h"

namespace {

// The property attributes of a plain struct member.
constexpr int32_t kMemberAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

#define KEY_CLASS(variable, name, table) SequenceScriptClass variable{name, name "Prototype", table, table##Count, nullptr}
KEY_CLASS(g_KeyClass, "SequenceKeyframeData", kKeyAccessors);
KEY_CLASS(g_AudioKeyClass, "SequenceAudioKeyframeData", kAudioKeyAccessors);
KEY_CLASS(g_BoolKeyClass, "SequenceBoolKeyframeData", kBoolKeyAccessors);
KEY_CLASS(g_ColourKeyClass, "SequenceColourKeyframeData", kColourKeyAccessors);
KEY_CLASS(g_GraphicKeyClass, "SequenceGraphicKeyframeData", kGraphicKeyAccessors);
KEY_CLASS(g_InstanceKeyClass, "SequenceInstanceKeyframeData", kInstanceKeyAccessors);
KEY_CLASS(g_MessageKeyClass, "SequenceMessageEventKeyframeData", kMessageKeyAccessors);
KEY_CLASS(g_RealKeyClass, "SequenceRealKeyframeData", kRealKeyAccessors);
KEY_CLASS(g_SequenceKeyClass, "SequenceSequenceKeyframeData", kSequenceKeyAccessors);
KEY_CLASS(g_SpriteFramesKeyClass, "SequenceSpriteFramesKeyframeData", kSpriteFramesKeyAccessors);
KEY_CLASS(g_StringKeyClass, "SequenceStringKeyframeData", kStringKeyAccessors);
#undef KEY_CLASS

} // namespace

CTrackKeyBase::CTrackKeyBase(SequenceKeyKind kind) : CSequenceBaseClass(OBJECT_KIND_TRACK_KEY), keyKind(kind) {}

void CTrackKeyBase::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_KeyClass);
}

#define KEY_CONSTRUCTOR(type, scriptClass) \
    type::type() : CTrackKeyBase(kKeyKind) { type::InitScriptStruct(); } \
    void type::InitScriptStruct() { SequenceObject_SetupClass(this, &scriptClass); }
KEY_CONSTRUCTOR(CAudioTrackKey, g_AudioKeyClass)
KEY_CONSTRUCTOR(CBoolTrackKey, g_BoolKeyClass)
KEY_CONSTRUCTOR(CGraphicTrackKey, g_GraphicKeyClass)
KEY_CONSTRUCTOR(CInstanceTrackKey, g_InstanceKeyClass)
KEY_CONSTRUCTOR(CSequenceTrackKey, g_SequenceKeyClass)
KEY_CONSTRUCTOR(CSpriteFramesTrackKey, g_SpriteFramesKeyClass)
KEY_CONSTRUCTOR(CStringTrackKey, g_StringKeyClass)
KEY_CONSTRUCTOR(CMessageEventKey, g_MessageKeyClass)
#undef KEY_CONSTRUCTOR

CColorTrackKey::CColorTrackKey() : CCurvedTrackKey(kKeyKind)
{
    CColorTrackKey::InitScriptStruct();
}

void CColorTrackKey::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_ColourKeyClass);
}

CRealTrackKey::CRealTrackKey() : CCurvedTrackKey(kKeyKind)
{
    CRealTrackKey::InitScriptStruct();
}

void CRealTrackKey::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_RealKeyClass);
}

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(kKeyKind)
{
    CMomentEventKey::InitScriptStruct();
    AddReal("event", -1.0, kMemberAttributes);
}

// Moment keys share the plain key data class.
void CMomentEventKey::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_KeyClass);
}

CCurvedTrackKey::~CCurvedTrackKey()
{
    if (curve && !Sequence_CollectorInUse()) delete curve;
    curve = nullptr;
}

bool CCurvedTrackKey::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    GC_Remember(curve, false);
    return true;
}

CAnimCurve* CCurvedTrackKey::ResolveCurve() const
{
    if (hasEmbeddedCurve && curve) return curve;
    return curveIndex != -1 ? AnimCurve_Get(curveIndex) : nullptr;
}

void CCurvedTrackKey::SetEmbeddedCurve(CAnimCurve* embedded)
{
    curve = embedded;
    hasEmbeddedCurve = embedded != nullptr;
    GC_WriteBarrier(this, embedded);
}

CTrackKeyBase* TrackKey_New(SequenceKeyKind kind)
{
    switch (kind) {
    case SequenceKeyKind::Audio: return new CAudioTrackKey();
    case SequenceKeyKind::Bool: return new CBoolTrackKey();
    case SequenceKeyKind::Colour: return new CColorTrackKey();
    case SequenceKeyKind::Graphic: return new CGraphicTrackKey();
    case SequenceKeyKind::Instance: return new CInstanceTrackKey();
    case SequenceKeyKind::MessageEvent: return new CMessageEventKey();
    case SequenceKeyKind::MomentEvent: return new CMomentEventKey();
    case SequenceKeyKind::Real: return new CRealTrackKey();
    case SequenceKeyKind::Sequence: return new CSequenceTrackKey();
    case SequenceKeyKind::SpriteFrames: return new CSpriteFramesTrackKey();
    case SequenceKeyKind::String: return new CStringTrackKey();
    }
    return nullptr;
}
