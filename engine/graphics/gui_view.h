// The GUI view: the window-space view the GUI draw events run in. The GUI
// is a virtual size (display_set_gui_size; by default the application
// surface's) mapped onto the application surface's screen rectangle, or
// scaled and offset about the window centre when maximised. While the GUI
// pass is active, a surface pop that empties the surface stack sets the GUI
// view up again instead of restoring the popped level's. The frame pipeline
// turns the pass on and off; g_GuiSettings and g_GuiView are plain data of
// the process. Main thread only.
#pragma once

#include <cstdint>

struct Matrix;

// The GUI maximise offsets read this value as unset.
constexpr double GUI_OFFSET_UNSET = 2147483648.0;
// Window-space views look from this height down at z = 0.
constexpr float GUI_EYE_Z = 16000.0f;

// display_set_gui_size and display_set_gui_maximise write these.
struct GuiSettings {
    int32_t width = -1; // negative: the application surface's size
    int32_t height = -1;
    bool maximise = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    double offsetX = GUI_OFFSET_UNSET, offsetY = GUI_OFFSET_UNSET;
};
extern GuiSettings g_GuiSettings;

struct GuiViewState {
    bool active = false; // the GUI events are running
    float inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // window -> GUI
};
extern GuiViewState g_GuiView;

// The GUI's view matrix and its inverse, scales and offsets; any out
// parameter may be null.
void GuiView_Matrices(Matrix* view, Matrix* inverse, float* scaleX, float* scaleY, float* offsetX, float* offsetY);
// The view matrix, the inverse and the draw view (the window in GUI units).
void GuiView_Apply();
// The whole window as viewport, its orthographic projection, then
// GuiView_Apply.
void GuiView_Setup();
// A window client point through the window-to-GUI transform of the last
// GuiView_Apply, truncated.
void GuiView_WindowToGui(int32_t windowX, int32_t windowY, int32_t* guiX, int32_t* guiY);
