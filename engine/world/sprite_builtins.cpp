#include "engine/world/sprite_builtins.h"

#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_runtime.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/skeleton.h"
#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/sequence/sequence.h"
#include "engine/world/asset_builtins.h"
#include "engine/world/collision_tree.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"

namespace {

bool Above0(const RValue* args, int32_t i) { return QXGR(args, i) > 0.0; }

CSprite* SpriteArg(const RValue* args, int32_t i = 0) { return Sprite_Get(QXGI32(args, i)); }

template <typename Read>
void ReadSprite(RValue* result, RValue* args, Read read)
{
    const CSprite* sprite = SpriteArg(args);
    RValue_SetReal(result, sprite ? double(read(*sprite)) : -1.0);
}

// The sprite of argument 0; null after the line "Sprite id %d not found".
CSprite* SpriteOrReport(const RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) g_OutputConsole.Output("Sprite id %d not found\n", index);
    return sprite;
}

// A change of a sprite's origin or box, then its users' boxes refreshed.
template <typename Change>
void ChangeBox(const RValue* args, Change change)
{
    const int32_t index = QXGI32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    change(*sprite);
    Instance_RefreshBBoxForSprite(index);
}

// ---- Prefetch and flush ----

enum class TextureAction { Prefetch, Flush };

const char* ActionName(TextureAction action) { return action == TextureAction::Prefetch ? "prefetch" : "flush"; }

void Apply(TextureAction action, int32_t slot)
{
    CTexture* texture = Texture_GetRecord(slot);
    if (!texture) return;
    if (action == TextureAction::Prefetch) Texture_Prefetch(texture);
    else Texture_Flush(texture);
}

// Steps 3 to 5 for one existing sprite; name is "sprite_prefetch" or the
// "_multi" and flush forms. Answers 0 for a bitmap sprite, -1 otherwise.
double ApplyToSprite(TextureAction action, const char* name, int32_t index, const CSprite& sprite)
{
    if (sprite.spriteKind == SPRITE_KIND_VECTOR) {
        g_OutputConsole.Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
        return -1.0;
    }
    if (sprite.spriteKind == SPRITE_KIND_SKELETON) {
        if (!sprite.skeletonData) {
            g_OutputConsole.Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, index);
            return -1.0;
        }
        const int32_t pages = Skeleton_AtlasPageCount(*sprite.skeletonData);
        for (int32_t page = 0; page < pages; ++page) {
            const int32_t slot = Skeleton_AtlasPageTexture(*sprite.skeletonData, page);
            if (!Texture_GetRecord(slot)) {
                g_OutputConsole.Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", name, index);
                continue;
            }
            Apply(action, slot);
        }
        return -1.0;
    }
    for (int32_t frame = 0; frame < sprite.frameCount; ++frame) {
        const SpriteTexture texture = sprite.GetTexture(frame);
        if (texture.entry) Apply(action, texture.entry->texture);
    }
    return 0.0;
}

void PrefetchOrFlush(RValue* result, RValue* args, TextureAction action)
{
    const char* name = action == TextureAction::Prefetch ? "sprite_prefetch" : "sprite_flush";
    const int32_t index = QXGI32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        g_OutputConsole.Output("%s: Sprite id %d not found\n", name, index);
        RValue_SetReal(result, 0.0);
        return;
    }
    // No queued draw may still use a texture about to be dropped.
    if (action == TextureAction::Flush) GR_Batch_Flush();
    RValue_SetReal(result, ApplyToSprite(action, name, index, *sprite));
}

