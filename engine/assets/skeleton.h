// Skeletal sprites: CSkeletonData is what a skeleton sprite's record gives
// (the animation's length and its bounding attachment), CSkeletonInstance an
// instance's animation state over that data. The sprite owns its data; an
// instance owns its CSkeletonInstance, which only points at the data.
// The bounding attachments are reduced to one box: every collision test is
// the shape against that box placed at the instance's position, unscaled and
// unrotated. Main thread only.
#pragma once

#include <cstdint>

#include "engine/assets/bounding_box.h"

struct CSprite;

struct CSkeletonData {
    int32_t durationFrames = 0; // frames of the animation on track 0
    // One box relative to the instance's position (right and bottom
    // inclusive), unscaled and unrotated; none when hasBounds is unset.
    bool hasBounds = false;
    float boundsLeft = 0.0f;
    float boundsTop = 0.0f;
    float boundsRight = 0.0f;
    float boundsBottom = 0.0f;
};

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonData* data);
    void Copy(const CSkeletonInstance* source);
    int32_t GetDurationFrames(int32_t track) const;

    // False (box untouched) when the skeleton has no bounding attachments.
    bool ComputeBoundingBox(BoundingBox* box, float imageIndex, float x, float y, float xscale, float yscale,
                            float angle) const;
    bool CollisionPoint(float imageIndex, float x, float y, float xscale, float yscale, float angle, float px,
                        float py) const;
    bool CollisionRectangle(float imageIndex, float x, float y, float xscale, float yscale, float angle, float x1,
                            float y1, float x2, float y2) const;
    bool CollisionEllipse(float imageIndex, int32_t x, int32_t y, float xscale, float yscale, float angle,
                          const BoundingBox& rect) const;
    bool CollisionLine(float imageIndex, float x, float y, float xscale, float yscale, float angle, float x1,
                       float y1, float x2, float y2) const;
    bool CollisionSkeleton(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                           const CSkeletonInstance* other, float otherImageIndex, float otherX, float otherY,
                           float otherXScale, float otherYScale, float otherAngle) const;
    // Against a sprite's mask, pixel by pixel over the box.
    bool CollisionInstance(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                           const CSprite* sprite, float otherImageIndex, float otherX, float otherY,
                           float otherXScale, float otherYScale, float otherAngle) const;

    const CSkeletonData* data;
    float frame = 0.0f;
};
