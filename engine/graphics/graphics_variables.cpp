#include "engine/graphics/graphics_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_variable_support.h"
#include "engine/graphics/surface.h"

int32_t g_DisplayAntialiasLevels = 0;

namespace {

using engine_variables::Real;

bool GV_ApplicationSurface(QXObjectBase*, int32_t, RValue* r) { return Real(r, Surface_GetApplicationSurface()); }
bool GV_DisplayAa(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_DisplayAntialiasLevels); }

} // namespace

void GraphicsVariables_Attach()
{
    static const BuiltinVariableRow kRows[] = {
        {"display_aa", GV_DisplayAa, nullptr},
        {"application_surface", GV_ApplicationSurface, nullptr},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
