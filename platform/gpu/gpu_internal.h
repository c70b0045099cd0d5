// Internals shared by the GPU device layer's .cpp files: the format table
// (what each GpuFormat is to GL as texture and as vertex input) and the linked
// program of a vertex and pixel shader pair. Not for use outside platform/gpu.
// The device owns every GpuProgram; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_gl.h"
#include "platform/gpu/gpu_types.h"

struct GpuFormatInfo {
    GpuFormat format;
    // As a texture (internalFormat 0: not a texture format).
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
    uint32_t bytesPerPixel;  // 0 when block-compressed
    uint32_t blockBytes;     // bytes per 4 x 4 block when block-compressed
    bool depth;
    // As a vertex input (components 0: not a vertex format).
    GLint components;
    GLenum componentType;
    bool normalized;
    bool integer;
};

// Null for a format the layer does not know.
const GpuFormatInfo* GpuFormat_Find(GpuFormat format);

// Size in bytes of one row of a mip level (a row of blocks when compressed).
uint32_t GpuFormat_RowBytes(const GpuFormatInfo& info, uint32_t width);
uint32_t GpuFormat_Rows(const GpuFormatInfo& info, uint32_t height);

inline uint32_t GpuMipSize(uint32_t size, uint32_t level)
{
    const uint32_t scaled = size >> level;
    return scaled > 0 ? scaled : 1;
}

// A vertex and pixel shader linked together, with what the context needs to
// feed it. Vertex inputs have the locations 0..n-1 in the vertex shader's order.
struct GpuProgram {
    struct Input {
        std::string semantic;
        uint32_t index = 0;
        bool integer = false;
    };
    GLuint name = 0;
    bool failed = false;    // linking or binding failed; drawing with it draws nothing
    bool reported = false;  // an input-layout mismatch was printed
    GLint flipLocation = -1;
    float flip = 0.0f;  // last value of the flip uniform; 0 before the first draw
    std::vector<Input> inputs;
};

// Upper-case copy of an ASCII name.
std::string GpuUpperCase(const char* text);
