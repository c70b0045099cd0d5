// The collision query built-ins: argument reading, list forms and results
// over the cores of collision_queries.h. Coordinates are read as single
// floats, targets and list ids as int32, flags as bools. A single result is
// the instance id as a real or noone (-4); a list form appends the found ids
// to an existing ds_list (nearest first when ordered) and answers how many.
// A call with fewer arguments than the built-in reads raises instead of
// reading past the argument block.
#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_tables.h"
#include "engine/world/instance.h"
#include "engine/world/collision_queries.h"
#include "engine/world/collision_tree.h"

namespace {

void SetInstance(RValue* result, const CInstance* instance)
{
    RValue_SetReal(result, instance ? double(instance->id) : double(COLLISION_TARGET_NOONE));
}

bool HasArguments(int32_t argc, int32_t needed)
{
    if (argc >= needed) return true;
    Error_Raise("%s() - wrong number of arguments", g_CurrentBuiltinName ? g_CurrentBuiltinName : "");
    return false;
}

QXObjectBase* AsObject(CInstance* self)
{
    return reinterpret_cast<QXObjectBase*>(self);
}

// Runs query into a temporary list, then appends the ids to the ds_list of
// argument listArg (nearest to (refX, refY) first when ordered).
template <typename Query>
void ListForm(RValue* result, const RValue* args, int32_t listArg, bool ordered, double refX, double refY,
              Query query)
{
    RValue_SetReal(result, 0.0);
    CDS_List* list = DS_GetList(QXGI32(args, listArg));
    if (!list) return;
    CollisionHits hits;
    query(&hits);
    if (ordered) Collision_SortByDistance(&hits, refX, refY);
    for (const CInstance* instance : hits) list->Add(RValue(instance->id));
    RValue_SetReal(result, double(hits.size()));
}

// ---- collision_* ----------------------------------------------------------------

void F_collision_point(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!HasArguments(argc, 5)) return;
    SetInstance(result, Command_CollisionPoint(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2),
                                               QXGB(args, 3), QXGB(args, 4), nullptr));
}

void F_collision_point_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 7)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 5, QXGB(args, 6), x, y, [&](CollisionHits* hits) {
        Command_CollisionPoint(AsObject(self), x, y, QXGI32(args, 2), QXGB(args, 3), QXGB(args, 4), hits);
    });
}

// The shape queries over two corners: collision_rectangle, _ellipse, _line.
using BoxQuery = CInstance* (*)(QXObjectBase*, float, float, float, float, int32_t, bool, bool, CollisionHits*);

// (x1, y1, x2, y2, obj, prec, notme).
template <BoxQuery Query>
void F_collision_box(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!HasArguments(argc, 7)) return;
    SetInstance(result, Query(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                              QXGI32(args, 4), QXGB(args, 5), QXGB(args, 6), nullptr));
}

// (x1, y1, x2, y2, obj, prec, notme, list, ordered), ordered from the box's centre.
template <BoxQuery Query>
void F_collision_box_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 9)) return;
    const float x1 = QXGF(args, 0);
    const float y1 = QXGF(args, 1);
    const float x2 = QXGF(args, 2);
    const float y2 = QXGF(args, 3);
    ListForm(result, args, 7, QXGB(args, 8), (double(x1) + x2) / 2.0, (double(y1) + y2) / 2.0,
             [&](CollisionHits* hits) {
                 Query(AsObject(self), x1, y1, x2, y2, QXGI32(args, 4), QXGB(args, 5), QXGB(args, 6), hits);
             });
}

void F_collision_circle(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!HasArguments(argc, 6)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    const float r = QXGF(args, 2);
    SetInstance(result, Command_CollisionEllipse(AsObject(self), x - r, y - r, x + r, y + r, QXGI32(args, 3),
                                                 QXGB(args, 4), QXGB(args, 5), nullptr));
}

void F_collision_circle_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 8)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    const float r = QXGF(args, 2);
    ListForm(result, args, 6, QXGB(args, 7), x, y, [&](CollisionHits* hits) {
        Command_CollisionEllipse(AsObject(self), x - r, y - r, x + r, y + r, QXGI32(args, 3), QXGB(args, 4),
                                 QXGB(args, 5), hits);
    });
}

// Reads x2, y2 only once the list is found; ordered from (x1, y1).
void F_collision_line_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 9)) return;
    const float x1 = QXGF(args, 0);
    const float y1 = QXGF(args, 1);
    ListForm(result, args, 7, QXGB(args, 8), x1, y1, [&](CollisionHits* hits) {
        Command_CollisionLine(AsObject(self), x1, y1, QXGF(args, 2), QXGF(args, 3), QXGI32(args, 4), QXGB(args, 5),
                              QXGB(args, 6), hits);
    });
}

// ---- instance_position and instance_place ------------------------------------------

void F_instance_position(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!HasArguments(argc, 3)) return;
    SetInstance(result, Command_InstancePosition(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), nullptr));
}

