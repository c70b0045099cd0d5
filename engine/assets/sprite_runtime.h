// Run-time sprite operations that scripts reach through the sprite
// built-ins: bounding-box settings, rebuilt collision masks, alpha from
// another sprite, merging frames, sprites from files and surfaces, frames
// saved as PNG files and skeleton atlas pages. Not built yet: each routine
// reports once that it is not built and answers failure (nothing changes).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

struct CNineSliceData;
struct CSprite;
struct CSkeletonData;
struct RValue;

void Sprite_SetBBoxMode(CSprite& sprite, int32_t mode);
void Sprite_SetBBox(CSprite& sprite, int32_t left, int32_t top, int32_t right, int32_t bottom);
// threshold: the tolerance as the alpha byte of a colour (tolerance << 24).
void Sprite_SetCollisionMask(CSprite& sprite, bool separate, int32_t mode, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t kind, uint32_t threshold);
void Sprite_SetAlphaFromSprite(CSprite& sprite, const CSprite& source);
void Sprite_Merge(CSprite& sprite, const CSprite& source);

// A sprite loaded from a file into a new slot ("__newsprite%d"); -1 when none.
int32_t Sprite_Add(const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth, bool preload,
                   int32_t xorigin, int32_t yorigin);
// Reloads the sprite at index from a file; false when that fails.
bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool preload, int32_t xorigin, int32_t yorigin);

// A region of a surface as the sprite's frames (replacing them) or as one
// more frame; false when the region could not be read.
struct SpriteFromSurface {
    int32_t surface, x, y, width, height;
    bool removeBackground, smooth, convert;
};
bool Sprite_FillFromSurface(CSprite& sprite, const SpriteFromSurface& from, bool precise, int32_t xorigin,
                            int32_t yorigin);
bool Sprite_AppendFrameFromSurface(CSprite& sprite, const SpriteFromSurface& from);
// True when the sprite holds frame bitmaps of its own (a duplicate or a
// sprite made at run time), which frames can be added to.
bool Sprite_HasOwnBitmaps(const CSprite& sprite);

enum class SpriteSaveResult { Saved, NoBitmap, Failed };
// Frame as a PNG of the sprite's size, or every frame side by side on
// opaque black, into the save area.
SpriteSaveResult Sprite_SaveFrame(const CSprite& sprite, int32_t frame, const char* file);
SpriteSaveResult Sprite_SaveStrip(const CSprite& sprite, const char* file);

// Nine-slice settings as a script struct and back: false (out untouched)
// when no struct could be made; null for a value that is no nine-slice
// struct.
bool NineSlice_MakeValue(std::shared_ptr<CNineSliceData> data, RValue* out);
std::shared_ptr<CNineSliceData> NineSlice_FromValue(const RValue& value);

// The texture slots of a skeleton's atlas pages; -1 for a page without one.
int32_t Skeleton_AtlasPageCount(const CSkeletonData& skeleton);
int32_t Skeleton_AtlasPageTexture(const CSkeletonData& skeleton, int32_t page);
