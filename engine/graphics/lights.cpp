#include "engine/graphics/lights.h"

#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/graphics/graphics3d_builtins.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/state_objects.h"

LightStore g_Lights;

void Lights_Reset() { g_Lights = LightStore{}; }

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The index when it names a light; else raises and gives -1.
int32_t LightIndex(const RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    if (index >= 0 && index < SCRIPT_LIGHT_COUNT) return index;
    Error_Raise("Light index out of range - must be between 0 and 7 (inclusive)");
    return -1;
}

void StoreColour(int32_t light, uint32_t colour)
{
    for (int channel = 0; channel < 3; ++channel)
        g_Lights.colour[light][channel] = static_cast<float>((colour >> (8 * channel)) & 0xFF) / 255.0f;
    g_Lights.colour[light][3] = 1.0f;
}

void F_draw_light_define_ambient(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_Lights.ambient = QXGU32(args, 0);
    g_StateManager.SetAmbient(g_Lights.ambient);
}

// A zero vector stores the direction (0, 0, 0, 1): a light that lights
// nothing, where dividing by the length would make every lit pixel NaN.
void F_draw_light_define_direction(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t light = LightIndex(args);
    if (light < 0) return;
    float u[3] = {QXGF(args, 1), QXGF(args, 2), QXGF(args, 3)};
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u) c = length > 0.0f ? c / length : 0.0f;
    const uint32_t colour = QXGU32(args, 4);
    for (int k = 0; k < 3; ++k) {
        g_Lights.direction[light][k] = u[k] == 0.0f ? 0.0f : -u[k];
        g_Lights.posRange[light][k] = 0.0f;
    }
    g_Lights.direction[light][3] = 1.0f;
    g_Lights.posRange[light][3] = 0.0f;
    StoreColour(light, colour);
    g_Lights.type[light] = 0;
    g_StateManager.SetDirectionalLight(light, u[0], u[1], u[2], colour | kOpaque);
}

void F_draw_light_define_point(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t light = LightIndex(args);
    if (light < 0) return;
    const float x = QXGF(args, 1), y = QXGF(args, 2), z = QXGF(args, 3), range = QXGF(args, 4);
    const uint32_t colour = QXGU32(args, 5);
    for (float& c : g_Lights.direction[light]) c = 0.0f;
    const float posRange[4] = {x, y, z, range};
    for (int k = 0; k < 4; ++k) g_Lights.posRange[light][k] = posRange[k];
    StoreColour(light, colour);
    g_Lights.type[light] = 1;
    g_StateManager.SetPointLight(light, x, y, z, range, colour | kOpaque);
}

void F_draw_light_enable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t light = LightIndex(args);
    if (light < 0) return;
    const bool on = QXGB(args, 1);
    g_Lights.enabled[light] = on ? 1.0f : 0.0f;
    g_StateManager.EnableLight(light, on);
}

void F_draw_set_lighting(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_Lights.lighting = QXGB(args, 0);
    GR_SetLighting(g_Lights.lighting);
}

void F_draw_light_get_ambient(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_Lights.ambient);
}

// [enabled, type, x, y, z, w of the position block (point) or the direction
// block, colour word with each channel x 255 truncated].
void F_draw_light_get(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_CountIs(argc, 1, "draw_light_get() - wrong number of arguments - should take light index")) return;
    const int32_t light = QXGI32(args, 0);
    if (light < 0 || light >= SCRIPT_LIGHT_COUNT) {
        Error_Raise("draw_light_get() - light index out of range");
        return;
    }
    const float* block = g_Lights.type[light] == 1 ? g_Lights.posRange[light] : g_Lights.direction[light];
    double colour = 0.0;
    for (int channel = 3; channel >= 0; --channel)
        colour = colour * 256.0 + static_cast<uint32_t>(g_Lights.colour[light][channel] * 255.0f);
    const double values[7] = {g_Lights.enabled[light], static_cast<double>(g_Lights.type[light]),
                              block[0], block[1], block[2], block[3], colour};
    CreateRealArray(result, 7, values);
}

void F_draw_get_lighting(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_Lights.lighting ? 1.0 : 0.0);
}

const BuiltinTableRow kLightRows[] = {
    {"draw_light_define_ambient", F_draw_light_define_ambient, 1},
    {"draw_light_define_direction", F_draw_light_define_direction, 5},
    {"draw_light_define_point", F_draw_light_define_point, 6},
    {"draw_light_enable", F_draw_light_enable, 2},
    {"draw_set_lighting", F_draw_set_lighting, 1},
    {"draw_light_get_ambient", F_draw_light_get_ambient, 0},
    {"draw_light_get", F_draw_light_get, 1},
    {"draw_get_lighting", F_draw_get_lighting, 0},
};

} // namespace

std::span<const BuiltinTableRow> Light_BuiltinRows() { return kLightRows; }
