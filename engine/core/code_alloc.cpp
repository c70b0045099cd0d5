#include "engine/core/code_alloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/memory_manager.h"

void* Code_Alloc(size_t size)
{
    return MemoryManager::Alloc(size, "Code_Main", __LINE__, false);
}

void* Code_ReAlloc(void* block, size_t size)
{
    return MemoryManager::ReAlloc(block, size, "Code_Main", __LINE__);
}

void Code_Free(void* block)
{
    MemoryManager::Free(block);
}

char* Env_GetVariableUTF8(const char* name)
{
    if (!name) return nullptr;
    // The environment is UTF-8 here already; no conversion is needed.
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    size_t length = std::strlen(value);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, "Code_Main", __LINE__, true));
    std::memcpy(copy, value, length);
    return copy;
}

int Format_String(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) >= size) return -1;
    return written;
}
