#include "engine/runtime/runtime_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variable_support.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/step.h"

int32_t g_AsyncLoadMap = -1;

namespace {

using namespace engine_variables;

bool GV_Room(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_RoomCurrent); }

bool SV_Room(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Room_RequestChange(Rounded(v));
    return true;
}

bool GV_AsyncLoad(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_AsyncLoadMap); }
bool GV_DeltaTime(QXObjectBase*, int32_t, RValue* r) { return Real(r, double(g_StepState.deltaTime)); }

} // namespace

void RuntimeVariables_Attach()
{
    static const BuiltinVariableRow kRows[] = {
        {"async_load", GV_AsyncLoad, nullptr},
        {"delta_time", GV_DeltaTime, nullptr},
        {"room", GV_Room, SV_Room},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
