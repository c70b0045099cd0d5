#include "engine/buffer/buffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/mutex.h"

namespace {

Mutex& AllocLock()
{
    static Mutex lock("Buffer_Alloc");
    return lock;
}

// A slot taken by Buffer_AllocSlot but not yet filled.
Buffer_Standard* const kTaken = reinterpret_cast<Buffer_Standard*>(uintptr_t(1));

Buffer_Standard** g_Slots = nullptr;
int32_t g_Capacity = 0;

Buffer_Standard* SlotBuffer(int32_t id)
{
    std::lock_guard<Mutex> guard(AllocLock());
    if (id < 0 || id >= g_Capacity) return nullptr;
    Buffer_Standard* buffer = g_Slots[id];
    return buffer == kTaken ? nullptr : buffer;
}

} // namespace

int32_t Buffer_AllocSlot()
{
    std::lock_guard<Mutex> guard(AllocLock());
    for (int32_t i = 0; i < g_Capacity; ++i) {
        if (!g_Slots[i]) {
            g_Slots[i] = kTaken;
            return i;
        }
    }
    const int32_t slot = g_Capacity;
    const int32_t capacity = g_Capacity == 0 ? 32 : g_Capacity * 2;
    auto* slots = static_cast<Buffer_Standard**>(
        MemoryManager::Alloc(sizeof(Buffer_Standard*) * size_t(capacity), __FILE__, __LINE__, true));
    if (g_Slots) std::memcpy(slots, g_Slots, sizeof(Buffer_Standard*) * size_t(g_Capacity));
    MemoryManager::Free(g_Slots);
    g_Slots = slots;
    g_Capacity = capacity;
    g_Slots[slot] = kTaken;
    return slot;
}

void Buffer_SetSlot(int32_t id, Buffer_Standard* buffer)
{
    std::lock_guard<Mutex> guard(AllocLock());
    if (id >= 0 && id < g_Capacity) g_Slots[id] = buffer;
}

int32_t Buffer_Adopt(Buffer_Standard* buffer)
{
    const int32_t id = Buffer_AllocSlot();
    Buffer_SetSlot(id, buffer);
    return id;
}

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment)
{
    if (kind < eBufferKind_Fixed || kind > eBufferKind_VBuffer) {
        Error_Raise("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                    "buffer_vbuffer");
        return -1;
    }
    Buffer_Standard* buffer = kind == eBufferKind_Fast ? new Buffer_Fast(size, alignment)
                                                       : new Buffer_Standard(size, kind, alignment);
    return Buffer_Adopt(buffer);
}

int32_t Buffer_CreateFromMemory(uint8_t* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    Buffer_Standard* buffer;
    if (kind == eBufferKind_Fast) {
        buffer = new Buffer_Fast(size, alignment);
        buffer->WriteBlock(eBufferType_U8, bytes, size);
        if (owns) MemoryManager::Free(bytes);
    } else {
        buffer = new Buffer_Standard(bytes, size, kind, alignment, owns);
    }
    buffer->usedSize = buffer->size;
    return Buffer_Adopt(buffer);
}

Buffer_Standard* Buffer_Get(int32_t id)
{
    return SlotBuffer(id);
}

void Buffer_Free(int32_t id)
{
    Buffer_Standard* buffer = nullptr;
    {
        std::lock_guard<Mutex> guard(AllocLock());
        if (id < 0 || id >= g_Capacity || g_Slots[id] == kTaken) return;
        buffer = g_Slots[id];
        g_Slots[id] = nullptr;
    }
    delete buffer;
}

void Buffer_FreeAll()
{
    for (int32_t i = 0; i < g_Capacity; ++i) Buffer_Free(i);
}

int32_t Buffer_Count()
{
    std::lock_guard<Mutex> guard(AllocLock());
    int32_t count = 0;
    for (int32_t i = 0; i < g_Capacity; ++i) count += g_Slots[i] && g_Slots[i] != kTaken ? 1 : 0;
    return count;
}

int32_t Buffer_Capacity()
{
    std::lock_guard<Mutex> guard(AllocLock());
    return g_Capacity;
}

int32_t Buffer_WriteBlockByIndex(int32_t id, const void* bytes, int32_t size)
{
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Raise("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->WriteBlock(eBufferType_U8, bytes, size);
}

int32_t Direct_buffer_write(int32_t id, int32_t type, const RValue& value)
{
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Raise("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->Write(type, value);
}

int32_t Buffer_WriteText(Buffer_Standard* buffer, const char* text)
{
    RValue value;
    RValue_SetString(&value, text ? text : "");
    const int32_t code = buffer->Write(eBufferType_Text, value);
    RValue_Release(&value);
    return code;
}

int32_t Buffer_GetSize(Buffer_Standard* buffer)
{
    return buffer->size;
}

int32_t Buffer_ReadBytes(Buffer_Standard* buffer, void* out, int32_t n)
{
    return buffer->ReadRaw(out, 1, n);
}

