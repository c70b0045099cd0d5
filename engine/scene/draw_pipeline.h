// The frame draw pipeline: Run_Draw draws one frame of the running room.
// Pre Draw runs into the window; then, inside the application surface, each
// visible view (or the whole room once) gets Draw Begin, the room's layers
// (or the legacy order) and Draw End; Post Draw runs into the window, the
// application surface is copied into it with the aspect rule, the three GUI
// events run in window space and the cursor sprite is drawn last. The room,
// its layers and instances, event dispatch and the element drawers live in
// libraries that link this one, so they come in through g_DrawPipelineHooks
// (an unset hook is a room without that part). Invariant: the surface stack
// is empty between frames; a frame that leaves it unbalanced raises the
// script error and skips the copy and the GUI pass. Plain global state, main
// thread only.
#pragma once

#include <cstdint>

struct Matrix;
struct RoomSettings;
struct InstanceList;
class CCamera;
class CInstance;

// Subtypes of the Draw event (type 8, EVENT_DRAW).
constexpr int32_t DRAW_SUBTYPE_NORMAL = 0;
constexpr int32_t DRAW_SUBTYPE_GUI = 64;
constexpr int32_t DRAW_SUBTYPE_BEGIN = 72;
constexpr int32_t DRAW_SUBTYPE_END = 73;
constexpr int32_t DRAW_SUBTYPE_GUI_BEGIN = 74;
constexpr int32_t DRAW_SUBTYPE_GUI_END = 75;
constexpr int32_t DRAW_SUBTYPE_PRE = 76;
constexpr int32_t DRAW_SUBTYPE_POST = 77;

constexpr int32_t CAMERA_CACHE_SIZE = 16;
constexpr int32_t DRAW_VIEW_COUNT = 8;
// The GUI maximise offsets read this value as unset.
constexpr double GUI_OFFSET_UNSET = 2147483648.0;

// Left, top, right, bottom in room (or GUI) units.
struct DrawRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What the pipeline reads of the running room.
struct DrawRoomState {
    RoomSettings* settings = nullptr; // size, colour, legacy backgrounds, views
    bool clearDisplay = true;         // clear the display before drawing
    bool clearBeforeViews = false;    // clear to the window colour before the views
    bool hasLayers = false;
    InstanceList* instances = nullptr; // active instances, ascending depth
};

// The live (not destroyed) instances of the objects that have a draw event,
// for the single-instance shortcut of Draw_PerformEvent.
struct DrawEventInstances {
    int32_t live = 0;           // how many (counting may stop at 2)
    CInstance* first = nullptr; // one of them; null when live is 0
};

