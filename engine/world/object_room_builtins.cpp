#include "engine/world/object_room_builtins.h"

#include <memory>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/world/asset_builtins.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace {

void SetFlag(RValue* result, bool on) { RValue_SetReal(result, on ? 1.0 : 0.0); }

template <typename Read>
void ReadObject(RValue* result, RValue* args, double missing, Read read)
{
    const CObjectDef* def = Object_GetDef(QXGI32(args, 0));
    RValue_SetReal(result, def ? double(read(*def)) : missing);
}

void SetObjectFlag(RValue* args, uint32_t flag)
{
    CObjectDef* def = Object_GetDef(QXGI32(args, 0));
    if (!def) return;
    if (QXGB(args, 1)) def->flags |= flag;
    else def->flags &= ~flag;
}

void SetParentLink(CObjectDef* def, CObjectDef* parent, int32_t parentIndex)
{
    if (def->parent) def->parent->children.Remove(def->objectIndex);
    def->parentIndex = parentIndex;
    def->parent = parent;
    if (parent) parent->children.Insert(def->objectIndex, def);
}

CRoom* RoomArg(RValue* args) { return Room_Get(QXGI32(args, 0)); }

// A view of an existing room; null for a missing room or a view outside 0..7.
RoomView* ViewArg(RValue* args)
{
    CRoom* room = RoomArg(args);
    const int32_t view = QXGI32(args, 1);
    if (!room || view < 0 || view >= ROOM_VIEW_COUNT) return nullptr;
    return &room->views[view];
}

} // namespace

// ---- Objects ----------------------------------------------------------------

