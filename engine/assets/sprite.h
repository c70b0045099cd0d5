// A sprite: the frames of an image resource (texture-page entries, sizes,
// origin, bounding box and collision masks) with its drawing and its pixel
// collision tests. The sprite table (sprite_table.h) owns the sprites it
// reads or makes; the masks a record brought are shared by copies of the
// sprite; entries point into the game-data block and are never owned.
// Drawing lives in sprite_draw.cpp, the collision tests in
// sprite_collision.cpp, the SPRT record reader in sprt_chunk.cpp. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/bounding_box.h"

class ChunkReader;
class CSequence;
struct CSkeletonData;
struct TPageEntry;

constexpr int32_t SPRITE_COLLISION_BOX = 0;
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_ROTATED_RECT = 2;
constexpr int32_t SPRITE_KIND_BITMAP = 0;
constexpr int32_t SPRITE_KIND_VECTOR = 1;
constexpr int32_t SPRITE_KIND_SKELETON = 2;

// A sprite's nine-slice settings (SPRT record): the four border widths, the
// enabled flag and the tile modes of the left, top, right, bottom and centre.
struct CNineSliceData {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool enabled = false;
    int32_t tileModes[5] = {};
};

// A frame's rectangle inside the frame (right and bottom exclusive); all 0
// for a frame out of range.
struct SpriteFrameBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A frame's texture identifier: its texture-page entry, else a texture slot
// (-1 when there is none).
struct SpriteTexture {
    TPageEntry* entry = nullptr;
    int32_t slot = -1;
};

// Bounding box and origin in pixels, right and bottom inclusive.
struct CSprite {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t bboxLeft = 0;
    int32_t bboxTop = 0;
    int32_t bboxRight = 0;
    int32_t bboxBottom = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t collisionKind = 0; // 0 box, 1 precise, 2 rotated rectangle
    int32_t spriteKind = 0; // 2 skeleton
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    const CSkeletonData* skeletonData = nullptr;
    // The record's embedded sequence, null for a sprite whose frames do not
    // come from a sequence; shared with the sprite's copies, released by the
    // last (engine/sequence/sprite_sequence.h).
    std::shared_ptr<CSequence> sequence{};
    // Collision mask: width x height bytes per mask, row-major, nonzero
    // solid; null means every pixel of the frame is solid. maskFrames masks:
    // one per frame, or a single one that serves every frame.
    const uint8_t* mask = nullptr;
    int32_t maskFrames = 0;

    // Resource fields, set by the sprite table and its SPRT reader
    // (engine/assets/sprite_table.h).
    int32_t index = -1;         // slot in the sprite table; -1 outside it
    const char* name = nullptr; // owned by the sprite table
    int32_t bboxMode = 0;       // 0 automatic, 1 full image, 2 manual
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t cullRadius = 0; // largest origin-to-corner distance, rounded up
    // One texture-page entry per frame (null entries allowed), pointing into
    // the game-data block; not owned. Drawn by engine/assets/sprite_draw.h.
    std::vector<TPageEntry*> frameEntries{};
    int32_t maskCount = 0; // masks in the record
    // Owns the bytes mask points at when they came from a record; shared so
    // that copies of the sprite keep them alive.
    std::shared_ptr<const std::vector<uint8_t>> maskStorage{};
    std::shared_ptr<CNineSliceData> nineSlice{}; // null: none

    // Reads one SPRT record (engine/assets/sprt_chunk.cpp); false after a
    // fault of the reader.
    bool LoadFromChunk(ChunkReader& record);

    // Drawing (engine/assets/sprite_draw.cpp): the frame is floored and
    // wrapped into the frame count; each answers whether a quad was queued.
    bool Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha) const;
    bool DrawSimple(float frame, float x, float y) const;
    bool DrawPart(float frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha) const;
    bool DrawGeneral(float frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha) const;
    bool DrawPos(float frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) const;
    bool DrawStretched(float frame, float x, float y, float width, float height, uint32_t colour, float alpha) const;
    bool DrawTiled(float frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                   float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                   float alpha) const;
    SpriteFrameBounds GetFrameBounds(int32_t frame) const;
    SpriteTexture GetTexture(int32_t frame) const;

    // Precise tests (sprite_collision.cpp). The instance is placed by its
    // image index, box, rounded position, scales and angle; shapes are in
    // whole pixels, inclusive, and only pixels inside box are tested.
    bool CollisionPoint(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, int32_t px, int32_t py) const;
    bool CollisionRectangle(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                            float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionEllipse(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionLine(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                       float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionInstance(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, const CSprite* other, float otherImageIndex, const BoundingBox& otherBox,
                           int32_t otherX, int32_t otherY, float otherXScale, float otherYScale,
                           float otherAngle) const;
    // Whether the mask pixel under world pixel (px, py) is solid.
    bool SolidAt(float imageIndex, int32_t x, int32_t y, float xscale, float yscale, float angle, int32_t px,
                 int32_t py) const;
};

// value wrapped into [0, count); count > 0. Frame positions (image indices,
// frame keys) wrap with it.
float Float_PositiveMod(float value, float count);
