// The texture table: script-visible texture slots (small integer indices)
// that sprites, fonts, backgrounds and surfaces hold. A slot keeps the image
// size and the inverse texture size from which texture coordinates are made
// (a pixel position times the inverse size; the image's right edge is
// width x inverse width, below 1 when the texture was padded to a power of
// two). A valid slot owns its CTexture: freeing the slot frees the texture.
// Slots are reused lowest first. Every index outside the table, or of a
// freed slot, means no texture. Main thread only.
#pragma once

#include <cstdint>

struct CTexture;

struct TextureSlot {
    CTexture* texture = nullptr;
    int16_t width = 0; // the image size, not the texture size
    int16_t height = 0;
    float inverseWidth = 0.0f; // 1 / the size the texture coordinates refer to
    float inverseHeight = 0.0f;
    uint8_t valid = 0;
};

// The first free slot, or a new zeroed one at the end.
int32_t TextureSlot_Alloc();
int32_t Texture_SlotCount();

// A slot over a "RAW " or PNG blob (not copied; it must outlive the slot).
// -1, and no slot taken, when the blob is not a texture.
int32_t Texture_AddFromData(const uint8_t* blob, uint32_t size, bool allowScale);
int32_t Texture_AddFromDataNoScale(const uint8_t* blob, uint32_t size);
// byteCount == width x height x 4: a power-of-two texture holding a copy of
// the pixels. Otherwise the bytes are a blob, copied and owned by the
// texture, never scaled. -1 when they are not a texture.
int32_t Texture_AddFromPixels(int32_t width, int32_t height, const void* data, uint32_t byteCount);
// White pixels whose alpha is the given bytes (rows of width bytes); a
// power-of-two texture with mip cap 1, uploaded at once when a device is
// attached (-1 and no slot when that fails).
int32_t Texture_AddFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha);
// A texture without contents: a power-of-two texture with a pixel buffer and
// mip cap 1, or (isTarget) a render target of exactly that size, with a
// depth buffer when depth is set.
int32_t Texture_AddBlank(int32_t width, int32_t height, bool isTarget, bool depth = false);
// A slot for an existing texture whose coordinates refer to width x height.
int32_t Texture_AddForRecord(CTexture* texture, int32_t width, int32_t height);

bool Texture_Exists(int32_t slot);
TextureSlot* Texture_GetSlot(int32_t slot);
CTexture* Texture_GetRecord(int32_t slot);
// The image's extent in texture coordinates; 1 for no texture.
float Texture_GetUVWidth(int32_t slot);
float Texture_GetUVHeight(int32_t slot);

// Frees the slot's texture and marks the slot free; the slot stays when the
// texture cannot be freed (it is a bound surface target).
void Texture_FreeSlot(int32_t slot);
// Every valid slot's texture, then the table; clears the surface table.
void Texture_FreeAll();
// The table only: the textures stay in the texture list.
void Texture_FreeTable();

// texture_preload and texture_set_priority: hooks that do nothing on this
// platform; upload still happens on first use.
void Texture_PreloadSlot(int32_t slot);
void Texture_SetSlotPriority(int32_t slot, int32_t priority);
