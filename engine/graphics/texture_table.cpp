#include "engine/graphics/texture_table.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/memory_manager.h"
#include "engine/graphics/texture.h"

namespace {

std::vector<std::unique_ptr<TextureSlot>> g_slots;

float Inverse(int32_t size)
{
    return size > 0 ? 1.0f / float(size) : 0.0f;
}

// Gives the texture a slot showing an image of imageWidth x imageHeight
// whose coordinates refer to uvWidth x uvHeight.
int32_t Attach(CTexture* texture, int32_t imageWidth, int32_t imageHeight, int32_t uvWidth, int32_t uvHeight)
{
    const int32_t index = TextureSlot_Alloc();
    TextureSlot& slot = *g_slots[size_t(index)];
    slot.texture = texture;
    slot.width = int16_t(imageWidth);
    slot.height = int16_t(imageHeight);
    slot.inverseWidth = Inverse(uvWidth);
    slot.inverseHeight = Inverse(uvHeight);
    slot.valid = 1;
    texture->slot = index;
    return index;
}

int32_t AddBlob(const uint8_t* blob, uint32_t size, bool allowScale)
{
    TextureDesc desc;
    CTexture* texture = Texture_CreateFromBlob(blob, size, &desc, allowScale);
    if (texture == nullptr) return -1;
    return Attach(texture, desc.width, desc.height, texture->width, texture->height);
}

} // namespace

int32_t TextureSlot_Alloc()
{
    for (size_t i = 0; i < g_slots.size(); ++i) {
        if (g_slots[i]->valid == 0) {
            *g_slots[i] = TextureSlot{};
            return int32_t(i);
        }
    }
    g_slots.push_back(std::make_unique<TextureSlot>());
    return int32_t(g_slots.size() - 1);
}

int32_t Texture_SlotCount()
{
    return int32_t(g_slots.size());
}

int32_t Texture_AddFromData(const uint8_t* blob, uint32_t size, bool allowScale)
{
    return AddBlob(blob, size, allowScale);
}

int32_t Texture_AddFromDataNoScale(const uint8_t* blob, uint32_t size)
{
    return AddBlob(blob, size, false);
}

int32_t Texture_AddFromPixels(int32_t width, int32_t height, const void* data, uint32_t byteCount)
{
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 == byteCount) {
        TextureDesc desc;
        CTexture* texture = Texture_CreateFromPixels(static_cast<const uint32_t*>(data), width, height, &desc);
        return Attach(texture, width, height, texture->width, texture->height);
    }
    if (data == nullptr || byteCount == 0) return -1;
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager::Alloc(byteCount, __FILE__, __LINE__, false));
    std::memcpy(copy, data, byteCount);
    TextureDesc desc;
    CTexture* texture = Texture_CreateFromBlob(copy, byteCount, &desc, false);
    if (texture == nullptr) {
        MemoryManager::Free(copy);
        return -1;
    }
    texture->ownsSource = true;
    return Attach(texture, desc.width, desc.height, texture->width, texture->height);
}

int32_t Texture_AddFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha)
{
    if (width <= 0 || height <= 0 || alpha == nullptr) return -1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
    CTexture* texture = Texture_Create(width, height, 1, 0, TEXFMT_RGBA8);
    Texture_UpdatePixels(texture, width, height, pixels.data());
    const int32_t slot = Attach(texture, width, height, texture->width, texture->height);
    if (Texture_GetDevice() != nullptr) {
        SetupD3DTexture(texture, -1);
        if (texture->device == nullptr) {
            Texture_FreeSlot(slot);
            return -1;
        }
    }
    return slot;
}

int32_t Texture_AddBlank(int32_t width, int32_t height, bool isTarget, bool depth)
{
    CTexture* texture = isTarget ? Texture_Create(width, height, 0,
                                                  TEXCREATE_TARGET | (depth ? TEXCREATE_DEPTH : 0u), TEXFMT_RGBA8)
                                 : Texture_Create(width, height, 1, 0, TEXFMT_RGBA8);
    return Attach(texture, width, height, texture->width, texture->height);
}

int32_t Texture_AddForRecord(CTexture* texture, int32_t width, int32_t height)
{
    return Attach(texture, width, height, width, height);
}

bool Texture_Exists(int32_t slot)
{
    return Texture_GetSlot(slot) != nullptr;
}

TextureSlot* Texture_GetSlot(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= g_slots.size()) return nullptr;
    TextureSlot* entry = g_slots[size_t(slot)].get();
    return entry->valid != 0 ? entry : nullptr;
}

CTexture* Texture_GetRecord(int32_t slot)
{
    const TextureSlot* entry = Texture_GetSlot(slot);
    return entry != nullptr ? entry->texture : nullptr;
}

float Texture_GetUVWidth(int32_t slot)
{
    const TextureSlot* entry = Texture_GetSlot(slot);
    return entry != nullptr ? float(entry->width) * entry->inverseWidth : 1.0f;
}

float Texture_GetUVHeight(int32_t slot)
{
    const TextureSlot* entry = Texture_GetSlot(slot);
    return entry != nullptr ? float(entry->height) * entry->inverseHeight : 1.0f;
}

void Texture_FreeSlot(int32_t slot)
{
    TextureSlot* entry = Texture_GetSlot(slot);
    if (entry == nullptr) return;
    if (!Texture_Free(entry->texture)) return;
    entry->texture = nullptr;
    entry->valid = 0;
}

void Texture_FreeAll()
{
    for (size_t i = 0; i < g_slots.size(); ++i) Texture_FreeSlot(int32_t(i));
    Texture_FreeTable();
    if (Texture_GetCallbacks().clearSurfaces != nullptr) Texture_GetCallbacks().clearSurfaces();
}

void Texture_FreeTable()
{
    for (const std::unique_ptr<TextureSlot>& slot : g_slots) {
        if (slot->valid != 0 && slot->texture != nullptr) slot->texture->slot = -1;
    }
    g_slots.clear();
}

void Texture_PreloadSlot(int32_t) {}

void Texture_SetSlotPriority(int32_t, int32_t) {}
