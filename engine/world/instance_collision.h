// Instance collision geometry and path following. An instance's oriented
// quad is its mask sprite's bounding rectangle placed like the sprite; the
// quad tests are separating-axis tests in double precision, used by the
// CInstance collision members for rotated-rectangle masks and before precise
// mask tests. Invariant of every quad test: touching counts as separated,
// and an edge of zero length gives no axis. Quads are plain values that own
// nothing. Motion_FollowPath moves an instance one step along its path.
// Main thread only: the tests refresh instance boxes and read global tables.
#pragma once

#include <cstdint>

class CInstance;
struct CSprite;

// Corners 0 -> 1 -> 2 -> 3 around the quad.
struct CollisionQuad {
    double x[4];
    double y[4];
};

// The quad of instance's mask sprite (Instance_GetQuad): the sprite's box,
// right and bottom widened by one pixel, scaled, rotated by -imageAngle
// about the origin and placed at (x - 0.5, y - 0.5).
CollisionQuad Instance_GetQuad(const CInstance& instance, const CSprite& sprite);

bool Quad_Overlaps(const CollisionQuad& a, const CollisionQuad& b);
// Strictly inside on both axes; false for a quad without area.
bool Quad_ContainsPoint(const CollisionQuad& quad, double px, double py);
bool Quad_MeetsRectangle(const CollisionQuad& quad, double x1, double y1, double x2, double y2);
bool Quad_MeetsSegment(const CollisionQuad& quad, double x1, double y1, double x2, double y2);
// The ellipse inscribed in the rectangle (x1, y1)-(x2, y2), tested on the
// quad's two axes only; a flat ellipse is tested as the rectangle.
bool Quad_MeetsEllipse(const CollisionQuad& quad, double x1, double y1, double x2, double y2);

// Nearest integer with ties to even, saturating at the int32 range (NaN
// gives the low end): how the tests round a float that meets a pixel.
int32_t Collision_Round(double value);

// One step along the instance's path: advances the position by the path
// speed, applies the end action at either end and moves the instance to the
// new point, leaving its speed 0 and its direction along the motion. True
// when an end was reached with a non-zero path speed (End of Path is due).
bool Motion_FollowPath(CInstance* instance);
