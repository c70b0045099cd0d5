#include "engine/world/instance_variables.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/world/instance_variable_support.h"
#include "engine/world/layer.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/collision_tree.h"

int32_t g_EventDataMap = -1;
int32_t g_IapDataMap = -1;

namespace instance_variables {
namespace {

constexpr uint32_t kInSequenceBit = 0x20000;

bool Flag(RValue* result, uint32_t flags, uint32_t bit)
{
    return Real(result, (flags & bit) ? 1.0 : 0.0);
}

// Halves to even (the default rounding mode).
int32_t RoundedFloat(double value)
{
    return Real_TruncateToInt32(std::nearbyint(double(float(value))));
}

// Two of the three flag tests; phy_ flags take value > 0.5 unrounded.
bool FlagRoundedFloat(double value)
{
    return std::nearbyint(float(value)) != 0.0f;
}

bool FlagRoundedAbove(double value)
{
    return std::nearbyint(value) > 0.5;
}

void SetBit(CInstance* instance, uint32_t bit, bool on)
{
    if (on) {
        instance->instanceFlags |= bit;
    } else {
        instance->instanceFlags &= ~bit;
    }
}

int32_t AlarmIndex(int32_t index)
{
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? index : 0;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// QXGU32 of the value as argument 0; false when it raised while silenced.
bool TakeU32(const RValue* value, uint32_t* out)
{
    const bool raisedBefore = g_ErrorState.raised;
    g_ErrorState.raised = false;
    *out = QXGU32(value, 0);
    const bool failed = g_ErrorState.raised;
    g_ErrorState.raised = raisedBefore || failed;
    return !failed;
}

// ---- Position and motion --------------------------------------------------

bool GV_X(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->x); }
bool GV_Y(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->y); }

bool SV_X(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    instance->SetPosition(float(v), instance->y);
    return true;
}

bool SV_Y(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    instance->SetPosition(instance->x, float(v));
    return true;
}

// The plain float fields: read and stored with no other effect.
bool StoreFloat(float* field, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    *field = float(v);
    return true;
}

bool GV_Xprevious(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->xprevious); }
bool SV_Xprevious(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->xprevious, v); }
bool GV_Yprevious(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->yprevious); }
bool SV_Yprevious(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->yprevious, v); }
bool GV_Xstart(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->xstart); }
bool SV_Xstart(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->xstart, v); }
bool GV_Ystart(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->ystart); }
bool SV_Ystart(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->ystart, v); }
bool GV_Friction(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->friction); }
bool SV_Friction(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->friction, v); }
bool GV_Gravity(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->gravity); }
bool SV_Gravity(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->gravity, v); }
bool GV_GravityDirection(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->gravityDirection); }
bool SV_GravityDirection(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->gravityDirection, v); }
bool GV_ImageSpeed(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageSpeed); }
bool SV_ImageSpeed(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->imageSpeed, v); }

// A setter that hands the value as a float to one CInstance operation.
template <void (CInstance::*Setter)(float)>
bool CallFloatSetter(QXObjectBase* o, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    (Inst(o)->*Setter)(float(v));
    return true;
}

bool GV_Hspeed(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->hspeed); }
bool SV_Hspeed(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetHSpeed>(o, v); }
bool GV_Vspeed(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->vspeed); }
bool SV_Vspeed(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetVSpeed>(o, v); }
bool GV_Direction(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->direction); }
bool SV_Direction(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetDirection>(o, v); }
bool GV_Speed(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->speed); }
bool SV_Speed(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetSpeed>(o, v); }

// ---- Identity, alarms and flags -------------------------------------------

bool GV_InCollisionTree(QXObjectBase* o, int32_t, RValue* r)
{
    return Flag(r, Inst(o)->instanceFlags, INSTFLAG_IN_TREE);
}

bool GV_ObjectIndex(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->objectIndex); }

bool GV_Id(QXObjectBase* o, int32_t, RValue* r)
{
    if (o->className && std::strcmp(o->className, "Object") == 0) return Real(r, -1.0);
    return Real(r, Inst(o)->id);
}

