// Path following: the path state setters, path_start and the per-step move
// along the path with its four end actions (0 stop, 1 restart, 2 continue,
// 3 reverse). The path point at position p is placed relative to the path's
// first point, rotated by the orientation, scaled and added to the anchor.
#include <cmath>

#include "engine/world/instance.h"
#include "engine/world/instance_collision.h"
#include "engine/assets/path.h"

namespace {

constexpr double kPi = 3.1415927;

constexpr int32_t kEndStop = 0;
constexpr int32_t kEndRestart = 1;
constexpr int32_t kEndContinue = 2;
constexpr int32_t kEndReverse = 3;

// NaN becomes 0, so a position is always a number in [0, 1].
float Clamp01(float value)
{
    if (!(value > 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

} // namespace

void CInstance::SetPathIndex(int32_t value)
{
    GetPathTimeline()->pathIndex = value;
}

void CInstance::SetPathPosition(float value)
{
    GetPathTimeline()->pathPosition = Clamp01(value);
}

void CInstance::SetPathPreviousPosition(float value)
{
    GetPathTimeline()->pathPositionPrevious = Clamp01(value);
}

void CInstance::SetPathSpeed(float value)
{
    GetPathTimeline()->pathSpeed = value;
}

void CInstance::SetPathScale(float value)
{
    GetPathTimeline()->pathScale = value;
}

void CInstance::SetPathOrientation(float value)
{
    GetPathTimeline()->pathOrientation = value;
}

void CInstance::SetPathEndAction(int32_t value)
{
    GetPathTimeline()->pathEndAction = value;
}

void CInstance::SetPathAnchorX(float value)
{
    GetPathTimeline()->pathAnchorX = value;
}

void CInstance::SetPathAnchorY(float value)
{
    GetPathTimeline()->pathAnchorY = value;
}

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction)
{
    // A negative index or a path without length leaves the instance on none.
    SetPathIndex(path < 0 ? -1 : path);
    if (path < 0) return;
    const CPath* p = Path_Get(path);
    if (!p || !(p->GetLength() > 0.0f)) {
        SetPathIndex(-1);
        return;
    }
    SetPathSpeed(speed);
    const float position = speed >= 0.0f ? 0.0f : 1.0f;
    SetPathPosition(position);
    SetPathPreviousPosition(position);
    SetPathScale(scale);
    if (scale < 0.0f) {
        SetPathIndex(-1);
        return;
    }
    SetPathOrientation(orientation);
    SetPathEndAction(endAction);
    if (relative) {
        SetPathAnchorX(x);
        SetPathAnchorY(y);
        return;
    }
    const float t = pathTimeline->pathSpeed < 0.0f ? 1.0f : 0.0f;
    SetPosition(p->GetX(t), p->GetY(t));
    SetPathAnchorX(p->GetX(0.0f));
    SetPathAnchorY(p->GetY(0.0f));
}

bool Motion_FollowPath(CInstance* instance)
{
    PathTimelineState* state = instance->pathTimeline;
    if (!state) return false;
    const CPath* path = Path_Get(state->pathIndex);
    if (!path) return false;
    const float length = path->GetLength();
    if (!(length > 0.0f)) return false;

    const double theta = double(state->pathOrientation) * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const float scale = state->pathScale;

    float sampleX, sampleY, factor;
    path->GetPosition(state->pathPosition, &sampleX, &sampleY, &factor);
    // IEEE division: a zero scale gives an infinite step, so a path shrunk
    // to its anchor is run through at once (0 / 0 clamps to 0 below).
    const float step = state->pathSpeed * factor / (scale * 100.0f) / length;
    instance->SetPathPosition(state->pathPosition + step);

    float p = state->pathPosition;
    float v = state->pathSpeed;
    bool ended = false;
    if (!(p > 0.0f && p < 1.0f)) {
        ended = v != 0.0f;
        const bool atStart = p < 0.0f || (p == 0.0f && v < 0.0f);
        const bool atEnd = p > 1.0f || (p == 1.0f && v > 0.0f);
        switch (state->pathEndAction) {
        case kEndStop:
            if (atStart) {
                p = 0.0f;
                instance->SetPathIndex(-1);
            } else if (atEnd) {
                p = 1.0f;
                instance->SetPathIndex(-1);
            }
            break;
        case kEndRestart:
            if (atStart) {
                p += 1.0f;
            } else if (atEnd) {
                p -= 1.0f;
            }
            break;
        case kEndContinue: {
            // The path's whole displacement, placed like the path: each lap
            // moves the anchor by it.
            const double dx = double(path->GetX(1.0f)) - path->GetX(0.0f);
            const double dy = double(path->GetY(1.0f)) - path->GetY(0.0f);
            const float fx = float((c * dx + s * dy) * scale);
            const float fy = float((c * dy - s * dx) * scale);
            if (atStart) {
                p += 1.0f;
                instance->SetPathAnchorX(state->pathAnchorX - fx);
                instance->SetPathAnchorY(state->pathAnchorY - fy);
            } else if (atEnd) {
                p -= 1.0f;
                instance->SetPathAnchorX(state->pathAnchorX + fx);
                instance->SetPathAnchorY(state->pathAnchorY + fy);
            }
            break;
        }
        case kEndReverse:
            if (atStart) {
                p = 0.0f - p;
                v = std::fabs(v);
            } else if (atEnd) {
                p = 2.0f - p;
                v = -std::fabs(v);
            }
            break;
        default:
            p = 1.0f;
            instance->SetPathIndex(-1);
            break;
        }
        instance->SetPathPosition(p);
        instance->SetPathSpeed(v);
    }

    p = state->pathPosition;
    const double px = double(path->GetX(p)) - path->GetX(0.0f);
    const double py = double(path->GetY(p)) - path->GetY(0.0f);
    const float targetX = float((c * px + s * py) * scale + state->pathAnchorX);
    const float targetY = float((c * py - s * px) * scale + state->pathAnchorY);

    // Face the motion, but keep the instance's own speed at 0.
    instance->SetHSpeed(targetX - instance->x);
    instance->SetVSpeed(targetY - instance->y);
    if (instance->speed != 0.0f) {
        instance->speed = 0.0f;
        instance->ComputeVelocity();
    }
    instance->SetPosition(targetX, targetY);
    return ended;
}
