#include "engine/scene/texture_coord_builtins.h"

#include <cmath>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture_identifier.h"
#include "engine/graphics/texture_table.h"
#include "engine/world/instance.h"

namespace {

constexpr int32_t kKindBitmap = 0;
constexpr int32_t kKindVector = 1;
constexpr int32_t kKindSkeleton = 2;

void SetIdentifier(RValue* result, intptr_t id)
{
    RValue_Release(result);
    result->ptr = reinterpret_cast<void*>(id);
    result->flags = 0;
    result->kind = VALUE_PTR;
}

void ReturnUVs(RValue* result, const TPageEntry* entry, int32_t count)
{
    double uvs[8];
    TextureId_EntryUVs(entry, uvs);
    CreateRealArray(result, count, uvs);
}

// A subimage below 0 is the calling instance's image index, floored.
int32_t Subimage(CInstance* self, const RValue* args)
{
    const int32_t subimage = QXGI32(args, 1);
    if (subimage >= 0 || !self) return subimage;
    return Real_TruncateToInt32(std::floor(self->GetImageIndex()));
}

const CSprite* SpriteArgument(const RValue* args)
{
    const CSprite* sprite = Sprite_Get(QXGI32(args, 0));
    if (!sprite) Error_Raise("Trying to get texture from non-existing sprite.");
    return sprite;
}

CFontDK* FontArgument(const RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    if (Font_Exists(index)) return Font_Get(index);
    Error_Raise("trying to get texture from non-existing font");
    return nullptr;
}

const CBackground* BackgroundArgument(const RValue* args)
{
    const CBackground* background = Background_Get(QXGI32(args, 0));
    if (!background) Error_Raise("Trying to get texture from non-existing background.");
    return background;
}

intptr_t BackgroundIdentifier(const CBackground& background)
{
    const BackgroundTexture texture = background.GetTexture();
    return texture.entry ? reinterpret_cast<intptr_t>(texture.entry) : intptr_t(texture.slot);
}

void F_sprite_get_texture(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t subimage = Subimage(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (!sprite) return;
    if (sprite->spriteKind == kKindVector) {
        Error_Raise("sprite_get_texture: not supported for vector sprites");
        return;
    }
    if (sprite->spriteKind == kKindSkeleton) {
        Error_Raise("sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    const SpriteTexture texture = sprite->GetTexture(subimage);
    SetIdentifier(result, texture.entry ? reinterpret_cast<intptr_t>(texture.entry) : intptr_t(texture.slot));
}

// The frame is the subimage modulo the frame count, made non-negative.
void F_sprite_get_uvs(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const int32_t subimage = Subimage(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (!sprite) return;
    if (sprite->spriteKind != kKindBitmap) {
        Error_Raise("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    const TPageEntry* entry = nullptr;
    if (sprite->frameCount > 0) {
        int32_t frame = subimage % sprite->frameCount;
        if (frame < 0) frame += sprite->frameCount;
        if (size_t(frame) < sprite->frameEntries.size()) entry = sprite->frameEntries[size_t(frame)];
    }
    ReturnUVs(result, entry, 8);
}

void F_font_get_texture(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CFontDK* font = FontArgument(args)) SetIdentifier(result, font->GetTexture());
}

// Entered with 2 arguments; only the font is read.
void F_font_get_uvs(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontDK* font = FontArgument(args);
    if (font) ReturnUVs(result, TextureId_Entry(font->GetTexture()), 4);
}

void F_tileset_get_texture(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CBackground* background = BackgroundArgument(args)) SetIdentifier(result, BackgroundIdentifier(*background));
}

void F_tileset_get_uvs(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CBackground* background = BackgroundArgument(args);
    if (background) ReturnUVs(result, TextureId_Entry(BackgroundIdentifier(*background)), 8);
}

void F_texture_get_uvs(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReturnUVs(result, TextureId_Entry(Arg_GetPtrOrInt(args, 0)), 8);
}

void F_texture_get_width(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Texture_GetUVWidth(TextureId_Slot(Arg_GetPtrOrInt(args, 0))));
}

void F_texture_get_height(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Texture_GetUVHeight(TextureId_Slot(Arg_GetPtrOrInt(args, 0))));
}

void F_texture_preload(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Texture_PreloadSlot(TextureId_Slot(Arg_GetPtrOrInt(args, 0)));
}

void F_texture_set_priority(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Texture_SetSlotPriority(TextureId_Slot(Arg_GetPtrOrInt(args, 0)), QXGI32(args, 1));
}

void F_texture_global_scale(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t scale = QXGI32(args, 0);
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Raise("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    g_TextureGlobalScale = scale;
}

const BuiltinTableRow kGraphicsRows[] = {
    {"sprite_get_uvs", F_sprite_get_uvs, 2},
    {"font_get_uvs", F_font_get_uvs, 2},
    {"sprite_get_texture", F_sprite_get_texture, 2},
    {"font_get_texture", F_font_get_texture, 1},
    {"texture_get_width", F_texture_get_width, 1},
    {"texture_get_height", F_texture_get_height, 1},
    {"texture_preload", F_texture_preload, 1},
    {"texture_set_priority", F_texture_set_priority, 2},
    {"texture_global_scale", F_texture_global_scale, 1},
    {"texture_get_uvs", F_texture_get_uvs, 1},
};

const BuiltinTableRow kTilesetRows[] = {
    {"tileset_get_texture", F_tileset_get_texture, 1},
    {"tileset_get_uvs", F_tileset_get_uvs, 1},
};

} // namespace

std::span<const BuiltinTableRow> TextureCoord_GraphicsRows() { return kGraphicsRows; }

void TilesetTexture_RegisterFunctions() { Function_AddTable(kTilesetRows); }
