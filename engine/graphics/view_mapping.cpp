#include "engine/graphics/view_mapping.h"

#include <cmath>

#include "engine/core/builtin_variables.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/room_settings.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"
#include "engine/input/input_latch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ViewMappings {
    ViewMapping records[VIEW_MAPPING_COUNT];
    float scaleX = 1.0f, scaleY = 1.0f;
};

ViewMappings g_mappings;

bool CameraMode() { return Game_Version2Flag; }

bool ValidIndex(int32_t index) { return index >= 0 && index < VIEW_MAPPING_COUNT; }

int32_t Trunc(double value) { return Real_TruncateToInt32(value); }
// To the nearest integer, ties to even.
int32_t Round(double value) { return Real_TruncateToInt32(std::nearbyint(value)); }

// (pixels across the surface) / (pixels across its screen rectangle) / scale;
// 1 where a size or the scale is 0 or unknown.
double AxisFactor(int32_t surface, int32_t frameBuffer, int32_t margin, float scale)
{
    const int64_t span = int64_t(frameBuffer) - 2 * int64_t(margin);
    double factor = (surface > 0 && span > 0) ? double(surface) / double(span) : 1.0;
    if (scale != 0.0f) factor /= double(scale);
    return factor;
}

// A window point in application-surface pixels.
void WindowToSurface(int32_t wx, int32_t wy, int32_t* sx, int32_t* sy)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetScreenRect(&left, &top, &right, &bottom);
    const DisplayState& d = g_Display;
    *sx = Trunc(AxisFactor(AppSurface_GetWidth(), d.frameBufferWidth, left, g_mappings.scaleX) *
                (double(wx) - double(left)));
    *sy = Trunc((double(wy) - double(top)) *
                AxisFactor(AppSurface_GetHeight(), d.frameBufferHeight, top, g_mappings.scaleY));
}

bool InPort(const ViewMapping& m, int32_t sx, int32_t sy)
{
    return sx >= m.portX && sx < m.portX + m.portW && sy >= m.portY && sy < m.portY + m.portH;
}

bool InArea(const ViewMapping& m, int32_t x, int32_t y)
{
    return x >= m.viewX && x < m.viewX + m.viewW && y >= m.viewY && y < m.viewY + m.viewH;
}

// Eligible: an active mapping of a visible room view (0..7) that draws into
// no surface.
bool Eligible(const RoomSettings& room, int32_t index)
{
    if (index >= ROOM_VIEW_COUNT || !g_mappings.records[index].active) return false;
    const RoomView& view = room.views[index];
    return view.visible && !(view.surfaceId >= 0 && Surface_Exists(view.surfaceId));
}

bool AnyEligible(const RoomSettings& room)
{
    for (int32_t i = 0; i < VIEW_MAPPING_COUNT; ++i) {
        if (Eligible(room, i)) return true;
    }
    return false;
}

// Whether view index contains the window point; *x, *y get the conversion.
bool ViewContains(int32_t index, int32_t wx, int32_t wy, int32_t* x, int32_t* y)
{
    const ViewMapping& m = g_mappings.records[index];
    if (!View_WindowToRoom(index, wx, wy, x, y)) return false;
    if (!CameraMode()) return InArea(m, *x, *y);
    int32_t sx = 0, sy = 0;
    WindowToSurface(wx, wy, &sx, &sy);
    return InPort(m, sx, sy);
}

// Device 0..9's position in the room (its window position without a room).
void MouseRoom(int32_t device, int32_t* x, int32_t* y)
{
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    const IOFrameState& f = IO_GetFrameState();
    *x = f.deviceX[device];
    *y = f.deviceY[device];
    if (Room_GetSettings()) Window_ToRoom(f.deviceX[device], f.deviceY[device], x, y);
}

bool GV_MouseX(QXObjectBase*, int32_t, RValue* r) { return engine_variables::Real(r, Window_MouseRoomX(0)); }
bool GV_MouseY(QXObjectBase*, int32_t, RValue* r) { return engine_variables::Real(r, Window_MouseRoomY(0)); }

} // namespace

void View_SetMapping(int32_t index, float viewX, float viewY, float viewW, float viewH, float portX, float portY,
                     float portW, float portH, float angle, int32_t surface, int32_t camera)
{
    if (!ValidIndex(index)) return;
    g_mappings.records[index] = ViewMapping{true, viewX, viewY, viewW, viewH, portX, portY,
                                            portW, portH, angle, surface, camera};
}

void View_ClearMapping(int32_t index)
{
    if (ValidIndex(index)) g_mappings.records[index].active = false;
}

void Window_ResetViewMappings()
{
    for (ViewMapping& m : g_mappings.records) m.active = false;
    AppSurface_SetEnabled(true);
}

const ViewMapping* View_GetMapping(int32_t index)
{
    return ValidIndex(index) ? &g_mappings.records[index] : nullptr;
}

void View_SetPortScale(float scaleX, float scaleY)
{
    g_mappings.scaleX = scaleX;
    g_mappings.scaleY = scaleY;
}