void PrefetchOrFlushMulti(RValue* result, RValue* args, TextureAction action)
{
    const char* name = action == TextureAction::Prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    RValue_SetReal(result, -1.0);
    const RValue& list = args[0];
    if (list.Kind() != VALUE_ARRAY) {
        g_OutputConsole.Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    if (!list.pArray || (list.pArray->length > 0 && !list.pArray->items)) {
        g_OutputConsole.Output("%s: array parameter invalid\n", name);
        return;
    }
    if (action == TextureAction::Flush) GR_Batch_Flush();
    for (int32_t i = 0; i < list.pArray->length; ++i) {
        const int32_t index = QXGI32(list.pArray->items, i);
        const CSprite* sprite = Sprite_Get(index);
        if (!sprite) {
            g_OutputConsole.Output("%s: Sprite id %d not found\n", name, index);
            continue;
        }
        if (ApplyToSprite(action, name, index, *sprite) != 0.0) return;
    }
    RValue_SetReal(result, 0.0);
}

// ---- Sprites from other sprites ----

// Destination first, then source; false after a raise.
bool CheckPair(const CSprite* dest, const CSprite* src, const char* verb, const char* missing)
{
    if (!dest || !src) {
        Error_Raise("%s", missing);
        return false;
    }
    if (dest->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("%s: not supported for vector sprites - destination sprite is a vector sprite", verb);
        return false;
    }
    if (dest->spriteKind == SPRITE_KIND_SKELETON) {
        Error_Raise("%s: not supported for skeleton based sprites - destination sprite is a skeleton sprite", verb);
        return false;
    }
    if (src->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("%s: not supported for vector sprites - source sprite is a vector sprite", verb);
        return false;
    }
    if (src->spriteKind == SPRITE_KIND_SKELETON) {
        Error_Raise("%s: not supported for skeleton based sprites - source sprite is a skeleton sprite", verb);
        return false;
    }
    return true;
}

// ---- Texture groups ----

// A string names a group; missing writes "<name>(): Texture group %s not found".
bool GroupArg(const RValue* args, const char* name, const TextureGroup** group)
{
    *group = nullptr;
    if (args[0].Kind() != VALUE_STRING) return false;
    const char* groupName = QXGS(args, 0);
    *group = TextureGroup_Find(groupName);
    if (!*group) g_OutputConsole.Output("%s(): Texture group %s not found\n", name, groupName);
    return true;
}

bool Uploaded(int32_t slot)
{
    const CTexture* texture = Texture_GetRecord(slot);
    return texture && texture->device;
}

void TextureAct(RValue* result, RValue* args, TextureAction action)
{
    RValue_SetReal(result, -1.0);
    const TextureGroup* group = nullptr;
    const char* name = action == TextureAction::Prefetch ? "texture_prefetch" : "texture_flush";
    if (GroupArg(args, name, &group)) {
        if (group) {
            for (int32_t slot : group->textures) Apply(action, slot);
        }
        return;
    }
    Apply(action, QXGI32(args, 0));
}

template <typename List>
void GroupList(RValue* result, int32_t argc, RValue* args, const char* name, List list)
{
    Builtin_SetRealArray(result, {});
    if (argc != 1) {
        Error_Raise("%s() - needs the name of the texture group", name);
        return;
    }
    const TextureGroup* group = TextureGroup_Find(QXGS(args, 0));
    if (!group) return;
    const std::vector<int32_t>& items = list(*group);
    Builtin_SetRealArray(result, std::vector<double>(items.begin(), items.end()));
}

} // namespace

void Instance_RefreshBBoxForSprite(int32_t sprite)
{
    if (!g_RunRoom) return;
    for (const InstanceList* list : {&g_RunRoom->activeInstances, &g_RunRoom->deactivatedInstances}) {
        for (CInstance* instance = list->head; instance; instance = instance->roomNext) {
            if (instance->spriteIndex != sprite) continue;
            instance->instanceFlags |= INSTFLAG_BBOX_DIRTY;
            Collision_Enqueue(instance);
        }
    }
}

// ---- Reading ----------------------------------------------------------------

