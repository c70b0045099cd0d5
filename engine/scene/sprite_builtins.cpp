#include "engine/scene/sprite_builtins.h"

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/graphics/draw_state.h"
#include "engine/scene/instance_draw.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"

namespace {

#define ARGS RValue*, CInstance* self, CInstance*, int32_t, RValue* args

constexpr int32_t kKindVector = 1;
constexpr uint32_t kWhite = 0xFFFFFF;

float F(const RValue* args, int32_t i) { return QXGF(args, i); }

// The sprite of a built-in's first two arguments; null after the error.
const CSprite* SpriteArgs(CInstance* self, const RValue* args, int32_t* subimage)
{
    int32_t sprite = -1;
    if (!Graphics_GetSpriteArgs(self, args, &sprite, subimage)) return nullptr;
    return Sprite_Get(sprite);
}

// Vector and skeleton sprites are refused by name; true when refused.
bool Refused(const CSprite& sprite, const char* builtin)
{
    if (sprite.spriteKind == kKindVector) {
        Error_Raise("%s: not supported for vector sprites", builtin);
        return true;
    }
    if (sprite.spriteKind == SPRITE_KIND_SKELETON) {
        Error_Raise("%s: not supported for skeleton based sprites", builtin);
        return true;
    }
    return false;
}

void F_draw_self(ARGS)
{
    const CSprite* sprite = self ? Sprite_Get(self->spriteIndex) : nullptr;
    if (!sprite) {
        Error_Raise("Trying to draw non-existing sprite.");
        return;
    }
    sprite->Draw(self->GetImageIndex(), self->x, self->y, self->imageXScale, self->imageYScale, self->imageAngle,
                 self->imageBlend, self->imageAlpha);
}

void F_draw_sprite(ARGS)
{
    int32_t subimage = 0;
    if (const CSprite* sprite = SpriteArgs(self, args, &subimage)) sprite->DrawSimple(float(subimage), F(args, 2), F(args, 3));
}

void F_draw_sprite_ext(ARGS)
{
    int32_t subimage = 0;
    if (const CSprite* sprite = SpriteArgs(self, args, &subimage)) {
        sprite->Draw(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                     uint32_t(QXGI32(args, 7)), F(args, 8));
    }
}

void F_draw_sprite_stretched(ARGS)
{
    int32_t subimage = 0;
    if (const CSprite* sprite = SpriteArgs(self, args, &subimage)) {
        sprite->DrawStretched(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5), kWhite,
                              DrawState_GetAlpha());
    }
}

void F_draw_sprite_stretched_ext(ARGS)
{
    int32_t subimage = 0;
    if (const CSprite* sprite = SpriteArgs(self, args, &subimage)) {
        sprite->DrawStretched(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                              uint32_t(QXGI32(args, 6)), F(args, 7));
    }
}

void F_draw_sprite_part(ARGS)
{
    int32_t subimage = 0;
    const CSprite* sprite = SpriteArgs(self, args, &subimage);
    if (!sprite || Refused(*sprite, "draw_sprite_part")) return;
    sprite->DrawPart(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1.0f,
                     1.0f, kWhite, DrawState_GetAlpha());
}

void F_draw_sprite_part_ext(ARGS)
{
    int32_t subimage = 0;
    const CSprite* sprite = SpriteArgs(self, args, &subimage);
    if (!sprite || Refused(*sprite, "draw_sprite_part_ext")) return;
    sprite->DrawPart(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                     F(args, 8), F(args, 9), uint32_t(QXGI32(args, 10)), F(args, 11));
}

void F_draw_sprite_general(ARGS)
{
    int32_t subimage = 0;
    const CSprite* sprite = SpriteArgs(self, args, &subimage);
    if (!sprite || Refused(*sprite, "draw_sprite_general")) return;
    sprite->DrawGeneral(float(subimage), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        F(args, 8), F(args, 9), F(args, 10), uint32_t(QXGI32(args, 11)), uint32_t(QXGI32(args, 12)),
                        uint32_t(QXGI32(args, 13)), uint32_t(QXGI32(args, 14)), F(args, 15));
}

// No image-index rule: a negative subimage goes to the drawer as it is.
void F_draw_sprite_pos(ARGS)
{
    const CSprite* sprite = Sprite_Get(QXGI32(args, 0));
    if (!sprite) {
        Error_Raise("Trying to draw non-existing sprite.");
        return;
    }
    if (Refused(*sprite, "draw_sprite_pos")) return;
    sprite->DrawPos(float(QXGI32(args, 1)), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                    F(args, 8), F(args, 9), 0xFFFFFFFFu, F(args, 10));
}

void DrawTiled(CInstance* self, const RValue* args, float xscale, float yscale, uint32_t colour, float alpha)
{
    int32_t subimage = 0;
    const CSprite* sprite = SpriteArgs(self, args, &subimage);
    if (!sprite || !g_RunRoom) return;
    sprite->DrawTiled(float(subimage), F(args, 2), F(args, 3), xscale, yscale, true, true, 0.0f, 0.0f,
                      float(g_RunRoom->width), float(g_RunRoom->height), colour, alpha);
}

void F_draw_sprite_tiled(ARGS) { DrawTiled(self, args, 1.0f, 1.0f, kWhite, DrawState_GetAlpha()); }

void F_draw_sprite_tiled_ext(ARGS)
{
    DrawTiled(self, args, F(args, 4), F(args, 5), uint32_t(QXGI32(args, 6)), F(args, 7));
}

#define ROW(name, count) {#name, F_##name, count}

const BuiltinTableRow kRows[] = {
    ROW(draw_self, 0),           ROW(draw_sprite, 4),         ROW(draw_sprite_ext, 9),
    ROW(draw_sprite_stretched, 6), ROW(draw_sprite_stretched_ext, 8), ROW(draw_sprite_part, 8),
    ROW(draw_sprite_part_ext, 12), ROW(draw_sprite_general, 16),    ROW(draw_sprite_pos, 11),
    ROW(draw_sprite_tiled, 4),   ROW(draw_sprite_tiled_ext, 8),
};

} // namespace

std::span<const BuiltinTableRow> SpriteBuiltins_Rows() { return kRows; }
