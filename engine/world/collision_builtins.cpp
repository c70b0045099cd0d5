#include "engine/world/collision_builtins.h"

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

QXObjectBase* AsObject(CInstance* self)
{
    return Builtin_AsObject(self);
}

void SetInstance(RValue* result, const CInstance* instance)
{
    RValue_SetReal(result, instance ? double(instance->id) : double(COLLISION_TARGET_NOONE));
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

// The shape queries over two corners: collision_rectangle, _ellipse, _line.
using BoxQuery = CInstance* (*)(QXObjectBase*, float, float, float, float, int32_t, bool, bool, CollisionHits*);

// (x1, y1, x2, y2, obj, prec, notme).
template <BoxQuery Query>
void CollisionBox(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!Arg_AtLeast(argc, 7)) return;
    SetInstance(result, Query(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3),
                              QXGI32(args, 4), QXGB(args, 5), QXGB(args, 6), nullptr));
}

// (x1, y1, x2, y2, obj, prec, notme, list, ordered), ordered from the box's centre.
template <BoxQuery Query>
void CollisionBoxList(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 9)) return;
    const float x1 = QXGF(args, 0);
    const float y1 = QXGF(args, 1);
    const float x2 = QXGF(args, 2);
    const float y2 = QXGF(args, 3);
    ListForm(result, args, 7, QXGB(args, 8), (double(x1) + x2) / 2.0, (double(y1) + y2) / 2.0,
             [&](CollisionHits* hits) {
                 Query(AsObject(self), x1, y1, x2, y2, QXGI32(args, 4), QXGB(args, 5), QXGB(args, 6), hits);
             });
}

} // namespace

// ---- collision_* ----------------------------------------------------------------

void F_collision_point(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!Arg_AtLeast(argc, 5)) return;
    SetInstance(result, Command_CollisionPoint(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2),
                                               QXGB(args, 3), QXGB(args, 4), nullptr));
}

void F_collision_point_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 7)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 5, QXGB(args, 6), x, y, [&](CollisionHits* hits) {
        Command_CollisionPoint(AsObject(self), x, y, QXGI32(args, 2), QXGB(args, 3), QXGB(args, 4), hits);
    });
}

void F_collision_rectangle(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CollisionBox<Command_CollisionRectangle>(result, self, other, argc, args);
}

void F_collision_rectangle_list(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CollisionBoxList<Command_CollisionRectangle>(result, self, other, argc, args);
}

void F_collision_ellipse(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CollisionBox<Command_CollisionEllipse>(result, self, other, argc, args);
}

void F_collision_ellipse_list(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CollisionBoxList<Command_CollisionEllipse>(result, self, other, argc, args);
}

void F_collision_line(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CollisionBox<Command_CollisionLine>(result, self, other, argc, args);
}

void F_collision_circle(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!Arg_AtLeast(argc, 6)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    const float r = QXGF(args, 2);
    SetInstance(result, Command_CollisionEllipse(AsObject(self), x - r, y - r, x + r, y + r, QXGI32(args, 3),
                                                 QXGB(args, 4), QXGB(args, 5), nullptr));
}

void F_collision_circle_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 8)) return;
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
    if (!Arg_AtLeast(argc, 9)) return;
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
    if (!Arg_AtLeast(argc, 3)) return;
    SetInstance(result, Command_InstancePosition(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), nullptr));
}

void F_instance_position_list(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 5)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 3, QXGB(args, 4), x, y,
             [&](CollisionHits* hits) { Command_InstancePosition(x, y, QXGI32(args, 2), hits); });
}

void F_instance_place(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SetInstance(result, nullptr);
    if (!Arg_AtLeast(argc, 3)) return;
    SetInstance(result, Command_InstancePlace(AsObject(self), QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), nullptr));
}

void F_instance_place_list(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 5)) return;
    const float x = QXGF(args, 0);
    const float y = QXGF(args, 1);
    ListForm(result, args, 3, QXGB(args, 4), x, y,
             [&](CollisionHits* hits) { Command_InstancePlace(AsObject(self), x, y, QXGI32(args, 2), hits); });
}

// ---- place_* and position_* ---------------------------------------------------------

void F_place_meeting(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 3)) return;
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
    if (!Arg_AtLeast(argc, 2)) return;
    const int32_t target = argc == 3 ? QXGI32(args, 2) : COLLISION_TARGET_ALL;
    RValue_SetReal(result, Command_PlaceEmpty(AsObject(self), QXGF(args, 0), QXGF(args, 1), target) ? 1.0 : 0.0);
}

void F_place_free(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 2)) return;
    RValue_SetReal(result, Command_PlaceFree(AsObject(self), QXGF(args, 0), QXGF(args, 1)) ? 1.0 : 0.0);
}

void F_place_snapped(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 2)) return;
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
    if (!Arg_AtLeast(argc, 2)) return;
    RValue_SetReal(result, Command_PositionMeeting(QXGF(args, 0), QXGF(args, 1), COLLISION_TARGET_ALL) ? 0.0 : 1.0);
}

void F_position_meeting(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!Arg_AtLeast(argc, 3)) return;
    RValue_SetBool(result, Collision_PositionMeeting(AsObject(self), AsObject(other), QXGF(args, 0), QXGF(args, 1),
                                              QXGI32(args, 2)));
}

void F_position_destroy(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    Command_PositionDestroy(QXGF(args, 0), QXGF(args, 1));
}

void F_position_change(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 4)) return;
    Command_PositionChange(QXGF(args, 0), QXGF(args, 1), QXGI32(args, 2), QXGB(args, 3));
}