void F_instance_position_list(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 5)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 3, QXGB(args, 4), x, y,
             [&](CollisionHits* hits) { Command_InstancePosition(x, y, QXGI32(args, 2), hits); });
}

void F_instance_place(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!HasArguments(argc, 3)) return;
    SetInstance(result, Command_InstancePlace(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), nullptr));
}

void F_instance_place_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 5)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 3, QXGB(args, 4), x, y,
             [&](CollisionHits* hits) { Command_InstancePlace(AsObject(self), x, y, QXGI32(args, 2), hits); });
}

// ---- place_* and position_* ---------------------------------------------------------

void F_place_meeting(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 3)) return;
    int32_t target = QXGI32(args, 2);
    QXObjectBase* me = AsObject(self);
    QXObjectBase* them = AsObject(other);
    if (target == COLLISION_TARGET_SELF && me && me->kind == OBJECT_KIND_INSTANCE) {
        target = static_cast<CInstance*>(me)->id;
    } else if (target == COLLISION_TARGET_OTHER && them && them->kind == OBJECT_KIND_INSTANCE) {
        target = static_cast<CInstance*>(them)->id;
    } else if (target == COLLISION_TARGET_NOONE) {
        return;
    }
    RValue_SetReal(result, Command_PlaceMeeting(me, target, QXGF(args, 0), QXGF(args, 1)) ? 1.0 : 0.0);
}

void F_place_empty(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 2)) return;
    const int32_t target = argc == 3 ? QXGI32(args, 2) : COLLISION_TARGET_ALL;
    RValue_SetReal(result, Command_PlaceEmpty(AsObject(self), QXGF(args, 0), QXGF(args, 1), target) ? 1.0 : 0.0);
}

void F_place_free(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 2)) return;
    RValue_SetReal(result, Command_PlaceFree(AsObject(self), QXGF(args, 0), QXGF(args, 1)) ? 1.0 : 0.0);
}

void F_place_snapped(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!HasArguments(argc, 2)) return;
    QXObjectBase* me = AsObject(self);
    if (!me || me->kind != OBJECT_KIND_INSTANCE) {
        Error_Raise("%s", kCollisionNotAnInstance);
        return;
    }
    RValue_SetReal(result, Collision_PlaceSnapped(static_cast<CInstance*>(me), QXGR(args, 0), QXGR(args, 1)) ? 1.0 : 0.0);
}

void F_position_empty(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 1.0);
    if (!HasArguments(argc, 2)) return;
    RValue_SetReal(result, Command_PositionMeeting(QXGF(args, 0), QXGF(args, 1), COLLISION_TARGET_ALL) ? 0.0 : 1.0);
}

void F_position_meeting(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!HasArguments(argc, 3)) return;
    RValue_SetBool(result, Collision_PositionMeeting(AsObject(self), AsObject(other), QXGF(args, 0), QXGF(args, 1),
                                              QXGI32(args, 2)));
}

void F_position_destroy(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!HasArguments(argc, 2)) return;
    Command_PositionDestroy(QXGF(args, 0), QXGF(args, 1));
}

void F_position_change(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!HasArguments(argc, 4)) return;
    Command_PositionChange(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), QXGB(args, 3));
}

} // namespace

void Collision_InitFunctions()
{
    Function_Add("collision_point", F_collision_point, 5, true);
    Function_Add("collision_point_list", F_collision_point_list, 7, true);
    Function_Add("collision_rectangle", F_collision_box<Command_CollisionRectangle>, 7, true);
    Function_Add("collision_rectangle_list", F_collision_box_list<Command_CollisionRectangle>, 9, true);
    Function_Add("collision_circle", F_collision_circle, 6, true);
    Function_Add("collision_circle_list", F_collision_circle_list, 8, true);
    Function_Add("collision_ellipse", F_collision_box<Command_CollisionEllipse>, 7, true);
    Function_Add("collision_ellipse_list", F_collision_box_list<Command_CollisionEllipse>, 9, true);
    Function_Add("collision_line", F_collision_box<Command_CollisionLine>, 7, true);
    Function_Add("collision_line_list", F_collision_line_list, 9, true);
    Function_Add("instance_position", F_instance_position, 3, true);
    Function_Add("instance_position_list", F_instance_position_list, 5, true);
    Function_Add("instance_place", F_instance_place, 3, true);
    Function_Add("instance_place_list", F_instance_place_list, 5, true);
    Function_Add("place_meeting", F_place_meeting, 3, true);
    Function_Add("place_empty", F_place_empty, -1, true);
    Function_Add("place_free", F_place_free, 2, true);
    Function_Add("place_snapped", F_place_snapped, 2, true);
    Function_Add("position_empty", F_position_empty, 2, true);
    Function_Add("position_meeting", F_position_meeting, 3, true);
    Function_Add("position_destroy", F_position_destroy, 2, true);
    Function_Add("position_change", F_position_change, 4, true);
}
