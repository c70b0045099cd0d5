// The built-in shader set as GLSL 330 text for the GPU device layer: four
// vertex/pixel pairs (colour, textured, model, lit model) that draw
// everything while no game shader is set. They read the built-in constant
// buffers of the device-state block (state_objects.h) at fixed slots, take
// positions as row vectors (p x M, matrices declared row_major, as the
// engine stores them) and name their vertex inputs by semantic. Constant
// data only; the shader manager compiles it.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu_types.h"

enum BuiltinShaderPair : int {
    BUILTIN_COLOUR = 0,    // POSITION, COLOR
    BUILTIN_TEXTURED = 1,  // POSITION, COLOR, TEXCOORD; simpleTexture at slot 0
    BUILTIN_MODEL = 2,     // POSITION, NORMAL, COLOR, TEXCOORD
    BUILTIN_LIT_MODEL = 3, // as the model pair, lit by the lighting buffer
    BUILTIN_PAIR_COUNT = 4,
};

// Constant-buffer slots of the built-in set.
constexpr uint32_t CB_SLOT_TRANSFORM = 0;       // vertex stage
constexpr uint32_t CB_SLOT_VERTEX_MATERIAL = 1; // vertex stage
constexpr uint32_t CB_SLOT_LIGHTING = 2;        // vertex stage
constexpr uint32_t CB_SLOT_PIXEL_MATERIAL = 0;  // pixel stage

struct BuiltinShaderSource {
    const char* vertex;
    const char* pixel;
};

extern const BuiltinShaderSource g_BuiltinShaderSources[BUILTIN_PAIR_COUNT];

// Binding tables shared by every pair (entries a stage does not declare are
// ignored by the device layer).
extern const GpuShaderBinding g_BuiltinVertexBindings[3];
extern const GpuShaderBinding g_BuiltinPixelBindings[2];
