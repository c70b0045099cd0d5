// The sprite and texture built-ins of the resource group: read and change
// sprites (origin, boxes, masks, speed, nine-slice), make, copy, merge,
// save and delete them, prefetch or flush their textures, and the texture
// and texture-group queries. A change of a sprite's origin or box marks
// the boxes of every instance using it dirty, deactivated ones included.
// Vector sprites refuse what they cannot do; operations of modules not
// built yet answer through their reporting bodies. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

#define SPRITE_BUILTINS(X) \
    X(sprite_name, 1) X(sprite_exists, 1) X(sprite_get_name, 1) X(sprite_get_number, 1) X(sprite_get_width, 1) \
    X(sprite_get_height, 1) X(sprite_get_xoffset, 1) X(sprite_get_yoffset, 1) X(sprite_get_bbox_mode, 1) \
    X(sprite_get_bbox_left, 1) X(sprite_get_bbox_right, 1) X(sprite_get_bbox_top, 1) X(sprite_get_bbox_bottom, 1) \
    X(sprite_collision_mask, 9) X(sprite_set_cache_size, 2) X(sprite_set_cache_size_ext, 3) \
    X(font_set_cache_size, 2) X(sprite_get_tpe, 2) X(sprite_set_offset, 3) X(sprite_set_bbox_mode, 2) \
    X(sprite_set_bbox, 5) X(sprite_set_alpha_from_sprite, 2) X(sprite_add, 6) X(sprite_create_from_surface, 9) \
    X(sprite_add_from_surface, 8) X(sprite_replace, 7) X(sprite_save_strip, 2) X(sprite_delete, 1) \
    X(sprite_duplicate, 1) X(sprite_assign, 2) X(sprite_merge, 2) X(sprite_save, 3) X(sprite_prefetch, 1) \
    X(sprite_prefetch_multi, 1) X(sprite_flush, 1) X(sprite_flush_multi, 1)
#define SPRITE_BUILTINS_MAJOR2(X) X(sprite_set_speed, 3) X(sprite_get_speed_type, 1) X(sprite_get_speed, 1)
#define NINESLICE_BUILTINS(X) X(sprite_get_nineslice, 1) X(sprite_set_nineslice, 2) X(sprite_nineslice_create, 0)
#define TEXTURE_BUILTINS_MAJOR2(X) \
    X(texture_is_ready, 1) X(texture_prefetch, 1) X(texture_flush, 1) X(texturegroup_get_textures, 1) \
    X(texturegroup_get_sprites, 1) X(texturegroup_get_fonts, 1) X(texturegroup_get_tilesets, 1) \
    X(texture_debug_messages, 1)

#define SPRITE_BUILTIN_DECLARE_(name, count) ENGINE_BUILTIN(name);
SPRITE_BUILTINS(SPRITE_BUILTIN_DECLARE_)
SPRITE_BUILTINS_MAJOR2(SPRITE_BUILTIN_DECLARE_)
NINESLICE_BUILTINS(SPRITE_BUILTIN_DECLARE_)
TEXTURE_BUILTINS_MAJOR2(SPRITE_BUILTIN_DECLARE_)
#undef SPRITE_BUILTIN_DECLARE_

// Every instance of the running room, active or deactivated, whose sprite
// is sprite gets its box marked dirty and queued for the collision tree.
void Instance_RefreshBBoxForSprite(int32_t sprite);
