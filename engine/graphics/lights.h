// The light set-up that scripts define: eight lights (directional or point)
// with an ambient colour and a lighting flag, kept in the form the shader
// manager uploads to a game shader's dk_ uniforms. Every change is also told
// to the device-state block (g_StateManager), which keeps its own copies for
// the built-in shaders. All zero at start-up but the ambient colour, which
// is white. g_Lights is plain data of the process; main thread only.
#pragma once

#include <cstdint>

constexpr int SCRIPT_LIGHT_COUNT = 8;

struct LightStore {
    float enabled[SCRIPT_LIGHT_COUNT] = {};       // 0.0 or 1.0
    int32_t type[SCRIPT_LIGHT_COUNT] = {};        // 0 directional, 1 point
    float direction[SCRIPT_LIGHT_COUNT][4] = {};  // the negated unit direction, w 1; point lights 0
    float posRange[SCRIPT_LIGHT_COUNT][4] = {};   // x, y, z, range; directional lights 0
    float colour[SCRIPT_LIGHT_COUNT][4] = {};     // red, green, blue bytes / 255, alpha 1
    bool lighting = false;
    uint32_t ambient = 0xFFFFFFFFu;
};

extern LightStore g_Lights;

// Back to the start-up values (the device-state block is not told).
void Lights_Reset();