ENGINE_BUILTIN(sprite_name) { RValue_SetString(result, Sprite_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(sprite_exists) { RValue_SetReal(result, Sprite_Exists(QXGI32(args, 0)) ? 1.0 : 0.0); }
ENGINE_BUILTIN(sprite_get_name) { RValue_SetString(result, Sprite_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(sprite_get_number) { ReadSprite(result, args, [](const CSprite& s) { return s.frameCount; }); }
ENGINE_BUILTIN(sprite_get_width) { ReadSprite(result, args, [](const CSprite& s) { return s.width; }); }
ENGINE_BUILTIN(sprite_get_height) { ReadSprite(result, args, [](const CSprite& s) { return s.height; }); }
ENGINE_BUILTIN(sprite_get_xoffset) { ReadSprite(result, args, [](const CSprite& s) { return s.originX; }); }
ENGINE_BUILTIN(sprite_get_yoffset) { ReadSprite(result, args, [](const CSprite& s) { return s.originY; }); }
ENGINE_BUILTIN(sprite_get_bbox_mode) { ReadSprite(result, args, [](const CSprite& s) { return s.bboxMode; }); }
ENGINE_BUILTIN(sprite_get_bbox_left) { ReadSprite(result, args, [](const CSprite& s) { return s.bboxLeft; }); }
ENGINE_BUILTIN(sprite_get_bbox_right) { ReadSprite(result, args, [](const CSprite& s) { return s.bboxRight; }); }
ENGINE_BUILTIN(sprite_get_bbox_top) { ReadSprite(result, args, [](const CSprite& s) { return s.bboxTop; }); }
ENGINE_BUILTIN(sprite_get_bbox_bottom) { ReadSprite(result, args, [](const CSprite& s) { return s.bboxBottom; }); }

ENGINE_BUILTIN(sprite_get_speed)
{
    const CSprite* sprite = SpriteOrReport(args);
    RValue_SetReal(result, !sprite ? -1.0 : sprite->sequence ? sprite->sequence->playbackSpeed : sprite->playbackSpeed);
}

ENGINE_BUILTIN(sprite_get_speed_type)
{
    const CSprite* sprite = SpriteOrReport(args);
    RValue_SetReal(result, !sprite                ? -1.0
                           : sprite->sequence ? sprite->sequence->playbackSpeedType
                                              : sprite->playbackSpeedType);
}

ENGINE_BUILTIN(sprite_set_speed)
{
    CSprite* sprite = SpriteOrReport(args);
    if (!sprite) return;
    sprite->playbackSpeed = QXGF(args, 1);
    sprite->playbackSpeedType = QXGI32(args, 2);
    if (sprite->sequence) {
        sprite->sequence->playbackSpeed = sprite->playbackSpeed;
        sprite->sequence->playbackSpeedType = sprite->playbackSpeedType;
    }
}

// ---- Changing -----------------------------------------------------------------

ENGINE_BUILTIN(sprite_set_offset)
{
    ChangeBox(args, [&](CSprite& sprite) {
        sprite.originX = QXGI32(args, 1);
        sprite.originY = QXGI32(args, 2);
    });
}

ENGINE_BUILTIN(sprite_set_bbox_mode)
{
    ChangeBox(args, [&](CSprite& sprite) { Sprite_SetBBoxMode(sprite, QXGI32(args, 1)); });
}

ENGINE_BUILTIN(sprite_set_bbox)
{
    ChangeBox(args, [&](CSprite& sprite) {
        Sprite_SetBBox(sprite, QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3), QXGI32(args, 4));
    });
}

ENGINE_BUILTIN(sprite_collision_mask)
{
    CSprite* sprite = SpriteArg(args);
    if (!sprite || sprite->frameCount <= 0) return;
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    sprite->collisionKind = SPRITE_COLLISION_PRECISE;
    // The tolerance becomes the alpha byte of a colour threshold.
    const uint32_t threshold = uint32_t(QXGI32(args, 8)) << 24;
    Sprite_SetCollisionMask(*sprite, Above0(args, 1), QXGI32(args, 2), QXGI32(args, 3), QXGI32(args, 4),
                            QXGI32(args, 5), QXGI32(args, 6), QXGI32(args, 7), threshold);
}

ENGINE_BUILTIN(sprite_set_cache_size) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(sprite_set_cache_size_ext) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(font_set_cache_size) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(sprite_get_tpe) { RValue_SetReal(result, 0.0); }

ENGINE_BUILTIN(sprite_set_alpha_from_sprite)
{
    CSprite* sprite = SpriteArg(args);
    const CSprite* source = SpriteArg(args, 1);
    if (!sprite || !source) return;
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                    "sprite");
        return;
    }
    if (source->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                    "from is a vector sprite");
        return;
    }
    Sprite_SetAlphaFromSprite(*sprite, *source);
}

// 6 arguments, or the older 8 (with precise and preload); other counts
// read nothing and give -1.
ENGINE_BUILTIN(sprite_add)
{
    RValue_SetReal(result, -1.0);
    if (argc == 6) {
        RValue_SetReal(result, Sprite_Add(QXGS(args, 0), QXGI32(args, 1), false, Above0(args, 2), Above0(args, 3),
                                          false, QXGI32(args, 4), QXGI32(args, 5)));
    } else if (argc == 8) {
        RValue_SetReal(result, Sprite_Add(QXGS(args, 0), QXGI32(args, 1), Above0(args, 2), Above0(args, 3),
                                          Above0(args, 4), Above0(args, 5), QXGI32(args, 6), QXGI32(args, 7)));
    }
}

