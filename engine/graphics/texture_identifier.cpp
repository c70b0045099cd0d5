#include "engine/graphics/texture_identifier.h"

#include "engine/graphics/texture.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"

bool TextureId_IsSlot(intptr_t id)
{
    return id == -1 || static_cast<uint64_t>(static_cast<int64_t>(id)) <= static_cast<uint64_t>(Texture_SlotCount());
}

const TPageEntry* TextureId_Entry(intptr_t id)
{
    if (TextureId_IsSlot(id)) return nullptr;
    const TPageEntry* entry = reinterpret_cast<const TPageEntry*>(id);
    return TPageEntry_IsLive(entry) ? entry : nullptr;
}

int32_t TextureId_Slot(intptr_t id)
{
    const TPageEntry* entry = TextureId_Entry(id);
    const int32_t slot = entry ? entry->texture : TextureId_IsSlot(id) ? static_cast<int32_t>(id) : -1;
    return Texture_Exists(slot) ? slot : -1;
}

CTexture* TextureId_Texture(intptr_t id)
{
    const int32_t slot = TextureId_Slot(id);
    return slot >= 0 ? Texture_GetRecord(slot) : nullptr;
}

void TextureId_EntryUVs(const TPageEntry* entry, double out[8])
{
    static const double kDefault[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const CTexture* page = entry && Texture_Exists(entry->texture) ? Texture_GetRecord(entry->texture) : nullptr;
    if (!page || page->width <= 0 || page->height <= 0) {
        for (int i = 0; i < 8; ++i) out[i] = kDefault[i];
        return;
    }
    // Single-precision inverses and products, as the quad emitters use.
    const float inverseWidth = 1.0f / static_cast<float>(page->width);
    const float inverseHeight = 1.0f / static_cast<float>(page->height);
    out[0] = static_cast<float>(entry->sourceX) * inverseWidth;
    out[1] = static_cast<float>(entry->sourceY) * inverseHeight;
    out[2] = static_cast<float>(entry->sourceX + entry->targetWidth) * inverseWidth;
    out[3] = static_cast<float>(entry->sourceY + entry->targetHeight) * inverseHeight;
    out[4] = entry->targetX;
    out[5] = entry->targetY;
    // A zero bounding size (no frame) counts as untrimmed rather than dividing by 0.
    out[6] = entry->boundingWidth > 0 ? double(entry->sourceWidth) / entry->boundingWidth : 1.0;
    out[7] = entry->boundingHeight > 0 ? double(entry->sourceHeight) / entry->boundingHeight : 1.0;
}
