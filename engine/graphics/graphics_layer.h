// The graphics layer: start-up, reset and shutdown of the renderer, the
// screen size and viewport, the 2-D view area with its projection, the
// culling rectangle that sprite drawing tests against, and the small state
// helpers (blend modes, interpolation, texture repeat, fog, lighting, depth
// test) that write the render-state cache. Every device-dependent step goes
// through the installed GraphicsBackend and does nothing without a device.
// g_GraphicsLayer is plain data owned here; main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/render_state.h"

struct GraphicsLayer {
    bool interpolation[SAMPLER_COUNT] = {true, true, true, true, true, true, true, true};
    bool repeat[SAMPLER_COUNT] = {};
    bool is3D = false;       // depth (3-D) drawing on
    bool perspective = true; // perspective projection wanted in 3-D
    bool zTest = true;       // depth test wanted in 3-D
    bool fogEnabled = false;
    uint32_t fogColour = 0;
    float fogStart = 0.0f; // whole numbers
    float fogEnd = 1.0f;
    int screenWidth = 0;
    int screenHeight = 0;
    int viewport[4] = {}; // x, y, width, height
    float viewArea[5] = {}; // x, y, width, height, angle in degrees
    float viewBounds[4] = {}; // left, top, right, bottom in room units
    int cullRect[4] = {}; // left, top, right, bottom
    bool cullRectStale = true;
    bool projectionOrtho = false;
    float projectionNear = 1.0f;
    float projectionFar = 32000.0f;
    int whiteTextureSlot = -1; // 1 x 1 opaque white texture; -1 none
    float depth = 0.0f; // the drawing depth: the z of every vertex queued
};

extern GraphicsLayer g_GraphicsLayer;

// Blend modes of GR_SetBlendMode; any other value is normal.
enum BlendMode : int { BLEND_NORMAL = 0, BLEND_ADD = 1, BLEND_MAX = 2, BLEND_SUBTRACT = 3 };

void GR_SetBlendMode(int mode);
void GR_SetInterpolation(bool on);
void GR_SetTextureRepeat(bool on);
bool GR_GetInterpolation();
// Start and end are whole numbers; the fog colour's alpha byte becomes 255.
void GR_SetFog(bool enabled, uint32_t colour, int start, int end);
void GR_SetLighting(bool on);
void GR_SetPerspectiveFlag(bool on);
// Render state 1 := (3-D flag and on).
void GR_SetZTest(bool on);
// Switches depth (3-D) drawing; flushes first when the flag changes.
bool GR_SetDepthTest(bool on);
// The drawing depth: clamped to -16000..16000 while depth (3-D) drawing is
// on or in new-format data files (Game_Version2Flag), else 0.
void GR_SetDepth(float depth);
float GR_GetDepth();
// Resets the per-sampler flags, the perspective and z-test flags and the fog
// settings (part of RenderStateManager::ResetDefaults).
void GR_ResetLayerFlags();

void GR_MarkCullRectDirty();
// Recomputes the culling rectangle when stale: the view bounds mapped
// through the inverse world matrix.
void GR_UpdateCullRect();

// Start-up after the window exists. False when the desktop's colour depth is
// neither 16 nor 32 bits (after a message box), otherwise the display
// start-up's result.
bool GR_D3D_Init(void* window, int width, int height, uint32_t startFlags);
// The reset after a display size change; false when the display reset fails.
bool GR_ResetGraphics();
void GR_Shutdown();
// Every state back to its default and all of them pushed to the device.
void GR_ApplyDefaultStates();
void GR_SetScreenSize(int width, int height);
void GR_GetScreenSize(int& width, int& height);
void GR_SetViewport(int x, int y, int width, int height);
// The 2-D (or 3-D) view looking at a rectangle of the room, turned by angle
// degrees: view bounds, view and projection matrices.
// Records the view area (x, y, width, height, angle in degrees) and its
// culling bounds, the extremes of the area turned about its centre, and
// marks the culling rectangle stale; the matrices are left alone.
void GR_RecordViewArea(float x, float y, float width, float height, float angle);
void GR_SetViewArea(float x, float y, float width, float height, float angle);
void GR_ApplyPendingWindowSize();
// The 32-bit pixel at (x, y) of the screen render target; 0 when none.
uint32_t GR_GetPixel(int x, int y);