ENGINE_BUILTIN(sprite_replace)
{
    RValue_SetReal(result, -1.0);
    if ((argc != 7 && argc != 9) || !Sprite_Exists(QXGI32(args, 0))) return;
    bool done = false;
    if (argc == 7) {
        done = Sprite_Replace(QXGI32(args, 0), QXGS(args, 1), QXGI32(args, 2), true, Above0(args, 3), Above0(args, 4),
                              true, QXGI32(args, 5), QXGI32(args, 6));
    } else {
        done = Sprite_Replace(QXGI32(args, 0), QXGS(args, 1), QXGI32(args, 2), Above0(args, 3), Above0(args, 4),
                              Above0(args, 5), Above0(args, 6), QXGI32(args, 7), QXGI32(args, 8));
    }
    RValue_SetReal(result, done ? 1.0 : 0.0);
}

// 9 arguments, or the older 11 (precise, preload, conversion on); fewer
// than 9 read nothing and give -1. A region that cannot be read leaves the
// new sprite empty.
ENGINE_BUILTIN(sprite_create_from_surface)
{
    RValue_SetReal(result, -1.0);
    if (argc != 9 && argc != 11) return;
    const int32_t index = Sprite_CreateFromSurface();
    RValue_SetReal(result, index);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    SpriteFromSurface from{QXGI32(args, 0), QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3), QXGI32(args, 4),
                           false, false, false};
    if (argc == 9) {
        from.removeBackground = Above0(args, 5);
        from.smooth = Above0(args, 6);
        from.convert = !from.removeBackground;
        Sprite_FillFromSurface(*sprite, from, true, QXGI32(args, 7), QXGI32(args, 8));
    } else {
        from.removeBackground = Above0(args, 6);
        from.smooth = Above0(args, 7);
        from.convert = true;
        Sprite_FillFromSurface(*sprite, from, Above0(args, 5), QXGI32(args, 9), QXGI32(args, 10));
    }
}

ENGINE_BUILTIN(sprite_add_from_surface)
{
    CSprite* sprite = SpriteArg(args);
    if (!sprite) return;
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    if (!Sprite_HasOwnBitmaps(*sprite)) {
        Error_Raise("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    const bool removeBackground = Above0(args, 6);
    Sprite_AppendFrameFromSurface(*sprite, {QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3), QXGI32(args, 4),
                                            QXGI32(args, 5), removeBackground, Above0(args, 7), !removeBackground});
}

ENGINE_BUILTIN(sprite_save_strip)
{
    const CSprite* sprite = SpriteArg(args);
    if (!sprite) return;
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_save_strip: not supported for vector sprites");
        return;
    }
    if (sprite->frameCount <= 0) return;
    if (Sprite_SaveStrip(*sprite, QXGS(args, 1)) == SpriteSaveResult::NoBitmap) {
        g_OutputConsole.Output("sprite_save_strip() failed - Missing bitmap data\n");
    }
}

