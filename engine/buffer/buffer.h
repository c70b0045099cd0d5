// The buffer table: script ids are slot indices of one process-wide array of
// buffer objects (buffer_object.h). The array starts absent, becomes 32 slots
// at the first allocation and doubles when full; slots are never compacted,
// so an id stays valid until its buffer is deleted. The "Buffer_Alloc" lock
// guards slot allocation and lookups (another thread may grow the array);
// the buffers themselves are used on the main thread only. The table owns
// its buffers.
#pragma once

#include <cstdint>

#include "engine/buffer/buffer_object.h"

// Under the lock, the first free slot (the array grows when none is free),
// marked taken; the caller stores its buffer with Buffer_SetSlot.
int32_t Buffer_AllocSlot();
void Buffer_SetSlot(int32_t id, Buffer_Standard* buffer);
// A new buffer's id; a kind outside 0..4 raises "Unknown buffer type, ..."
// and answers -1 with no slot taken.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// Kind 3 copies the bytes into a new fast buffer (position at the end) and
// frees them when owned; other kinds wrap them (position 0). Used size is
// the size.
int32_t Buffer_CreateFromMemory(uint8_t* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment);
// A buffer object of an id, the table taking it; its id.
int32_t Buffer_Adopt(Buffer_Standard* buffer);
// The buffer of a script id; null when no buffer has that id.
Buffer_Standard* Buffer_Get(int32_t id);
void Buffer_Free(int32_t id);
// Shutdown: frees every buffer.
void Buffer_FreeAll();
// Buffers in use (the resource report among others).
int32_t Buffer_Count();
// The current capacity of the table (0 before the first allocation).
int32_t Buffer_Capacity();
// WriteBlock of buffer_u8; a missing id raises "Illegal Buffer Index %d", -1.
int32_t Buffer_WriteBlockByIndex(int32_t id, const void* bytes, int32_t size);
// buffer_write's entry for compiled code: Write's code, or the index error
// and -1.
int32_t Direct_buffer_write(int32_t id, int32_t type, const RValue& value);

// buffer_write of buffer_text: text without its terminator at the position,
// which advances; 0, or a negative code when the buffer cannot take it.
int32_t Buffer_WriteText(Buffer_Standard* buffer, const char* text);
// The buffer's size in bytes.
int32_t Buffer_GetSize(Buffer_Standard* buffer);
// Copies up to n bytes from the position (which advances) into out;
// answers the count copied.
int32_t Buffer_ReadBytes(Buffer_Standard* buffer, void* out, int32_t n);