ENGINE_BUILTIN(object_name) { RValue_SetString(result, Object_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(object_get_name) { RValue_SetString(result, Object_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(object_exists) { SetFlag(result, Object_Exists(QXGI32(args, 0))); }
ENGINE_BUILTIN(object_get_sprite) { ReadObject(result, args, -1.0, [](const CObjectDef& d) { return d.spriteIndex; }); }
ENGINE_BUILTIN(object_get_solid)
{
    ReadObject(result, args, 0.0, [](const CObjectDef& d) { return (d.flags & OBJDEF_SOLID) ? 1 : 0; });
}
ENGINE_BUILTIN(object_get_visible)
{
    ReadObject(result, args, 0.0, [](const CObjectDef& d) { return (d.flags & OBJDEF_VISIBLE) ? 1 : 0; });
}
ENGINE_BUILTIN(object_get_persistent)
{
    ReadObject(result, args, 0.0, [](const CObjectDef& d) { return (d.flags & OBJDEF_PERSISTENT) ? 1 : 0; });
}
ENGINE_BUILTIN(object_get_mask) { ReadObject(result, args, -1.0, [](const CObjectDef& d) { return d.maskIndex; }); }
ENGINE_BUILTIN(object_get_parent) { ReadObject(result, args, -1.0, [](const CObjectDef& d) { return d.parentIndex; }); }
ENGINE_BUILTIN(object_get_physics)
{
    ReadObject(result, args, 0.0, [](const CObjectDef& d) { return d.usesPhysics ? 1 : 0; });
}

// Bounded by the object count, so a looping stored chain cannot hang.
ENGINE_BUILTIN(object_is_ancestor)
{
    SetFlag(result, Object_IsChildOf(Object_GetDef(QXGI32(args, 0)), QXGI32(args, 1)));
}

ENGINE_BUILTIN(object_set_sprite)
{
    if (CObjectDef* def = Object_GetDef(QXGI32(args, 0))) def->spriteIndex = QXGI32(args, 1);
}
ENGINE_BUILTIN(object_set_solid) { SetObjectFlag(args, OBJDEF_SOLID); }
ENGINE_BUILTIN(object_set_visible) { SetObjectFlag(args, OBJDEF_VISIBLE); }
ENGINE_BUILTIN(object_set_persistent) { SetObjectFlag(args, OBJDEF_PERSISTENT); }
ENGINE_BUILTIN(object_set_mask)
{
    if (CObjectDef* def = Object_GetDef(QXGI32(args, 0))) def->maskIndex = QXGI32(args, 1);
}

// The checks come before any change, so a refused parent leaves the object
// with its parent and inherited events; the per-event lists are rebuilt
// once the events are inherited again.
ENGINE_BUILTIN(object_set_parent)
{
    const int32_t object = QXGI32(args, 0);
    const int32_t parentIndex = QXGI32(args, 1);
    if (object == parentIndex) return;
    CObjectDef* def = Object_GetDef(object);
    if (!def) return;
    CObjectDef* parent = nullptr;
    if (parentIndex >= 0) {
        parent = Object_GetDef(parentIndex);
        if (!parent) {
            Error_Raise("Setting a non-existing parent.");
            return;
        }
        if (Object_IsChildOf(parent, object)) {
            Error_Raise("Creating a cycle in the parent relation.");
            return;
        }
    }
    def->RemoveInheritedEvents();
    SetParentLink(def, parent, parentIndex < 0 ? -1 : parentIndex);
    def->InheritEvents();
    Object_BuildEventLists();
}

ENGINE_BUILTIN(object_add) { RValue_SetReal(result, Object_CreateInternal()); }

ENGINE_BUILTIN(object_delete)
{
    const int32_t object = QXGI32(args, 0);
    if (!Object_Exists(object)) {
        RValue_SetReal(result, 0.0);
        Error_Raise("Trying to delete non-existing object.");
        return;
    }
    SetFlag(result, Object_Delete(object));
}

// The object's own event goes; an ancestor's event of that key, if any,
// is inherited in its place.
ENGINE_BUILTIN(object_event_clear)
{
    CObjectDef* def = Object_GetDef(QXGI32(args, 0));
    const int32_t type = QXGI32(args, 1), subtype = QXGI32(args, 2);
    if (!def || !Object_GetOwnEvent(def, type, subtype)) return;
    def->events.Remove(Event_Key(type, subtype));
    def->InheritEvents();
    Object_BuildEventLists();
}

ENGINE_BUILTIN(object_event_add) { g_OutputConsole.Output("object_event_add :: deprecated function\n"); }

// ---- Rooms ------------------------------------------------------------------

ENGINE_BUILTIN(room_exists) { SetFlag(result, Room_Exists(QXGI32(args, 0))); }
ENGINE_BUILTIN(room_get_name) { RValue_SetString(result, Room_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(room_set_width)
{
    if (CRoom* room = RoomArg(args)) room->width = QXGI32(args, 1);
}
ENGINE_BUILTIN(room_set_height)
{
    if (CRoom* room = RoomArg(args)) room->height = QXGI32(args, 1);
}
ENGINE_BUILTIN(room_set_caption)
{
    CRoom* room = RoomArg(args);
    if (!room) return;
    char* caption = String_Duplicate(QXGS(args, 1));
    MemoryManager::Free(room->caption);
    room->caption = caption;
}
ENGINE_BUILTIN(room_set_persistent)
{
    if (CRoom* room = RoomArg(args)) room->persistent = QXGB(args, 1);
}
ENGINE_BUILTIN(room_set_background_color)
{
    CRoom* room = RoomArg(args);
    if (!room) return;
    room->backgroundColour = QXGI32(args, 1);
    room->showBackgroundColour = QXGB(args, 2);
}
ENGINE_BUILTIN(room_set_background_colour) { F_room_set_background_color(result, self, other, argc, args); }

ENGINE_BUILTIN(room_set_viewport)
{
    RoomView* view = ViewArg(args);
    if (!view) return;
    view->visible = QXGB(args, 2);
    view->xport = QXGI32(args, 3);
    view->yport = QXGI32(args, 4);
    view->wport = QXGI32(args, 5);
    view->hport = QXGI32(args, 6);
}

ENGINE_BUILTIN(room_get_viewport)
{
    const RoomView* view = ViewArg(args);
    if (!view) {
        Builtin_SetRealArray(result, {0, 0, 0, 0, 0});
        return;
    }
    Builtin_SetRealArray(result, {view->visible ? 1.0 : 0.0, double(view->xport), double(view->yport),
                                  double(view->wport), double(view->hport)});
}

ENGINE_BUILTIN(room_set_view_enabled)
{
    if (CRoom* room = RoomArg(args)) room->viewsEnabled = QXGB(args, 1);
}

ENGINE_BUILTIN(room_add) { RValue_SetReal(result, Room_Add()); }

// The copy's view cameras outlive the end of a room: not temporary copies.
ENGINE_BUILTIN(room_duplicate)
{
    const int32_t copy = Room_Duplicate(QXGI32(args, 0));
    RValue_SetReal(result, copy);
    const CRoom* room = Room_Get(copy);
    if (!room) return;
    for (const RoomView& view : room->views) {
        if (view.camera == -1) continue;
        if (CCamera* camera = g_CameraManager.GetCamera(view.camera)) camera->SetRoomCopy(false);
    }
}

ENGINE_BUILTIN(room_assign)
{
    if (!Room_Assign(QXGI32(args, 0), QXGI32(args, 1))) Error_Raise("Error assigning a room.");
}

ENGINE_BUILTIN(room_instance_add)
{
    CRoom* room = RoomArg(args);
    RValue_SetReal(result, room ? room->AddInstanceDefinition(QXGF(args, 1), QXGF(args, 2), QXGI32(args, 3)) : -1.0);
}

// A new block without records: running copies that share the old one keep it.
ENGINE_BUILTIN(room_instance_clear)
{
    CRoom* room = RoomArg(args);
    if (!room) return;
    auto block = room->stored ? std::make_shared<RoomStoredData>(*room->stored) : std::make_shared<RoomStoredData>();
    block->instances.clear();
    room->stored = std::move(block);
}

ENGINE_BUILTIN(room_get_camera)
{
    const RoomView* view = ViewArg(args);
    RValue_SetReal(result, view ? view->camera : -1.0);
}

ENGINE_BUILTIN(room_set_camera)
{
    if (RoomView* view = ViewArg(args)) view->camera = QXGI32(args, 2);
}
