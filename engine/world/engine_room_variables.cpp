#include "engine/world/engine_room_variables.h"

#include "engine/assets/background.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/engine_variables.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/data/gen8.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace engine_variables {
namespace {

constexpr double kNoRoom = -1.0;
constexpr int32_t kNoInstance = -4; // the noone target

// Other events raised when the classic values run out.
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

// The settings of the running room, or null without one.
RoomSettings* Room()
{
    return g_RunRoom;
}

// Background and view indices outside 0..7 (no index included) mean 0.
int32_t RoomIndex(int32_t index)
{
    return index >= 0 && index < 8 ? index : 0;
}

// ---- Actions, lives and health ------------------------------------------------------

bool GV_ArgumentRelative(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ArgumentRelative ? 1.0 : 0.0); }

bool GV_Lives(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ClassicGameValues.lives); }

// The Other event runs once, on the step from above 0 to below 1.
bool SV_Lives(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    const int32_t before = g_ClassicGameValues.lives;
    g_ClassicGameValues.lives = Rounded(v);
    if (before > 0 && g_ClassicGameValues.lives < 1) PerformEventAll(EVENT_OTHER, kOtherNoMoreLives);
    return true;
}

bool GV_Health(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ClassicGameValues.health); }

bool SV_Health(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    const double before = g_ClassicGameValues.health;
    g_ClassicGameValues.health = v;
    if (before > 0.0 && v <= 0.0) PerformEventAll(EVENT_OTHER, kOtherNoMoreHealth);
    return true;
}

// ---- Room order ----------------------------------------------------------------

bool GV_RoomFirst(QXObjectBase*, int32_t, RValue* r) { return Real(r, Room_First()); }
bool GV_RoomLast(QXObjectBase*, int32_t, RValue* r) { return Real(r, Room_Last()); }

// ---- The running room ------------------------------------------------------------

bool GV_InstanceCount(QXObjectBase*, int32_t, RValue* r)
{
    return Real(r, g_RunRoom ? g_RunRoom->activeInstances.count : kNoRoom);
}

// Destroyed and deactivated entries count: the index is a list position.
bool GV_InstanceId(QXObjectBase*, int32_t index, RValue* r)
{
    if (!g_RunRoom || index < 0 || index >= g_RunRoom->activeInstances.count) return Real(r, kNoInstance);
    const CInstance* instance = g_RunRoom->activeInstances.head;
    for (int32_t k = 0; instance && k < index; ++k) instance = instance->roomNext;
    return Real(r, instance ? instance->id : kNoInstance);
}

// A room integer field (width, height, background colour).
template <int32_t RoomSettings::*Field>
bool GV_RoomInt(QXObjectBase*, int32_t, RValue* r)
{
    const RoomSettings* room = Room();
    return Real(r, room ? room->*Field : kNoRoom);
}

template <int32_t RoomSettings::*Field>
bool SV_RoomInt(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomSettings* room = Room()) room->*Field = Rounded(v);
    return true;
}

// A room flag (persistence, show colour, views enabled).
template <bool RoomSettings::*Field>
bool GV_RoomFlag(QXObjectBase*, int32_t, RValue* r)
{
    const RoomSettings* room = Room();
    return Real(r, room ? (room->*Field ? 1.0 : 0.0) : kNoRoom);
}

template <bool RoomSettings::*Field>
bool SV_RoomFlag(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomSettings* room = Room()) room->*Field = RoundedAboveHalf(v);
    return true;
}

bool GV_RoomCaption(QXObjectBase*, int32_t, RValue* r)
{
    const RoomSettings* room = Room();
    return Text(r, room ? room->caption : "");
}

// A string's text becomes the caption; any other kind empties it.
bool SV_RoomCaption(QXObjectBase*, int32_t, const RValue* value)
{
    RoomSettings* room = Room();
    if (!room) return true;
    const char* text = value->Kind() == VALUE_STRING ? RValue_GetString(*value) : nullptr;
    char* caption = String_Duplicate(text ? text : "");
    MemoryManager::Free(room->caption);
    room->caption = caption;
    return true;
}

bool GV_RoomSpeed(QXObjectBase*, int32_t, RValue* r)
{
    if (g_GameHeader.hasGameSpeed) return Real(r, GameClock_GetFPS());
    const RoomSettings* room = Room();
    return Real(r, room ? room->speed : kNoRoom);
}