ENGINE_BUILTIN(sprite_delete)
{
    const int32_t index = QXGI32(args, 0);
    if (!Sprite_Exists(index)) {
        RValue_SetReal(result, -1.0);
        return;
    }
    RValue_SetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

// A refused kind raises and leaves the result undefined.
ENGINE_BUILTIN(sprite_duplicate)
{
    const int32_t index = QXGI32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        RValue_SetReal(result, -1.0);
        return;
    }
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_duplicate: not supported for vector sprites");
        return;
    }
    if (sprite->spriteKind == SPRITE_KIND_SKELETON) {
        Error_Raise("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    RValue_SetReal(result, Sprite_Duplicate(index));
}

ENGINE_BUILTIN(sprite_assign)
{
    const int32_t dest = QXGI32(args, 0), src = QXGI32(args, 1);
    if (!CheckPair(Sprite_Get(dest), Sprite_Get(src), "sprite_assign", "Cannot assign to or from non-existing sprite")) {
        return;
    }
    if (!Sprite_Assign(dest, src)) Error_Raise("Error assigning a sprite.");
}

ENGINE_BUILTIN(sprite_merge)
{
    CSprite* dest = SpriteArg(args);
    const CSprite* src = SpriteArg(args, 1);
    if (!CheckPair(dest, src, "sprite_merge", "Cannot merge to or from non-existing sprite")) return;
    Sprite_Merge(*dest, *src);
}

ENGINE_BUILTIN(sprite_save)
{
    const CSprite* sprite = SpriteArg(args);
    if (!sprite) return;
    if (sprite->spriteKind == SPRITE_KIND_VECTOR) {
        Error_Raise("sprite_save: not supported for vector sprites");
        return;
    }
    if (Sprite_SaveFrame(*sprite, QXGI32(args, 1), QXGS(args, 2)) == SpriteSaveResult::NoBitmap) {
        g_OutputConsole.Output("sprite_save() failed - no bitmap data available\n");
    }
}

ENGINE_BUILTIN(sprite_prefetch) { PrefetchOrFlush(result, args, TextureAction::Prefetch); }
ENGINE_BUILTIN(sprite_flush) { PrefetchOrFlush(result, args, TextureAction::Flush); }
ENGINE_BUILTIN(sprite_prefetch_multi) { PrefetchOrFlushMulti(result, args, TextureAction::Prefetch); }
ENGINE_BUILTIN(sprite_flush_multi) { PrefetchOrFlushMulti(result, args, TextureAction::Flush); }

// ---- Nine-slice -------------------------------------------------------------

ENGINE_BUILTIN(sprite_get_nineslice)
{
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Error_Raise("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    CSprite* sprite = SpriteOrReport(args);
    if (!sprite) return;
    if (!sprite->nineSlice) sprite->nineSlice = std::make_shared<CNineSliceData>();
    NineSlice_MakeValue(sprite->nineSlice, result);
}

ENGINE_BUILTIN(sprite_set_nineslice)
{
    RValue_SetReal(result, -1.0);
    if (argc != 2) {
        Error_Raise("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        return;
    }
    CSprite* sprite = SpriteOrReport(args);
    if (!sprite) return;
    const RValue& value = args[1];
    if (value.Kind() == VALUE_REAL && value.val == -1.0) {
        sprite->nineSlice.reset();
        return;
    }
    std::shared_ptr<CNineSliceData> data =
        value.Kind() == VALUE_OBJECT ? NineSlice_FromValue(value) : std::shared_ptr<CNineSliceData>();
    if (!data) {
        g_OutputConsole.Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice "
                               "object\n");
        return;
    }
    sprite->nineSlice = std::move(data);
}

ENGINE_BUILTIN(sprite_nineslice_create)
{
    RValue_SetReal(result, -1.0);
    NineSlice_MakeValue(std::make_shared<CNineSliceData>(), result);
}

// ---- Textures ---------------------------------------------------------------

ENGINE_BUILTIN(texture_is_ready)
{
    const TextureGroup* group = nullptr;
    if (GroupArg(args, "texture_is_ready", &group)) {
        bool ready = group != nullptr;
        if (group) {
            for (int32_t slot : group->textures) ready = ready && Uploaded(slot);
        }
        RValue_SetReal(result, ready ? 1.0 : 0.0);
        return;
    }
    RValue_SetReal(result, Uploaded(QXGI32(args, 0)) ? 1.0 : 0.0);
}

ENGINE_BUILTIN(texture_prefetch) { TextureAct(result, args, TextureAction::Prefetch); }
ENGINE_BUILTIN(texture_flush) { TextureAct(result, args, TextureAction::Flush); }

ENGINE_BUILTIN(texturegroup_get_textures)
{
    GroupList(result, argc, args, "texturegroup_get_textures", [](const TextureGroup& g) -> const std::vector<int32_t>& {
        return g.textures;
    });
}
ENGINE_BUILTIN(texturegroup_get_sprites)
{
    GroupList(result, argc, args, "texturegroup_get_sprites", [](const TextureGroup& g) -> const std::vector<int32_t>& {
        return g.sprites;
    });
}
ENGINE_BUILTIN(texturegroup_get_fonts)
{
    GroupList(result, argc, args, "texturegroup_get_fonts", [](const TextureGroup& g) -> const std::vector<int32_t>& {
        return g.fonts;
    });
}
ENGINE_BUILTIN(texturegroup_get_tilesets)
{
    GroupList(result, argc, args, "texturegroup_get_tilesets", [](const TextureGroup& g) -> const std::vector<int32_t>& {
        return g.tilesets;
    });
}

ENGINE_BUILTIN(texture_debug_messages)
{
    g_TextureDebugLevel = QXGI32(args, 0);
    RValue_SetReal(result, -1.0);
}
