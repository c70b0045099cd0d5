#include "engine/graphics/application_surface_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/graphics_builtins.h"

namespace {

// A flag argument is on strictly above 0.5.
bool FlagArg(const RValue* args) { return QXGR(args, 0) > 0.5; }

void F_application_surface_enable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    AppSurface_SetEnabled(FlagArg(args));
}

void F_application_surface_draw_enable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    AppSurface_SetDrawToWindow(FlagArg(args));
}

void F_application_surface_is_enabled(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_Release(result);
    result->val = AppSurface_IsEnabled() ? 1.0 : 0.0;
    result->kind = VALUE_REAL;
}

void F_application_get_position(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetScreenRect(&left, &top, &right, &bottom);
    const double values[4] = {double(left), double(top), double(right), double(bottom)};
    CreateRealArray(result, 4, values);
}

} // namespace

void AppSurface_RegisterFunctions()
{
    Function_Add("application_surface_draw_enable", F_application_surface_draw_enable, 1, false);
    Function_Add("application_get_position", F_application_get_position, 0, false);
    Function_Add("application_surface_enable", F_application_surface_enable, 1, false);
    Function_Add("application_surface_is_enabled", F_application_surface_is_enabled, 0, false);
}
