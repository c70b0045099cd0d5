// Paths: a CPath is its points joined by straight segments, open; each point
// carries a speed factor in percent. Positions are asked by fraction of the
// total length, clamped to [0, 1]. The path table maps path indices to paths
// it does not own (whoever calls Path_Set keeps the path alive until the slot
// is emptied). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct PathPoint {
    float x;
    float y;
    float speed; // percent
};

class CPath {
public:
    std::vector<PathPoint> points;

    float GetLength() const;
    // The point at fraction and its interpolated speed factor.
    void GetPosition(float fraction, float* x, float* y, float* speed) const;
    float GetX(float fraction) const;
    float GetY(float fraction) const;
};

// The path table, by path index. Null when the slot is empty.
CPath* Path_Get(int32_t index);
// Puts path (not owned) under index; null empties the slot.
void Path_Set(int32_t index, CPath* path);