bool SV_RoomSpeed(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (Rounded(v) < 1) {
        Error_Raise("Trying to set the room speed to a value <= 0.");
        return false;
    }
    if (g_GameHeader.hasGameSpeed) {
        GameClock_SetFPS(v);
    } else if (RoomSettings* room = Room()) {
        room->speed = Real_TruncateToInt32(v);
    }
    return true;
}

// ---- Legacy backgrounds ------------------------------------------------------------

RoomBackground* Background(int32_t index)
{
    RoomSettings* room = Room();
    return room ? &room->backgrounds[RoomIndex(index)] : nullptr;
}

template <bool RoomBackground::*Field>
bool GV_BackgroundFlag(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomBackground* background = Background(index);
    return Real(r, background ? (background->*Field ? 1.0 : 0.0) : kNoRoom);
}

template <bool RoomBackground::*Field>
bool SV_BackgroundFlag(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomBackground* background = Background(index)) background->*Field = RoundedAboveHalf(v);
    return true;
}

template <int32_t RoomBackground::*Field>
bool GV_BackgroundInt(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomBackground* background = Background(index);
    return Real(r, background ? background->*Field : kNoRoom);
}

template <int32_t RoomBackground::*Field>
bool SV_BackgroundInt(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomBackground* background = Background(index)) background->*Field = Rounded(v);
    return true;
}

template <float RoomBackground::*Field>
bool GV_BackgroundFloat(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomBackground* background = Background(index);
    return Real(r, background ? double(background->*Field) : kNoRoom);
}

template <float RoomBackground::*Field>
bool SV_BackgroundFloat(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomBackground* background = Background(index)) background->*Field = float(v);
    return true;
}

// The size of the background resource the background names; 0 for none.
template <bool Width>
bool GV_BackgroundSize(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomBackground* background = Background(index);
    const CBackground* image = background ? Background_Get(background->index) : nullptr;
    if (!image) return Real(r, 0.0);
    return Real(r, Width ? image->GetWidth() : image->GetHeight());
}

// ---- Views ---------------------------------------------------------------------------

RoomView* View(int32_t index)
{
    RoomSettings* room = Room();
    return room ? &room->views[RoomIndex(index)] : nullptr;
}

bool GV_ViewVisible(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomView* view = View(index);
    return Real(r, view ? (view->visible ? 1.0 : 0.0) : kNoRoom);
}

bool SV_ViewVisible(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomView* view = View(index)) view->visible = RoundedAboveHalf(v);
    return true;
}

template <float RoomView::*Field>
bool GV_ViewFloat(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomView* view = View(index);
    return Real(r, view ? double(view->*Field) : kNoRoom);
}

// View geometry: the cull rectangle is stale afterwards, room or not.
template <float RoomView::*Field>
bool SV_ViewFloat(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomView* view = View(index)) view->*Field = float(v);
    GR_MarkCullRectDirty();
    return true;
}

template <int32_t RoomView::*Field>
bool GV_ViewInt(QXObjectBase*, int32_t index, RValue* r)
{
    const RoomView* view = View(index);
    return Real(r, view ? view->*Field : kNoRoom);
}

template <int32_t RoomView::*Field, bool MarksCull>
bool SV_ViewInt(QXObjectBase*, int32_t index, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomView* view = View(index)) view->*Field = Rounded(v);
    if (MarksCull) GR_MarkCullRectDirty();
    return true;
}

} // namespace
} // namespace engine_variables

