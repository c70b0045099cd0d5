#include "engine/assets/sprite_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/profiler.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/textured_quad.h"

namespace {

constexpr int32_t kKindBitmap = 0;
constexpr int32_t kKindVector = 1;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// whole (an integer value) wrapped into [0, count).
int32_t WrapWhole(double whole, int32_t count)
{
    double rest = std::fmod(whole, double(count));
    if (rest < 0.0) rest += count;
    return int32_t(rest);
}

TPageEntry* FrameEntry(const CSprite& sprite, int32_t frame)
{
    if (frame < 0 || size_t(frame) >= sprite.frameEntries.size()) return nullptr;
    return sprite.frameEntries[size_t(frame)];
}

// Whether a draw at this frame is refused before anything else: no frames,
// or a negative frame of a sprite whose frames come from its sequence.
bool Refused(const CSprite& sprite, float frame)
{
    return sprite.frameCount <= 0 || (sprite.sequence && frame < 0.0f);
}

// The circle (x, y, radius) misses the culling rectangle. A NaN position
// fails every comparison and so counts as outside.
bool OutsideCullRect(float x, float y, float radius)
{
    // Rebuilt only after a matrix or view change; the test stays here.
    if (g_GraphicsLayer.cullRectStale) GR_UpdateCullRect();
    const int* rect = g_GraphicsLayer.cullRect; // left, top, right, bottom
    const bool inside = radius >= float(rect[1]) - y && radius >= y - float(rect[3]) &&
                        radius >= float(rect[0]) - x && radius >= x - float(rect[2]);
    return !inside;
}

// Whether the draw is skipped by view culling. Transform draws are never
// culled in 3-D mode; an outside sprite is still drawn under a 3-D camera of
// new-format data.
bool Culled(const CSprite& sprite, float x, float y, float radius, bool transformDraw)
{
    if (sprite.spriteKind == SPRITE_KIND_SKELETON || !g_SurfaceState.viewCulling) return false;
    if (transformDraw && g_GraphicsLayer.is3D) return false;
    if (!OutsideCullRect(x, y, radius)) return false;
    if (!Game_Version2Flag) return true;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera == nullptr || camera->Is2D();
}

float ScaledRadius(const CSprite& sprite, float xscale, float yscale)
{
    const float radius = float(sprite.cullRadius);
    return std::max(std::fabs(radius * xscale), std::fabs(radius * yscale));
}

// A failed emitter (no entry, invalid page) is reported and skipped.
bool Reported(const CSprite& sprite, bool drawn)
{
    if (!drawn) g_ErrorConsole.Output("Error attempting to draw sprite %s\n", sprite.name ? sprite.name : "");
    return drawn;
}

// True (after the script error) for a sprite with nine-slice drawing on.
bool RefuseNineSlice(const CSprite& sprite)
{
    if (!sprite.nineSlice || !sprite.nineSlice->enabled) return false;
    Error_Raise("This function can't be used to draw sprites that have nine-slice drawing enabled");
    return true;
}

} // namespace

bool SpriteDraw_Culled(const CSprite& sprite, float x, float y, float radius, bool transformDraw)
{
    return Culled(sprite, x, y, radius, transformDraw);
}

bool SpriteDraw_Reported(const CSprite& sprite, bool drawn) { return Reported(sprite, drawn); }

int32_t SpriteDraw_WrapFrame(float frame, int32_t count)
{
    if (count <= 0) return -1;
    // A frame already in [0, count) is its own floor: no division needed.
    if (frame >= 0.0f && frame < float(count)) return int32_t(frame);
    if (!std::isfinite(frame)) return 0;
    return WrapWhole(std::floor(double(frame)), count);
}

bool CSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) const
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_SPRITE_DRAW); // culled draws too
    if (Refused(*this, frame)) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    if (Culled(*this, x, y, ScaledRadius(*this, xscale, yscale), true)) return false;
    if (spriteKind != kKindBitmap) return false;
    return Reported(*this, GR_TPE_Draw(FrameEntry(*this, index), float(originX), float(originY), x, y, xscale,
                                       yscale, angle * kDegreesToRadians, colour, alpha));
}

