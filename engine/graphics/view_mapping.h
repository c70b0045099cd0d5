// The window's view mappings and the window-to-room conversions. Each of 32
// records says which room area (x, y, width, height, angle) shows in which
// port, through which surface and camera; the frame pipeline rebuilds them
// every frame with its port scale. A window point is mapped into the
// application surface, then through a view: the camera's inverse
// view-projection, or the legacy area and angle. Results are whole pixels;
// no zero size is divided by. Also mouse_x and mouse_y. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t VIEW_MAPPING_COUNT = 32;

struct ViewMapping {
    bool active = false;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float portX = 0, portY = 0, portW = 0, portH = 0;
    float angle = 0; // degrees
    int32_t surface = -1;
    int32_t camera = -1;
};

// Index 0..31; other indices change nothing.
void View_SetMapping(int32_t index, float viewX, float viewY, float viewW, float viewH, float portX, float portY,
                     float portW, float portH, float angle, int32_t surface, int32_t camera);
void View_ClearMapping(int32_t index);
// Every mapping cleared and the application surface enabled again (start-up).
void Window_ResetViewMappings();
// Null outside 0..31.
const ViewMapping* View_GetMapping(int32_t index);
// The ports' scale into the application surface (1 when no view is visible).
void View_SetPortScale(float scaleX, float scaleY);

// A window point through view index: false (outs untouched) for an index
// outside 0..31, an inactive mapping, an empty port or, with cameras, a
// missing camera.
bool View_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, int32_t* x, int32_t* y);
// A room point through view index into application-surface pixels; outs
// start as the rounded point and stay so for an unusable view.
void View_RoomToWindow(int32_t view, float x, float y, int32_t* windowX, int32_t* windowY);
// Through the highest eligible view (active mapping, visible room view
// 0..7 drawing into no surface) that contains the point, else the last one
// tried; without any, scaled over the room (or unscaled without a room).
void Window_ToRoom(int32_t windowX, int32_t windowY, int32_t* x, int32_t* y);
// The highest eligible view containing the point; -1 for none or no room.
int32_t View_AtWindowPoint(int32_t windowX, int32_t windowY);
// Device 0..9's window position in the room (the window position itself
// without a room); 0 for other devices.
int32_t Window_MouseRoomX(int32_t device);
int32_t Window_MouseRoomY(int32_t device);

// mouse_x and mouse_y (read-only): Window_MouseRoomX/Y of device 0.
void ViewMapping_AttachVariables();

#if defined(ENGINE_TESTING_HOOKS)
void ViewMapping_TestReset();
#endif
