// Pointing a camera at a view rectangle (x, y, width, height, angle in room
// units) for drawing, with a cache of the 2-D views built this frame and
// earlier: a rectangle seen before (within the math epsilon) copies the
// built view instead of building it again. The cache holds 16 entries and
// replaces the one used longest ago; its clock is the frame count the draw
// pipeline advances once per frame. The cache owns its views and lives for
// the process (they hold script values that must outlive the runtime's
// teardown). Main thread only.
#pragma once

#include <cstdint>

class CCamera;

constexpr int32_t CAMERA_CACHE_SIZE = 16;

// Sets the camera's rectangle, builds its view (2-D from the cache when it
// can) and applies it. A 3-D camera's applied area is the room: the graphics
// layer keeps the rectangle asked for and culls against it. Nothing for null.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
// The default camera gets the rectangle and becomes active; without one the
// graphics layer's view area is set instead.
void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle);
// One more frame on the cache's clock.
void CameraView_NextFrame();
// The clock: the frame stamp the glyph caches read too.
int64_t CameraView_FrameStamp();

#ifdef ENGINE_TESTING_HOOKS
// Every entry free, the clock at 0.
void CameraView_TestReset();
#endif