bool GV_Alarm(QXObjectBase* o, int32_t index, RValue* r) { return Real(r, Inst(o)->GetAlarm(AlarmIndex(index))); }

bool SV_Alarm(QXObjectBase* o, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Inst(o)->SetAlarm(AlarmIndex(index), Real_TruncateToInt32(v));
    return true;
}

bool GV_Solid(QXObjectBase* o, int32_t, RValue* r) { return Flag(r, Inst(o)->instanceFlags, INSTFLAG_SOLID); }

bool SV_Solid(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    if (FlagRoundedFloat(v)) {
        instance->instanceFlags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
        Collision_Enqueue(instance);
        return true;
    }
    instance->instanceFlags &= ~INSTFLAG_SOLID;
    const uint32_t objectFlags = instance->objectDef ? instance->objectDef->flags : 0;
    if (!g_CollisionTrackAll && !(objectFlags & OBJDEF_TREE_FLAGS)) Collision_Remove(instance);
    return true;
}

bool SetRoundedFlag(QXObjectBase* o, const RValue* value, uint32_t bit)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    SetBit(Inst(o), bit, FlagRoundedFloat(v));
    return true;
}

bool GV_Visible(QXObjectBase* o, int32_t, RValue* r) { return Flag(r, Inst(o)->instanceFlags, INSTFLAG_VISIBLE); }
bool SV_Visible(QXObjectBase* o, int32_t, const RValue* v) { return SetRoundedFlag(o, v, INSTFLAG_VISIBLE); }
bool GV_Persistent(QXObjectBase* o, int32_t, RValue* r) { return Flag(r, Inst(o)->instanceFlags, INSTFLAG_PERSISTENT); }
bool SV_Persistent(QXObjectBase* o, int32_t, const RValue* v) { return SetRoundedFlag(o, v, INSTFLAG_PERSISTENT); }

bool GV_Depth(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->depth); }

bool SV_Depth(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    if (float(v) == instance->depth) return true;
    instance->depth = float(v);
    List_AddUnique(&g_InstanceRunLists.depthChanged, instance);
    return true;
}

// ---- Bounding box ---------------------------------------------------------

const BoundingBox& CurrentBox(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
    return instance->bbox;
}

bool GV_BboxLeft(QXObjectBase* o, int32_t, RValue* r) { return Real(r, CurrentBox(Inst(o)).left); }
bool GV_BboxRight(QXObjectBase* o, int32_t, RValue* r) { return Real(r, CurrentBox(Inst(o)).right); }
bool GV_BboxTop(QXObjectBase* o, int32_t, RValue* r) { return Real(r, CurrentBox(Inst(o)).top); }
bool GV_BboxBottom(QXObjectBase* o, int32_t, RValue* r) { return Real(r, CurrentBox(Inst(o)).bottom); }

// ---- Sprite and image -----------------------------------------------------

bool GV_SpriteIndex(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->spriteIndex); }

bool SV_SpriteIndex(QXObjectBase* o, int32_t, const RValue* value)
{
    int32_t index;
    if (!RValue_TryToInt32(*value, &index)) return false;
    Inst(o)->SetSpriteIndex(index);
    return true;
}

bool GV_ImageIndex(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->GetImageIndex()); }
bool SV_ImageIndex(QXObjectBase* o, int32_t, const RValue* v) { return StoreFloat(&Inst(o)->imageIndex, v); }

bool GV_ImageSingle(QXObjectBase* o, int32_t, RValue* r)
{
    CInstance* instance = Inst(o);
    return Real(r, instance->imageSpeed != 0.0f ? -1.0 : double(instance->GetImageIndex()));
}

bool SV_ImageSingle(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    if (v < 0.0) {
        instance->imageSpeed = 1.0f;
    } else {
        instance->imageSpeed = 0.0f;
        instance->imageIndex = float(v);
    }
    return true;
}

bool GV_ImageNumber(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->GetImageNumber()); }

