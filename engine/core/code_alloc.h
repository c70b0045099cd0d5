// Small shared routines beside the value runtime: the allocation entry points
// that compiled code and the value runtime use (memory-manager blocks tagged
// with the source "Code_Main"; compiled code frees its temporary texts with
// Code_Free), the environment lookup and bounded formatting. Each returned
// block belongs to the caller, who frees it with Code_Free (or
// MemoryManager::Free). Safe on any thread (the memory manager locks).
#pragma once

#include <cstddef>

// A block of size bytes, not cleared.
void* Code_Alloc(size_t size);
// Grows the block to size bytes (the memory manager never shrinks one).
void* Code_ReAlloc(void* block, size_t size);
void Code_Free(void* block);

// The value of the environment variable as a new UTF-8 memory-manager block,
// or null when the variable is unset (or the name is null).
char* Env_GetVariableUTF8(const char* name);

// Formats into buffer (size bytes) and returns the length, or -1 when the text
// did not fit or formatting failed. The buffer is NUL-terminated whenever
// size > 0, also when the text was cut.
int Format_String(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
