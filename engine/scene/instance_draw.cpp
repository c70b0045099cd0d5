#include "engine/scene/instance_draw.h"

#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/profiler.h"
#include "engine/assets/sprite_draw.h"
#include "engine/assets/sprite_table.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/textured_quad.h"
#include "engine/world/instance.h"

namespace {

constexpr int32_t kKindBitmap = 0;
constexpr uint32_t kWhite = 0xFFFFFF;

// The instance's frame: its image index truncated toward zero (0 when not
// finite), wrapped into the frame count; -1 without frames.
int32_t InstanceFrame(const CSprite& sprite, const CInstance* instance)
{
    const float whole = std::isfinite(instance->imageIndex) ? std::trunc(instance->imageIndex) : 0.0f;
    return SpriteDraw_WrapFrame(whole, sprite.frameCount);
}

// The direct entries' subimage rule, then the sprite; null after the
// missing-sprite error.
const CSprite* DirectSprite(CInstance* self, int32_t sprite, int32_t* subimage)
{
    if (*subimage < 0) *subimage = self ? Real_TruncateToInt32(self->GetImageIndex()) : 0;
    const CSprite* found = Sprite_Get(sprite);
    if (!found) Error_Raise("Unable to render sprite %d\n", sprite);
    return found;
}

} // namespace

bool Draw_InstanceSprite(const CSprite& sprite, const CInstance* instance)
{
    // The wrapped frame is never negative, so a sprite whose frames come
    // from a sequence draws it too; without frames the draw refuses (after
    // its profiler marker, as a culled draw has one).
    const int32_t frame = InstanceFrame(sprite, instance);
    return sprite.Draw(float(frame), instance->x, instance->y, instance->imageXScale, instance->imageYScale,
                       instance->imageAngle, instance->imageBlend, instance->imageAlpha);
}

bool Draw_InstanceSpriteSimple(const CSprite& sprite, const CInstance* instance)
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_SPRITE_DRAW_SIMPLE);
    if (sprite.frameCount <= 0) return false;
    const int32_t frame = InstanceFrame(sprite, instance);
    if (SpriteDraw_Culled(sprite, instance->x, instance->y, float(sprite.cullRadius), false)) return false;
    if (sprite.spriteKind != kKindBitmap) return false;
    TPageEntry* entry = size_t(frame) < sprite.frameEntries.size() ? sprite.frameEntries[size_t(frame)] : nullptr;
    return SpriteDraw_Reported(sprite, GR_TPE_Draw(entry, float(sprite.originX), float(sprite.originY), instance->x,
                                                   instance->y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f));
}

bool Graphics_GetSpriteArgs(CInstance* self, const RValue* args, int32_t* sprite, int32_t* subimage)
{
    *subimage = QXGI32(args, 1);
    if (*subimage < 0) *subimage = self ? Real_TruncateToInt32(std::floor(self->GetImageIndex())) : 0;
    *sprite = QXGI32(args, 0);
    if (Sprite_Exists(*sprite)) return true;
    Error_Raise("Trying to draw non-existing sprite.");
    return false;
}

void Direct_draw_sprite(CInstance* self, int32_t sprite, int32_t subimage, float x, float y)
{
    if (const CSprite* found = DirectSprite(self, sprite, &subimage)) found->DrawSimple(float(subimage), x, y);
}

void Direct_draw_sprite_ext(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha)
{
    if (const CSprite* found = DirectSprite(self, sprite, &subimage))
        found->Draw(float(subimage), x, y, xscale, yscale, angle, uint32_t(colour) & 0xFFFFFFu, alpha);
}

void Direct_draw_sprite_part(CInstance* self, int32_t sprite, int32_t subimage, float left, float top, float width,
                             float height, float x, float y)
{
    if (const CSprite* found = DirectSprite(self, sprite, &subimage))
        found->DrawPart(float(subimage), left, top, width, height, x, y, 1.0f, 1.0f, 0xFFFFFFu, DrawState_GetAlpha());
}