struct DrawPipelineHooks {
    // The running room; false (or unset) without one.
    bool (*room)(DrawRoomState* out) = nullptr;
    // Room_SortTilesByDepth, for rooms without layers. Unset: nothing.
    void (*sortTilesByDepth)() = nullptr;
    // Draw_Layers: every visible layer with its elements (instances through
    // Draw_Instance). Unset: the instances are drawn in depth order.
    void (*drawLayers)(const DrawRect& view) = nullptr;
    // Draw_LegacyRoom: instances, tiles and particle systems by depth.
    // Unset: the instances are drawn in depth order.
    void (*drawLegacyRoom)(const DrawRect& view) = nullptr;
    // Legacy background index (0..7) of the room, known to be visible.
    // Unset: backgrounds are not drawn.
    void (*drawLegacyBackground)(int32_t index, const DrawRect& view) = nullptr;
    // The layer walk of a draw event in rooms with layers: for each visible
    // layer its shader, begin script, draw depth (only with setDepth), then
    // Draw_InstanceEvent for the instance elements at the head of its list,
    // end script and shader reset. Unset: the instances in depth order.
    void (*layerDrawEvent)(int32_t subtype, bool setDepth) = nullptr;
    // The shared layer-script instance exists (Layer_HasScriptInstance).
    // While it does not, a draw event in a room with layers takes the
    // single-instance shortcut. Unset: it does not exist.
    bool (*layerScriptInstanceExists)() = nullptr;
    // Fills out for event (type, subtype). Unset: no shortcut, the layers
    // are always walked.
    void (*eventInstances)(int32_t type, int32_t subtype, DrawEventInstances* out) = nullptr;
    // The instance's layer, when it exists and is visible: sets its shader,
    // runs its begin script (as event 8, subtype) and answers its id with its
    // draw depth in *depth; else -1 with nothing run. Unset: no shortcut.
    int32_t (*beginInstanceLayer)(CInstance* instance, int32_t subtype, float* depth) = nullptr;
    // The end script and shader reset of a layer begun above; nothing when
    // the layer has gone meanwhile. Unset: nothing.
    void (*endInstanceLayer)(int32_t layerId, int32_t subtype) = nullptr;
    // Object_GetEventList (8, subtype) is not empty. Unset: every event is
    // looked for instance by instance.
    bool (*anyObjectHasEvent)(int32_t type, int32_t subtype) = nullptr;
    // Object_HasEvent of the instance's object. Unset: no object has one.
    bool (*objectHasEvent)(CInstance* instance, int32_t type, int32_t subtype) = nullptr;
    // PerformEvent (instance as self and other). Unset: nothing runs.
    void (*performEvent)(CInstance* instance, int32_t type, int32_t subtype) = nullptr;
    // CSprite::DrawInstanceSimple (simple) or CSprite::DrawInstance of the
    // instance's sprite. Unset: nothing is drawn.
    void (*drawInstanceSprite)(CInstance* instance, bool simple) = nullptr;
    // The cursor: frame `frame` (wrapped by the sprite) of the sprite at
    // (x, y), scale 1, angle 0, white, alpha 1, culling suspended. Unset: none.
    void (*drawCursorSprite)(int32_t sprite, int32_t frame, float x, float y) = nullptr;
    // Steps run since the game was prepared. Unset: 0.
    int32_t (*stepCount)() = nullptr;
    // Window position of mouse device 0. Unset: (0, 0).
    void (*mouseWindowPosition)(int32_t* x, int32_t* y) = nullptr;
    // The window colour (alpha on top). Unset: opaque black.
    uint32_t (*windowColour)() = nullptr;
    // The window's view mappings (View_SetMapping, View_ClearMapping).
    // Unset: nothing is recorded.
    void (*setViewMapping)(int32_t index, float viewX, float viewY, float viewW, float viewH, float portX,
                           float portY, float portW, float portH, float angle, int32_t surface,
                           int32_t camera) = nullptr;
    void (*clearViewMapping)(int32_t index) = nullptr;
    // Profiler marker around Run_Draw (6, 12) and Draw_View (6, 13). Unset: none.
    void (*profilerPush)(int32_t kind, int32_t id) = nullptr;
    void (*profilerPop)() = nullptr;
};
extern DrawPipelineHooks g_DrawPipelineHooks;

// display_set_gui_size and display_set_gui_maximise write these.
struct GuiSettings {
    int32_t width = -1; // negative: the application surface's size
    int32_t height = -1;
    bool maximise = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    double offsetX = GUI_OFFSET_UNSET, offsetY = GUI_OFFSET_UNSET;
};
extern GuiSettings g_GuiSettings;

struct DrawFrameState {
    float portScaleX = 1.0f, portScaleY = 1.0f;
    int32_t currentView = 0;
    DrawRect view;        // the area being drawn; every drawer culls against it
    bool guiPass = false; // the GUI events are running
    int64_t clearResolveTime = 0; // µs in view clears and the surface pop
    CInstance* drawingInstance = nullptr; // whose Draw event runs now
    int64_t frameStamp = 0; // Run_Draw calls, the camera cache's clock
    float guiInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // window -> GUI
};
extern DrawFrameState g_DrawFrame;

void Run_Draw();
void Draw_View(const DrawRect& view);
// Draws one instance the way layers and the legacy order do: its Draw event
// when its object has one, else its sprite. layerElement also skips
// instances driven by a sequence.
void Draw_Instance(CInstance* instance, bool layerElement);
// Draw event (8, subtype) for every drawable instance that has it.
void Draw_PerformEvent(const DrawRect& view, int32_t subtype);
// Pre Draw; with clearRequest the target is cleared to the window colour
// just before the first instance's event. True when that clear happened.
bool Draw_PerformPreDraw(const DrawRect& view, bool clearRequest);
// One instance's part of a draw event walk (the layer walk calls it):
// nothing unless it is drawable and its object has the event.
void Draw_InstanceEvent(CInstance* instance, int32_t subtype);
bool Draw_IsDrawable(const CInstance* instance);
void Draw_UpdateCameras();

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle);

void Draw_SetupGUI();
void Draw_SetGUIView();
void Draw_GUIMatrices(Matrix* view, Matrix* inverse, float* scaleX, float* scaleY, float* offsetX, float* offsetY);
// The GUI events are running (the surface pop re-applies the GUI view).
bool Draw_InGUIPass();

void Window_ResizeForRoom();

// Points the surfaces, the quad emitters and the engine variables at this
// module (setDefaultViewRect, the GUI pass, the view rectangle, the depth).
void DrawPipeline_Install();

#ifdef ENGINE_TESTING_HOOKS
// Hooks, GUI settings, frame state, application-surface switches and the
// camera cache back to their start values.
void DrawPipeline_TestReset();
#endif
