#include "engine/run/run_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/engine_variables.h"
#include "engine/core/not_built.h"
#include "engine/run/frame_loop.h"
#include "engine/run/start.h"

namespace {

using engine_variables::Real;

bool GV_Fps(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_FrameLoop.fps); }

bool GV_FpsReal(QXObjectBase*, int32_t, RValue* r)
{
    NotBuilt_Report("the frame loop's measured rate", "fps_real");
    return Real(r, 0.0);
}

bool GV_GameSaveId(QXObjectBase*, int32_t, RValue* r)
{
    RValue_SetDirectoryString(r, GetSavePrePend().c_str());
    return true;
}

} // namespace

void RunVariables_Attach()
{
    static const BuiltinVariableRow kRows[] = {
        {"game_save_id", GV_GameSaveId, nullptr},
        {"fps", GV_Fps, nullptr},
        {"fps_real", GV_FpsReal, nullptr},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