// A sprite measure times a scale, 0 when the sprite index names no sprite.
bool SpriteMeasure(RValue* r, const CInstance* instance, int32_t CSprite::*measure, float scale)
{
    const CSprite* sprite = Sprite_Exists(instance->spriteIndex) ? Sprite_Get(instance->spriteIndex) : nullptr;
    return Real(r, sprite ? double(float(sprite->*measure) * scale) : 0.0);
}

bool GV_SpriteWidth(QXObjectBase* o, int32_t, RValue* r)
{
    return SpriteMeasure(r, Inst(o), &CSprite::width, Inst(o)->imageXScale);
}
bool GV_SpriteHeight(QXObjectBase* o, int32_t, RValue* r)
{
    return SpriteMeasure(r, Inst(o), &CSprite::height, Inst(o)->imageYScale);
}
bool GV_SpriteXoffset(QXObjectBase* o, int32_t, RValue* r)
{
    return SpriteMeasure(r, Inst(o), &CSprite::originX, Inst(o)->imageXScale);
}
bool GV_SpriteYoffset(QXObjectBase* o, int32_t, RValue* r)
{
    return SpriteMeasure(r, Inst(o), &CSprite::originY, Inst(o)->imageYScale);
}

bool GV_ImageXscale(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageXScale); }
bool SV_ImageXscale(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetImageXScale>(o, v); }
bool GV_ImageYscale(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageYScale); }
bool SV_ImageYscale(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetImageYScale>(o, v); }
bool GV_ImageAngle(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageAngle); }
bool SV_ImageAngle(QXObjectBase* o, int32_t, const RValue* v) { return CallFloatSetter<&CInstance::SetImageAngle>(o, v); }

bool GV_ImageAlpha(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageAlpha); }

bool SV_ImageAlpha(QXObjectBase* o, int32_t, const RValue* value)
{
    CInstance* instance = Inst(o);
    if (!StoreFloat(&instance->imageAlpha, value)) return false;
    instance->UpdatePlainTransform();
    return true;
}

bool GV_ImageBlend(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->imageBlend); }

bool SV_ImageBlend(QXObjectBase* o, int32_t, const RValue* value)
{
    uint32_t colour;
    if (!TakeU32(value, &colour)) return false;
    CInstance* instance = Inst(o);
    instance->imageBlend = colour;
    instance->UpdatePlainTransform();
    return true;
}

bool GV_MaskIndex(QXObjectBase* o, int32_t, RValue* r) { return Real(r, Inst(o)->maskIndex); }

bool SV_MaskIndex(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Inst(o)->SetMaskIndex(RoundedFloat(v));
    return true;
}

// ---- Path and timeline ----------------------------------------------------

// The block's field, or fallback when the instance never had a block.
template <typename T>
bool BlockField(RValue* r, const CInstance* instance, T PathTimelineState::*field, double fallback)
{
    return Real(r, instance->pathTimeline ? double(instance->pathTimeline->*field) : fallback);
}

bool StoreBlockFloat(QXObjectBase* o, const RValue* value, float PathTimelineState::*field)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Inst(o)->GetPathTimeline()->*field = float(v);
    return true;
}

bool StoreBlockPosition(QXObjectBase* o, const RValue* value, float PathTimelineState::*field)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Inst(o)->GetPathTimeline()->*field = Clamp01(float(v));
    return true;
}

bool StoreBlockRounded(QXObjectBase* o, const RValue* value, int32_t PathTimelineState::*field)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Inst(o)->GetPathTimeline()->*field = RoundedFloat(v);
    return true;
}

using PTS = PathTimelineState;

