// The surface side of buffers: buffer_get_surface appends a surface's pixels
// (4 bytes each, red, green, blue, alpha, rows from the top) to a buffer at
// an offset, buffer_set_surface writes them back, both through the one
// texture read-back and write of the display (GR_ReadPixels,
// GR_WritePixels). The buffer and the surface stay their tables'. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

class Buffer_Standard;

// Appends the whole surface at the buffer's position row by row; a row
// that does not fit in a non-grow buffer ends the copy.
void Buffer_GetSurface(Buffer_Standard* buffer, int32_t surface);
// The bytes from offset into the whole surface; nothing when they do not
// all lie inside the buffer.
void Buffer_SetSurface(Buffer_Standard* buffer, int32_t surface, int32_t offset);

ENGINE_BUILTIN(buffer_get_surface);
ENGINE_BUILTIN(buffer_set_surface);