bool CSprite::DrawSimple(float frame, float x, float y) const
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_SPRITE_DRAW_SIMPLE);
    if (Refused(*this, frame)) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    if (Culled(*this, x, y, float(cullRadius), false)) return false;
    if (spriteKind != kKindBitmap) return false;
    return Reported(*this, GR_TPE_DrawSimple(FrameEntry(*this, index), x - float(originX), y - float(originY)));
}

bool CSprite::DrawPart(float frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) const
{
    if (Refused(*this, frame) || RefuseNineSlice(*this) || spriteKind != kKindBitmap) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    return Reported(*this, GR_TPE_DrawPart(FrameEntry(*this, index), left, top, width, height, x, y, xscale, yscale,
                                           0.0f, colour, alpha));
}

bool CSprite::DrawGeneral(float frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) const
{
    if (Refused(*this, frame) || RefuseNineSlice(*this)) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    // The part's centre and half diagonal, turned and scaled like the quad.
    const double radians = double(angle) * 3.1415927 / 180.0;
    const double scale = std::max(xscale, yscale);
    const float cx = float(x + (std::cos(radians) * width / 2 + std::sin(radians) * height / 2) * scale);
    const float cy = float(y - (std::sin(radians) * width / 2 - std::cos(radians) * height / 2) * scale);
    const float radius =
        std::sqrt(width * width + height * height) * std::max(std::fabs(xscale), std::fabs(yscale)) * 0.5f;
    if (Culled(*this, cx, cy, radius, false)) return false;
    if (spriteKind != kKindBitmap) return false;
    return Reported(*this, GR_TPE_DrawGeneral(FrameEntry(*this, index), left, top, width, height, x, y, xscale,
                                              yscale, angle * kDegreesToRadians, c1, c2, c3, c4, alpha));
}

bool CSprite::DrawPos(float frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) const
{
    if (Refused(*this, frame) || RefuseNineSlice(*this) || frameEntries.empty()) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    return Reported(*this, GR_TPE_DrawPos(FrameEntry(*this, index), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}

bool CSprite::DrawStretched(float frame, float x, float y, float width, float height, uint32_t colour,
                            float alpha) const
{
    if (Refused(*this, frame) || !(width > 0.0f) || !(height > 0.0f) || this->width <= 0 || this->height <= 0)
        return false;
    if (spriteKind != kKindBitmap) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    // The origin is ignored: the frame's top-left corner goes to (x, y).
    return Reported(*this, GR_TPE_Draw(FrameEntry(*this, index), 0.0f, 0.0f, x, y, width / float(this->width),
                                       height / float(this->height), 0.0f, colour, alpha));
}

bool CSprite::DrawTiled(float frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                        float alpha) const
{
    if (Refused(*this, frame) || RefuseNineSlice(*this) || spriteKind != kKindBitmap) return false;
    const int32_t index = SpriteDraw_WrapFrame(frame, frameCount);
    return Reported(*this, GR_TPE_DrawTiled(FrameEntry(*this, index), float(originX), float(originY), x, y, xscale,
                                            yscale, htiled, vtiled, regionLeft, regionTop, regionWidth, regionHeight,
                                            colour, alpha));
}

SpriteFrameBounds CSprite::GetFrameBounds(int32_t frame) const
{
    if (frame < 0 || frame >= frameCount || spriteKind == kKindVector) return {};
    const TPageEntry* entry = FrameEntry(*this, frame);
    if (!entry) return {};
    return {entry->targetX, entry->targetY, entry->targetX + entry->sourceWidth, entry->targetY + entry->sourceHeight};
}

SpriteTexture CSprite::GetTexture(int32_t frame) const
{
    if (spriteKind == kKindVector || frameCount <= 0) return {};
    return {FrameEntry(*this, WrapWhole(double(frame), frameCount)), -1};
}
