// The frame draw pipeline: Run_Draw draws one frame of the running room.
// Pre Draw runs into the window; then, inside the application surface, each
// visible view (or the whole room once) gets Draw Begin, the room's layers
// (or the legacy order) and Draw End; Post Draw runs into the window, the
// application surface is copied into it with the aspect rule, the three GUI
// events run in window space and the cursor sprite is drawn last. The room
// is g_RunRoom; its layers, instances and objects' events are called
// directly. Invariant: the surface stack is empty between frames; a frame
// that leaves it unbalanced raises the script error and skips the copy and
// the GUI pass. Plain global state, main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/draw_view.h"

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

constexpr int32_t DRAW_VIEW_COUNT = 8;

struct DrawFrameState {
    float portScaleX = 1.0f, portScaleY = 1.0f;
    int32_t currentView = 0;
    int64_t clearResolveTime = 0; // µs in view clears and the surface pop
    CInstance* drawingInstance = nullptr; // whose Draw event runs now
};
extern DrawFrameState g_DrawFrame;

void Run_Draw();
// One view of the room into the current target; the draw view becomes view.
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
// The visible views' cameras updated (or legacy views following their
// object), the window's view mappings and the port scale.
void Draw_UpdateCameras();

// The options' window colour (alpha ignored: the window is opaque); the
// clear colour of the window around and before the room. Opaque black until
// set.
void Draw_SetWindowColour(uint32_t colour);
uint32_t Draw_GetWindowColour(); // alpha on top

void Window_ResizeForRoom();

#ifdef ENGINE_TESTING_HOOKS
// Window colour, GUI settings and pass, frame state, draw view,
// application-surface switches and the camera cache back to their start
// values.
void DrawPipeline_TestReset();
#endif
