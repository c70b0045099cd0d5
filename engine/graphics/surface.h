// Surfaces: off-screen render targets that scripts create, draw into, draw
// with and read back, held by integer id. Each CSurface owns one texture
// slot whose texture is a render target of exactly the surface's size (-1
// and 0 x 0 while it has none); the table owns the records. Drawing is
// redirected by pushing a surface onto the surface stack (17 entries), which
// saves the view set-up (viewport, view area or camera matrices, culling
// switch, the four target ids) for the pop to restore. Invariant: a pop
// undoes on the device target stack exactly what its push did there, so the
// two stacks stay in step. The application surface is one of the surfaces;
// its id is the engine variable `application_surface` (0xFEEEDEAD while none
// exists). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/matrix.h"

constexpr int32_t SURFACE_STACK_SIZE = 17;
constexpr int32_t SURFACE_TARGET_COUNT = 4;
constexpr int32_t SURFACE_TABLE_BUCKETS = 128;
constexpr int32_t SURFACE_MAX_RESIZE = 8192; // surface_resize accepts 1..8192
constexpr int32_t SURFACE_DEBUG_MESSAGE = 4; // debugger message type

struct CSurface {
    int32_t id = -1;
    int32_t textureSlot = -1; // -1: no texture
    int32_t width = 0;        // 0 while there is no texture
    int32_t height = 0;
};

struct SurfaceStackEntry {
    int32_t viewport[4] = {};  // x, y, width, height
    float viewArea[5] = {};    // x, y, width, height, angle
    Matrix view{};             // with savedCamera only
    Matrix projection{};
    bool savedCamera = false;  // camera mode with an active camera: view and matrices are its
    bool viewCulling = true;
    int32_t targets[SURFACE_TARGET_COUNT] = {-1, -1, -1, -1};
    bool pushedDeviceLevel = false; // the push pushed the device target stack
};

struct SurfaceState {
    int32_t nextId = 0;
    // The application surface's cached size, and the size surface_resize
    // asked for it (the frame pipeline resizes it while pending).
    int32_t appWidth = -1;
    int32_t appHeight = -1;
    int32_t appRequestedWidth = -1;
    int32_t appRequestedHeight = -1;
    bool appResizePending = false;
    // Set by the frame pipeline while it creates the application surface.
    bool appCreating = false;
    bool depthEnabled = true;  // surfaces created later get a depth buffer
    bool viewCulling = true;   // saved and restored with the stack
    int32_t targets[SURFACE_TARGET_COUNT] = {-1, -1, -1, -1};
    int32_t stackCount = 0;
    SurfaceStackEntry stack[SURFACE_STACK_SIZE];
};

extern SurfaceState g_SurfaceState;

// ---- Table -----------------------------------------------------------------------

// id < 0: a new surface with the counter's next free id; id >= 0: a new
// texture for that existing surface (-1 when it does not exist). -1 when the
// texture cannot be made: sides below 1 or beyond the largest texture side
// (the id's record is then removed).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
bool Surface_Exists(int32_t id);
CSurface* Surface_Get(int32_t id);
// The application surface's cached size for its id; -1 without a record.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
// Flushes, releases the texture, deletes the record; the application
// surface only with force. A texture still bound on a lower device level
// cannot be freed: the record then stays.
void Surface_Free(int32_t id, bool force);
// Pops the stack when the surface is a current target, frees its texture
// slot; the record (null when none) stays.
CSurface* Surface_ReleaseTexture(int32_t id);
// Releases the texture and leaves the record without one; false without a record.
bool Surface_DropTexture(int32_t id);
// Raises "Surface in use via surface_set_target(). ..." while on the stack;
// else drops and re-creates the texture. True when that succeeded.
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
bool Surface_IsOnStack(int32_t id);
// Shutdown, size changes and device loss: the stack is unwound, every
// texture freed, the table emptied and the application surface id reset.
void Surface_FreeAll();
// After the texture table freed every texture: the records go, no texture
// is touched.
void Surface_ClearTable();
int32_t Surface_Count();

// The application surface id before the frame pipeline makes the surface.
constexpr int32_t APPLICATION_SURFACE_NONE = int32_t(0xFEEEDEAD);
int32_t Surface_GetApplicationSurface();
void Surface_SetApplicationSurface(int32_t id);

// ---- Stack -----------------------------------------------------------------------

int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int32_t index); // -1 outside 0..3
bool Surface_PushTarget(int32_t index, int32_t id);
// A pop that empties the stack during the GUI pass sets the GUI view up
// (gui_view.h) instead of restoring the level's view.
bool Surface_PopTarget();

// ---- Pixels ----------------------------------------------------------------------

// The width x height pixels at (x, y) of the surface's texture (0xAABBGGRR,
// rows top first); parts outside the texture are 0. Empty without a device,
// surface or texture, or when nothing of the rectangle lies inside.
std::vector<uint32_t> Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// As Surface_ReadPixels, but a rectangle reaching outside is reported on the
// debug console first; empty only without a device, surface or texture, or
// for a side beyond TEXTURE_MAX_UPLOAD_SIDE.
std::vector<uint32_t> Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// surface_copy_part: the source rectangle drawn unscaled and unblended, in
// white, at (x, y) of the destination. Raises "Trying to use non-existing
// surface." when either is missing.
void Surface_Copy(int32_t destination, float x, float y, int32_t source, float left, float top, float width,
                  float height);

// ---- Drawing (false when the id has no record; angles in degrees) ---------------

bool Surface_DrawSimple(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Raises "Trying to use non-existing surface." for a missing id.
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                       float alpha);

// Registers the surface_* and draw_surface* built-ins (graphics group).
void Surface_RegisterFunctions();

#ifdef ENGINE_TESTING_HOOKS
// Frees every surface and puts the whole state back to its start values.
void Surface_TestReset();
#endif
