#include "engine/graphics/texture_identifier.h"

#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"

bool TextureId_IsSlot(intptr_t id)
{
    return id == -1 || static_cast<uint64_t>(static_cast<int64_t>(id)) <= static_cast<uint64_t>(Texture_SlotCount());
}

const TPageEntry* TextureId_Entry(intptr_t id)
{
    (void)id;
    return nullptr;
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