bool GV_PathIndex(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathIndex, -1.0); }
bool GV_PathPosition(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathPosition, 0.0); }
bool SV_PathPosition(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockPosition(o, v, &PTS::pathPosition); }
bool GV_PathPositionprevious(QXObjectBase* o, int32_t, RValue* r)
{
    return BlockField(r, Inst(o), &PTS::pathPositionPrevious, 0.0);
}
bool SV_PathPositionprevious(QXObjectBase* o, int32_t, const RValue* v)
{
    return StoreBlockPosition(o, v, &PTS::pathPositionPrevious);
}
bool GV_PathSpeed(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathSpeed, 0.0); }
bool SV_PathSpeed(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockFloat(o, v, &PTS::pathSpeed); }
bool GV_PathScale(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathScale, 0.0); }
bool SV_PathScale(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockFloat(o, v, &PTS::pathScale); }
bool GV_PathOrientation(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathOrientation, 0.0); }
bool SV_PathOrientation(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockFloat(o, v, &PTS::pathOrientation); }
bool GV_PathEndaction(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::pathEndAction, 0.0); }
bool SV_PathEndaction(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockRounded(o, v, &PTS::pathEndAction); }
bool GV_TimelineIndex(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::timelineIndex, -1.0); }
bool SV_TimelineIndex(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockRounded(o, v, &PTS::timelineIndex); }
bool GV_TimelinePosition(QXObjectBase* o, int32_t, RValue* r)
{
    return BlockField(r, Inst(o), &PTS::timelinePosition, -1.0);
}
bool SV_TimelinePosition(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockFloat(o, v, &PTS::timelinePosition); }
bool GV_TimelineSpeed(QXObjectBase* o, int32_t, RValue* r) { return BlockField(r, Inst(o), &PTS::timelineSpeed, -1.0); }
bool SV_TimelineSpeed(QXObjectBase* o, int32_t, const RValue* v) { return StoreBlockFloat(o, v, &PTS::timelineSpeed); }

bool SetRoundedAboveFlag(QXObjectBase* o, const RValue* value, uint32_t bit)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    SetBit(Inst(o), bit, FlagRoundedAbove(v));
    return true;
}

bool GV_TimelineRunning(QXObjectBase* o, int32_t, RValue* r)
{
    return Flag(r, Inst(o)->instanceFlags, INSTFLAG_TIMELINE_RUNNING);
}
bool SV_TimelineRunning(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetRoundedAboveFlag(o, v, INSTFLAG_TIMELINE_RUNNING);
}
bool GV_TimelineLoop(QXObjectBase* o, int32_t, RValue* r) { return Flag(r, Inst(o)->instanceFlags, INSTFLAG_TIMELINE_LOOP); }
bool SV_TimelineLoop(QXObjectBase* o, int32_t, const RValue* v) { return SetRoundedAboveFlag(o, v, INSTFLAG_TIMELINE_LOOP); }

// ---- Engine-wide values every instance shows ------------------------------

bool GV_EventData(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_EventDataMap); }
bool GV_IapData(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_IapDataMap); }
bool GV_WebglEnabled(QXObjectBase*, int32_t, RValue* r) { return Real(r, 1.0); }

// ---- Layer and sequence ---------------------------------------------------

bool GV_Layer(QXObjectBase* o, int32_t, RValue* r)
{
    const CInstance* instance = Inst(o);
    if (!(instance->instanceFlags & INSTFLAG_ON_LAYER)) return Real(r, -1.0);
    const CLayer* layer = Layer_FindByID(g_RunRoom, instance->layerId);
    return Real(r, layer && !layer->beingDestroyed ? instance->layerId : -1);
}

bool SV_Layer(QXObjectBase* o, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    CInstance* instance = Inst(o);
    Layer_RemoveInstance(g_RunRoom, instance);
    instance->layerId = Real_TruncateToInt32(v);
    if (CLayer* layer = Layer_FindByID(g_RunRoom, instance->layerId)) Layer_InsertInstance(g_RunRoom, layer, instance);
    return true;
}

bool GV_InSequence(QXObjectBase* o, int32_t, RValue* r) { return Flag(r, Inst(o)->instanceFlags, kInSequenceBit); }

bool GV_SequenceInstance(QXObjectBase* o, int32_t, RValue* r)
{
    QXObjectBase* sequence = Inst(o)->sequenceInstance;
    if (!sequence) return Undefined(r);
    r->pObj = sequence;
    r->flags = 0;
    r->kind = VALUE_OBJECT;
    return true;
}

} // namespace
} // namespace instance_variables