void RoomVariables_Attach()
{
    using namespace engine_variables;
    using R = RoomSettings;
    using B = RoomBackground;
    using V = RoomView;
    static const BuiltinVariableRow kRows[] = {
        {"argument_relative", GV_ArgumentRelative, nullptr},
        {"room_first", GV_RoomFirst, nullptr},
        {"room_last", GV_RoomLast, nullptr},
        {"lives", GV_Lives, SV_Lives},
        {"health", GV_Health, SV_Health},
        {"instance_count", GV_InstanceCount, nullptr},
        {"instance_id", GV_InstanceId, nullptr},
        {"room_width", GV_RoomInt<&R::width>, SV_RoomInt<&R::width>},
        {"room_height", GV_RoomInt<&R::height>, SV_RoomInt<&R::height>},
        {"room_caption", GV_RoomCaption, SV_RoomCaption},
        {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
        {"room_persistent", GV_RoomFlag<&R::persistent>, SV_RoomFlag<&R::persistent>},
        {"background_color", GV_RoomInt<&R::backgroundColour>, SV_RoomInt<&R::backgroundColour>},
        {"background_showcolor", GV_RoomFlag<&R::showBackgroundColour>, SV_RoomFlag<&R::showBackgroundColour>},
        {"background_colour", GV_RoomInt<&R::backgroundColour>, SV_RoomInt<&R::backgroundColour>},
        {"background_showcolour", GV_RoomFlag<&R::showBackgroundColour>, SV_RoomFlag<&R::showBackgroundColour>},
        {"background_visible", GV_BackgroundFlag<&B::visible>, SV_BackgroundFlag<&B::visible>},
        {"background_foreground", GV_BackgroundFlag<&B::foreground>, SV_BackgroundFlag<&B::foreground>},
        {"background_index", GV_BackgroundInt<&B::index>, SV_BackgroundInt<&B::index>},
        {"background_x", GV_BackgroundFloat<&B::x>, SV_BackgroundFloat<&B::x>},
        {"background_y", GV_BackgroundFloat<&B::y>, SV_BackgroundFloat<&B::y>},
        {"background_width", GV_BackgroundSize<true>, nullptr},
        {"background_height", GV_BackgroundSize<false>, nullptr},
        {"background_htiled", GV_BackgroundFlag<&B::htiled>, SV_BackgroundFlag<&B::htiled>},
        {"background_vtiled", GV_BackgroundFlag<&B::vtiled>, SV_BackgroundFlag<&B::vtiled>},
        {"background_xscale", GV_BackgroundFloat<&B::xscale>, SV_BackgroundFloat<&B::xscale>},
        {"background_yscale", GV_BackgroundFloat<&B::yscale>, SV_BackgroundFloat<&B::yscale>},
        {"background_hspeed", GV_BackgroundFloat<&B::hspeed>, SV_BackgroundFloat<&B::hspeed>},
        {"background_vspeed", GV_BackgroundFloat<&B::vspeed>, SV_BackgroundFloat<&B::vspeed>},
        {"background_blend", GV_BackgroundInt<&B::blend>, SV_BackgroundInt<&B::blend>},
        {"background_alpha", GV_BackgroundFloat<&B::alpha>, SV_BackgroundFloat<&B::alpha>},
        {"view_enabled", GV_RoomFlag<&R::viewsEnabled>, SV_RoomFlag<&R::viewsEnabled>},
        {"view_visible", GV_ViewVisible, SV_ViewVisible},
        {"view_xview", GV_ViewFloat<&V::xview>, SV_ViewFloat<&V::xview>},
        {"view_yview", GV_ViewFloat<&V::yview>, SV_ViewFloat<&V::yview>},
        {"view_wview", GV_ViewFloat<&V::wview>, SV_ViewFloat<&V::wview>},
        {"view_hview", GV_ViewFloat<&V::hview>, SV_ViewFloat<&V::hview>},
        {"view_xport", GV_ViewInt<&V::xport>, SV_ViewInt<&V::xport, true>},
        {"view_yport", GV_ViewInt<&V::yport>, SV_ViewInt<&V::yport, true>},
        {"view_wport", GV_ViewInt<&V::wport>, SV_ViewInt<&V::wport, true>},
        {"view_hport", GV_ViewInt<&V::hport>, SV_ViewInt<&V::hport, true>},
        {"view_angle", GV_ViewFloat<&V::angle>, SV_ViewFloat<&V::angle>},
        {"view_hborder", GV_ViewInt<&V::hborder>, SV_ViewInt<&V::hborder, false>},
        {"view_vborder", GV_ViewInt<&V::vborder>, SV_ViewInt<&V::vborder, false>},
        {"view_hspeed", GV_ViewInt<&V::hspeed>, SV_ViewInt<&V::hspeed, false>},
        {"view_vspeed", GV_ViewInt<&V::vspeed>, SV_ViewInt<&V::vspeed, false>},
        {"view_object", GV_ViewInt<&V::object>, SV_ViewInt<&V::object, false>},
        {"view_surface_id", GV_ViewInt<&V::surfaceId>, SV_ViewInt<&V::surfaceId, false>},
        {"view_camera", GV_ViewInt<&V::camera>, SV_ViewInt<&V::camera, false>},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
