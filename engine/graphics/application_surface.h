// The application surface: the off-screen surface the room is drawn into
// each frame and then copied into the window, letterboxed or pillarboxed
// when the keep-aspect flag is set. The surface itself is an ordinary entry
// of the surface table (surface.h), whose application-surface id and cached
// size (g_SurfaceState.appWidth/appHeight, the pending resize and the
// creating flag) stay the one copy of those values; this module keeps the
// switches around it. Invariant: while enabled and after the frame's upkeep
// the id names an existing surface (or -1 when it could not be made); while
// disabled the id is the sentinel APPLICATION_SURFACE_NONE and the size is
// the display size. Main thread only.
#pragma once

#include <cstdint>

struct AppSurfaceState {
    bool enabled = true;       // application_surface_enable
    bool inUse = true;         // copy of enabled taken at the start of each frame
    int32_t rememberedWidth = -1; // the size to take when enabled again
    int32_t rememberedHeight = -1;
    bool drawToWindow = true;  // application_surface_draw_enable
};

extern AppSurfaceState g_AppSurface;

// application_surface_enable: an enabled surface remembers its current size
// first; the frame pipeline acts on the switch at its next frame.
void AppSurface_SetEnabled(bool enabled);
bool AppSurface_IsEnabled();
// application_surface_draw_enable.
void AppSurface_SetDrawToWindow(bool on);
// The size the next frame gives the surface (start-up's request, as
// surface_resize on the application surface).
void AppSurface_RequestSize(int32_t width, int32_t height);
int32_t AppSurface_GetWidth();
int32_t AppSurface_GetHeight();

// Step 1 of the frame: creates, re-creates, resizes or frees the surface as
// the switches ask, then in use := enabled.
void AppSurface_Upkeep();

// The surface's rectangle in the window (left, top, right, bottom): the
// whole display, or with keep aspect (while in use) the largest centred
// rectangle of the surface's aspect, in whole pixels.
void AppSurface_GetScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// Draws the surface stretched over (x, y, width, height) of the current
// target, boxed to its aspect with keepAspect. plainStates draws with
// culling, depth, lighting, fog, blending, alpha and stencil tests off at the
// device level and re-applies the cached states afterwards. Nothing when the
// surface has no texture.
void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool plainStates);

#ifdef ENGINE_TESTING_HOOKS
void AppSurface_TestReset();
#endif
