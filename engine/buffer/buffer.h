// Script byte buffers, held by integer id: typed reads and writes at a
// position that advances, IBuffer (value_buffer.h) being the face the
// saved-state code uses. The buffer module is not built yet: no buffer
// exists, Buffer_Get reports once and answers null, and the other routines
// report and do nothing. The buffer table owns its buffers. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;

// The buffer of a script id; null when no buffer has that id.
IBuffer* Buffer_Get(int32_t id);
// buffer_write of buffer_text: text without its terminator at the position,
// which advances; 0, or -1 when the buffer cannot take it.
int32_t Buffer_WriteText(IBuffer* buffer, const char* text);
// The buffer's size in bytes.
int32_t Buffer_GetSize(IBuffer* buffer);
// Copies up to n bytes from the position (which advances) into out;
// answers the count copied.
int32_t Buffer_ReadBytes(IBuffer* buffer, void* out, int32_t n);
// Shutdown: frees every buffer.
void Buffer_FreeAll();
// Buffers in use (the resource report).
int32_t Buffer_Count();
