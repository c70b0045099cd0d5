#include "engine/graphics/buffer_surface.h"

#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/buffer/buffer_builtins.h"
#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/graphics/display.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"

namespace {

CTexture* SurfaceTexture(int32_t surface)
{
    const CSurface* record = Surface_Get(surface);
    return record ? Texture_GetRecord(record->textureSlot) : nullptr;
}

// The buffer and surface of a call, or the error and null.
Buffer_Standard* BufferAndSurface(const RValue* args, int32_t* surface)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (!buffer) return nullptr;
    *surface = QXGI32(args, 1);
    if (!Surface_Exists(*surface)) {
        Error_Raise("surface does not exist %d", *surface);
        return nullptr;
    }
    return buffer;
}

} // namespace

void Buffer_GetSurface(Buffer_Standard* buffer, int32_t surface)
{
    if (!Surface_Exists(surface)) return;
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    const std::vector<uint32_t> pixels = GR_ReadPixels(SurfaceTexture(surface), 0, 0, width, height);
    if (pixels.empty()) return;
    for (int32_t row = 0; row < height; ++row) {
        if (buffer->WriteBlock(eBufferType_U8, &pixels[size_t(row) * size_t(width)], width * 4) != BUFFER_OK) return;
    }
}

void Buffer_SetSurface(Buffer_Standard* buffer, int32_t surface, int32_t offset)
{
    if (!Surface_Exists(surface)) return;
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    const int64_t bytes = int64_t(width) * height * 4;
    if (offset < 0 || width <= 0 || height <= 0 || int64_t(offset) + bytes > buffer->size) return;
    GR_WritePixels(buffer->data + offset, SurfaceTexture(surface), 0, 0, width, height);
}

void F_buffer_get_surface(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t surface = -1;
    Buffer_Standard* buffer = BufferAndSurface(args, &surface);
    if (!buffer) return;
    buffer->Seek(eBufferSeek_Start, QXGI32(args, 2));
    Buffer_GetSurface(buffer, surface);
}

void F_buffer_set_surface(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t surface = -1;
    Buffer_Standard* buffer = BufferAndSurface(args, &surface);
    if (buffer) Buffer_SetSurface(buffer, surface, QXGI32(args, 2));
}