void InstanceVariables_Attach()
{
    using namespace instance_variables;
    static const BuiltinVariableRow kRows[] = {
        {"x", GV_X, SV_X},
        {"y", GV_Y, SV_Y},
        {"xprevious", GV_Xprevious, SV_Xprevious},
        {"yprevious", GV_Yprevious, SV_Yprevious},
        {"xstart", GV_Xstart, SV_Xstart},
        {"ystart", GV_Ystart, SV_Ystart},
        {"hspeed", GV_Hspeed, SV_Hspeed},
        {"vspeed", GV_Vspeed, SV_Vspeed},
        {"direction", GV_Direction, SV_Direction},
        {"speed", GV_Speed, SV_Speed},
        {"friction", GV_Friction, SV_Friction},
        {"gravity", GV_Gravity, SV_Gravity},
        {"gravity_direction", GV_GravityDirection, SV_GravityDirection},
        {"in_collision_tree", GV_InCollisionTree, nullptr},
        {"object_index", GV_ObjectIndex, nullptr},
        {"id", GV_Id, nullptr},
        {"alarm", GV_Alarm, SV_Alarm},
        {"solid", GV_Solid, SV_Solid},
        {"visible", GV_Visible, SV_Visible},
        {"persistent", GV_Persistent, SV_Persistent},
        {"depth", GV_Depth, SV_Depth},
        {"bbox_left", GV_BboxLeft, nullptr},
        {"bbox_right", GV_BboxRight, nullptr},
        {"bbox_top", GV_BboxTop, nullptr},
        {"bbox_bottom", GV_BboxBottom, nullptr},
        {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
        {"image_index", GV_ImageIndex, SV_ImageIndex},
        {"image_single", GV_ImageSingle, SV_ImageSingle},
        {"image_number", GV_ImageNumber, nullptr},
        {"sprite_width", GV_SpriteWidth, nullptr},
        {"sprite_height", GV_SpriteHeight, nullptr},
        {"sprite_xoffset", GV_SpriteXoffset, nullptr},
        {"sprite_yoffset", GV_SpriteYoffset, nullptr},
        {"image_xscale", GV_ImageXscale, SV_ImageXscale},
        {"image_yscale", GV_ImageYscale, SV_ImageYscale},
        {"image_angle", GV_ImageAngle, SV_ImageAngle},
        {"image_alpha", GV_ImageAlpha, SV_ImageAlpha},
        {"image_blend", GV_ImageBlend, SV_ImageBlend},
        {"image_speed", GV_ImageSpeed, SV_ImageSpeed},
        {"mask_index", GV_MaskIndex, SV_MaskIndex},
        {"path_index", GV_PathIndex, nullptr},
        {"path_position", GV_PathPosition, SV_PathPosition},
        {"path_positionprevious", GV_PathPositionprevious, SV_PathPositionprevious},
        {"path_speed", GV_PathSpeed, SV_PathSpeed},
        {"path_scale", GV_PathScale, SV_PathScale},
        {"path_orientation", GV_PathOrientation, SV_PathOrientation},
        {"path_endaction", GV_PathEndaction, SV_PathEndaction},
        {"timeline_index", GV_TimelineIndex, SV_TimelineIndex},
        {"timeline_position", GV_TimelinePosition, SV_TimelinePosition},
        {"timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed},
        {"timeline_running", GV_TimelineRunning, SV_TimelineRunning},
        {"timeline_loop", GV_TimelineLoop, SV_TimelineLoop},
        {"event_data", GV_EventData, nullptr},
        {"iap_data", GV_IapData, nullptr},
        {"webgl_enabled", GV_WebglEnabled, nullptr},
        {"layer", GV_Layer, SV_Layer},
        {"in_sequence", GV_InSequence, nullptr},
        {"sequence_instance", GV_SequenceInstance, nullptr},
    };
    // async_load, delta_time and display_aa are attached by their owners.
    static_assert(std::size(kRows) + std::size(kPhysicsVariables) + 3 == INSTANCE_VARIABLE_COUNT);
    Variable_BuiltIn_AttachTable(kRows);
    Variable_BuiltIn_AttachTable(kPhysicsVariables);
}