bool View_WindowToRoom(int32_t view, int32_t wx, int32_t wy, int32_t* x, int32_t* y)
{
    if (!ValidIndex(view)) return false;
    const ViewMapping& m = g_mappings.records[view];
    if (!m.active || m.portW == 0.0f || m.portH == 0.0f) return false;
    int32_t sx = 0, sy = 0;
    WindowToSurface(wx, wy, &sx, &sy);
    const double px = double(sx) - double(Trunc(m.portX));
    const double py = double(sy) - double(Trunc(m.portY));

    if (CameraMode()) {
        CCamera* camera = g_CameraManager.GetCamera(m.camera);
        if (!camera) return false;
        camera->RebuildIfDirty();
        const float* M = camera->GetInvViewProjMat().m;
        const double nx = 2.0 * px / m.portW - 1.0;
        const double ny = 2.0 * py / m.portH - 1.0;
        *x = Trunc(nx * M[0] + ny * M[4] + M[12] + 0.5);
        *y = Trunc(nx * M[1] + ny * M[5] + M[13] + 0.5);
        return true;
    }
    const double f = px * m.viewW / m.portW;
    const double e = py * m.viewH / m.portH;
    if (std::fabs(m.angle) < 0.0001) {
        *x = Round(m.viewX + f);
        *y = Round(m.viewY + e);
        return true;
    }
    const double r = -double(m.angle) * kPi / 180.0;
    const double a = f - m.viewW / 2.0, b = e - m.viewH / 2.0;
    *x = Round(std::cos(r) * a + m.viewX + m.viewW / 2.0 + std::sin(r) * b);
    *y = Round(m.viewY + m.viewH / 2.0 - std::sin(r) * a + std::cos(r) * b);
    return true;
}

void View_RoomToWindow(int32_t view, float x, float y, int32_t* wx, int32_t* wy)
{
    *wx = Round(x);
    *wy = Round(y);
    if (!ValidIndex(view)) return;
    const ViewMapping& m = g_mappings.records[view];
    if (!m.active || m.viewW == 0.0f || m.viewH == 0.0f) return;

    if (CameraMode()) {
        CCamera* camera = g_CameraManager.GetCamera(m.camera);
        if (!camera) return;
        camera->RebuildIfDirty();
        const float* M = camera->GetViewProjMat().m;
        const double w = double(M[3]) * x + double(M[7]) * y + M[15];
        if (w == 0.0) return;
        *wx = Trunc(((M[0] * double(x) + M[4] * double(y) + M[12]) / w * 0.5 + 0.5) * m.portW + m.portX);
        *wy = Trunc(((M[1] * double(x) + M[5] * double(y) + M[13]) / w * 0.5 + 0.5) * m.portH + m.portY);
        return;
    }
    const double a = (double(x) - m.viewX) * m.portW / m.viewW;
    const double b = (double(y) - m.viewY) * m.portH / m.viewH;
    if (std::fabs(m.angle) < 0.01) {
        *wx = Round(m.portX + a);
        *wy = Round(m.portY + b);
        return;
    }
    const double r = double(m.angle) * kPi / 180.0;
    const double hw = m.portW / 2.0, hh = m.portH / 2.0;
    *wx = Round(std::cos(r) * (a - hw) + m.portX + hw + std::sin(r) * (b - hh));
    *wy = Round(hh + m.portY - std::sin(r) * (a - hw) + std::cos(r) * (b - hh));
}

void Window_ToRoom(int32_t wx, int32_t wy, int32_t* x, int32_t* y)
{
    const RoomSettings* room = Room_GetSettings();
    if (room && AnyEligible(*room)) {
        for (int32_t i = VIEW_MAPPING_COUNT - 1; i >= 0; --i) {
            if (Eligible(*room, i) && ViewContains(i, wx, wy, x, y)) return;
        }
        return;
    }
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetScreenRect(&left, &top, &right, &bottom);
    double k = 1.0, l = 1.0;
    if (room) {
        const int64_t spanX = int64_t(g_Display.frameBufferWidth) - 2 * int64_t(left);
        const int64_t spanY = int64_t(g_Display.frameBufferHeight) - 2 * int64_t(top);
        if (spanX > 0) k = double(room->width) / double(spanX);
        if (spanY > 0) l = double(room->height) / double(spanY);
    }
    *x = Trunc((double(wx) - double(left)) * k);
    *y = Trunc((double(wy) - double(top)) * l);
}

int32_t View_AtWindowPoint(int32_t wx, int32_t wy)
{
    const RoomSettings* room = Room_GetSettings();
    if (!room) return -1;
    for (int32_t i = VIEW_MAPPING_COUNT - 1; i >= 0; --i) {
        int32_t x = 0, y = 0;
        if (Eligible(*room, i) && ViewContains(i, wx, wy, &x, &y)) return i;
    }
    return -1;
}

int32_t Window_MouseRoomX(int32_t device)
{
    int32_t x = 0, y = 0;
    MouseRoom(device, &x, &y);
    return x;
}

int32_t Window_MouseRoomY(int32_t device)
{
    int32_t x = 0, y = 0;
    MouseRoom(device, &x, &y);
    return y;
}

void ViewMapping_AttachVariables()
{
    static const BuiltinVariableRow kRows[] = {
        {"mouse_x", GV_MouseX, nullptr},
        {"mouse_y", GV_MouseY, nullptr},
    };
    Variable_BuiltIn_AttachTable(kRows);
}

#if defined(ENGINE_TESTING_HOOKS)
void ViewMapping_TestReset()
{
    g_mappings = ViewMappings{};
}
#endif
