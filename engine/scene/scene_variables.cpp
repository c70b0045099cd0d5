#include "engine/scene/scene_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_variable_support.h"
#include "engine/scene/draw_pipeline.h"

namespace {

bool GV_ViewCurrent(QXObjectBase*, int32_t, RValue* r)
{
    return engine_variables::Real(r, g_DrawFrame.currentView);
}

} // namespace

void SceneVariables_Attach()
{
    Variable_BuiltIn_Attach("view_current", GV_ViewCurrent, nullptr);
}
