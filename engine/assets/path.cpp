#include "engine/assets/path.h"

#include <cmath>

namespace {

std::vector<CPath*>& PathTable()
{
    static std::vector<CPath*> table;
    return table;
}

} // namespace

float CPath::GetLength() const
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
    }
    return float(length);
}

void CPath::GetPosition(float fraction, float* x, float* y, float* speed) const
{
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    if (points.empty()) return;
    const double f = !(fraction > 0.0f) ? 0.0 : (fraction > 1.0f ? 1.0 : double(fraction));
    double remaining = f * GetLength();
    for (size_t i = 1; i < points.size(); ++i) {
        const PathPoint& a = points[i - 1];
        const PathPoint& b = points[i];
        const double segment = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        if (segment > 0.0 && remaining <= segment) {
            const double t = remaining / segment;
            *x = float(a.x + (double(b.x) - a.x) * t);
            *y = float(a.y + (double(b.y) - a.y) * t);
            *speed = float(a.speed + (double(b.speed) - a.speed) * t);
            return;
        }
        remaining -= segment;
    }
    *x = points.back().x;
    *y = points.back().y;
    *speed = points.back().speed;
}

float CPath::GetX(float fraction) const
{
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return x;
}

float CPath::GetY(float fraction) const
{
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return y;
}

CPath* Path_Get(int32_t index)
{
    const std::vector<CPath*>& table = PathTable();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)];
}

void Path_Set(int32_t index, CPath* path)
{
    if (index < 0) return;
    std::vector<CPath*>& table = PathTable();
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1, nullptr);
    table[size_t(index)] = path;
}
