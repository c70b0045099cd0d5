// The room variables of the engine-wide group: the room index and order, the
// running room's instance list, size, caption, speed and persistence, its
// eight legacy backgrounds and eight views. Without a running room a getter
// gives -1 (background_width and background_height 0) and a setter does
// nothing and answers true, except that the view geometry setters still
// mark the cull rectangle stale.

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variable_services.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/world/instance.h"
#include "engine/world/instance_services.h"

namespace engine_variables {
namespace {

constexpr double kNoRoom = -1.0;
constexpr int32_t kNoInstance = -4; // the noone target

constexpr double kDefaultStepsPerSecond = 30.0;

void MarkCullRectDirty()
{
    if (g_EngineVariableServices.markCullRectDirty) g_EngineVariableServices.markCullRectDirty();
}

bool GameClockInUse()
{
    const auto inUse = g_EngineVariableServices.gameClockInUse;
    return inUse && inUse();
}

double GameClockFPS()
{
    const auto getFPS = g_EngineVariableServices.gameClockGetFPS;
    return getFPS ? getFPS() : kDefaultStepsPerSecond;
}

// ---- Room index and order ------------------------------------------------------

bool GV_Room(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_RoomCurrent); }

bool SV_Room(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Command_RoomGoto(Rounded(v));
    return true;
}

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
    const RoomSettings* room = Room_GetSettings();
    return Real(r, room ? room->*Field : kNoRoom);
}

template <int32_t RoomSettings::*Field>
bool SV_RoomInt(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomSettings* room = Room_GetSettings()) room->*Field = Rounded(v);
    return true;
}

// A room flag (persistence, show colour, views enabled).
template <bool RoomSettings::*Field>
bool GV_RoomFlag(QXObjectBase*, int32_t, RValue* r)
{
    const RoomSettings* room = Room_GetSettings();
    return Real(r, room ? (room->*Field ? 1.0 : 0.0) : kNoRoom);
}

template <bool RoomSettings::*Field>
bool SV_RoomFlag(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    if (RoomSettings* room = Room_GetSettings()) room->*Field = RoundedAboveHalf(v);
    return true;
}

bool GV_RoomCaption(QXObjectBase*, int32_t, RValue* r)
{
    const RoomSettings* room = Room_GetSettings();
    return Text(r, room ? room->caption : "");
}

// A string's text becomes the caption; any other kind empties it.
bool SV_RoomCaption(QXObjectBase*, int32_t, const RValue* value)
{
    RoomSettings* room = Room_GetSettings();
    if (!room) return true;
    const char* text = value->Kind() == VALUE_STRING ? RValue_GetString(*value) : nullptr;
    char* caption = String_Duplicate(text ? text : "");
    MemoryManager::Free(room->caption);
    room->caption = caption;
    return true;
}

bool GV_RoomSpeed(QXObjectBase*, int32_t, RValue* r)
{
    if (GameClockInUse()) return Real(r, GameClockFPS());
    const RoomSettings* room = Room_GetSettings();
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
    if (GameClockInUse()) {
        if (g_EngineVariableServices.gameClockSetFPS) g_EngineVariableServices.gameClockSetFPS(v);
    } else if (RoomSettings* room = Room_GetSettings()) {
        room->speed = Real_TruncateToInt32(v);
    }
    return true;
}

// ---- Legacy backgrounds ------------------------------------------------------------

RoomBackground* Background(int32_t index)
{
    RoomSettings* room = Room_GetSettings();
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
    int32_t width = 0;
    int32_t height = 0;
    const auto size = g_EngineVariableServices.backgroundSize;
    if (!background || !size || !size(background->index, &width, &height)) return Real(r, 0.0);
    return Real(r, Width ? width : height);
}

// ---- Views ---------------------------------------------------------------------------

RoomView* View(int32_t index)
{
    RoomSettings* room = Room_GetSettings();
    return room ? &room->views[RoomIndex(index)] : nullptr;
}

bool GV_ViewCurrent(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_EngineVariableServices.viewCurrent); }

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
    MarkCullRectDirty();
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
    if (MarksCull) MarkCullRectDirty();
    return true;
}

} // namespace

void RegisterRoomIndexVariables()
{
    Variable_BuiltIn_Add("room", GV_Room, SV_Room, true);
    Variable_BuiltIn_Add("room_first", GV_RoomFirst, nullptr, false);
    Variable_BuiltIn_Add("room_last", GV_RoomLast, nullptr, false);
}

void RegisterRoomFieldVariables()
{
    using R = RoomSettings;
    using B = RoomBackground;
    using V = RoomView;
    struct Entry {
        const char* name;
        BuiltinGetter getter;
        BuiltinSetter setter;
    };
    // Slot order: compiled code names these variables by position.
    static const Entry kEntries[] = {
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
        {"view_current", GV_ViewCurrent, nullptr},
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
    for (const Entry& entry : kEntries) {
        Variable_BuiltIn_Add(entry.name, entry.getter, entry.setter, entry.setter != nullptr);
    }
}

} // namespace engine_variables
