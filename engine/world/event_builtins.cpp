#include "engine/world/event_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/core/rvalue.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"

namespace {

constexpr int32_t kUserEventBase = 10;

void InheritedOf(QXObjectBase* self, QXObjectBase* other, int32_t objectIndex)
{
    const CObjectDef* def = Object_GetDef(objectIndex);
    CInstance* instance = Instance_FromObject(self);
    if (!def || !instance) return;
    PerformEventChecked(instance, other, def->parentIndex, event_type, event_number);
}

} // namespace

void Direct_event_perform(QXObjectBase* self, QXObjectBase* other, int32_t type, int32_t number)
{
    PerformEvent(Instance_FromObject(self), other, type, number);
}

void Direct_event_inherited(QXObjectBase* self, QXObjectBase* other)
{
    // The parent's existence is the dispatch gate's to test.
    InheritedOf(self, other, event_object);
}

void F_event_inherited(RValue*, CInstance* self, CInstance* other, int32_t, RValue*)
{
    const CObjectDef* def = Object_GetDef(event_object);
    if (!def || !Object_Exists(def->parentIndex)) return;
    InheritedOf(Builtin_AsObject(self), Builtin_AsObject(other), event_object);
}

void F_event_perform(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const int32_t type = QXGI32(args, 0);
    Direct_event_perform(Builtin_AsObject(self), Builtin_AsObject(other), type, QXGI32(args, 1));
}

void F_event_user(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    const int32_t n = QXGI32(args, 0);
    Direct_event_perform(Builtin_AsObject(self), Builtin_AsObject(other), EVENT_OTHER, n + kUserEventBase);
}

void F_event_perform_object(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 3) || !instance) return;
    const int32_t object = QXGI32(args, 0);
    const int32_t type = QXGI32(args, 1);
    PerformEventChecked(instance, Builtin_AsObject(other), object, type, QXGI32(args, 2));
}

void F_alarm_set(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 2) || !instance) return;
    const int32_t index = QXGI32(args, 0);
    instance->SetAlarm(index, QXGI32(args, 1));
}

void F_alarm_get(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    CInstance* instance = Instance_FromObject(Builtin_AsObject(self));
    if (!Arg_AtLeast(argc, 1) || !instance) return;
    RValue_SetReal(result, instance->GetAlarm(QXGI32(args, 0)));
}

void F_game_set_speed(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const double value = QXGR(args, 0);
    const int32_t type = QXGI32(args, 1);
    if (value < 0.0) {
        Error_Raise("game_set_speed() - game time can't run backwards");
        return;
    }
    if (value == 0.0) {
        GameClock_SetFPS(0.0);
    } else if (type == 0) {
        GameClock_SetFPS(value);
    } else if (type == 1) {
        GameClock_SetFPS(1000000.0 / value);
    }
}

void F_game_get_speed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_AtLeast(argc, 1) || !(g_GameClock.targetRate > 0.0)) return;
    const double fps = GameClock_GetFPS();
    RValue_SetReal(result, QXGI32(args, 0) == 0 ? fps : 1000000.0 / fps);
}
