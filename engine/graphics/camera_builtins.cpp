// The camera_* and view_* built-ins. Camera built-ins start their result as
// real -1 and leave it so for a wrong argument count (raised as "<name>() -
// wrong number of arguments") and for an id that names no camera (no
// error). View built-ins read and write the current room's views; a view
// index outside 0..7 means view 0.

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/room_settings.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_layer.h"

#include <cmath>

namespace {

// The camera named by argument 0 after the count check; null (result -1)
// when the count is wrong or no camera has the id.
CCamera* CameraArg(RValue* result, int32_t argc, RValue* args, int32_t count, const char* name)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, count, name)) return nullptr;
    return g_CameraManager.GetCamera(QXGI32(args, 0));
}

// result becomes a new array of the 16 elements, each widened to a real.
void SetMatrixArray(RValue* result, const Matrix& m)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, 16);
    for (int32_t i = 0; i < 16; ++i) array->items[i].val = m.m[i];
    RValue_Release(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
}

// Argument 1 as a matrix: an array of exactly 16 numbers. Raises otherwise.
bool MatrixArg(const RValue* args, const char* name, Matrix* out)
{
    const RValue& value = args[1];
    if (value.Kind() != VALUE_ARRAY || !value.pArray) {
        Error_Raise("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    if (Array_GetLength(value.pArray) != 16) {
        Error_Raise("%s() - must be 16 entries in array", name);
        return false;
    }
    for (int32_t i = 0; i < 16; ++i) out->m[i] = QXGF(value.pArray->items, i);
    return true;
}

void F_camera_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (argc != 0) {
        Error_Raise("camera_create() - doesn't take any arguments");
        return;
    }
    RValue_SetReal(result, g_CameraManager.CreateCamera()->GetID());
}

void F_camera_create_view(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (argc < 4) {
        Error_Raise("camera_create_view() - must have at least 4 arguments");
        return;
    }
    // Made before its arguments are read: a bad argument leaves it made.
    CCamera* camera = g_CameraManager.CreateCamera();
    const int32_t id = camera->GetID();
    camera->SetX(QXGF(args, 0));
    camera->SetY(QXGF(args, 1));
    camera->SetWidth(QXGF(args, 2));
    camera->SetHeight(QXGF(args, 3));
    camera->SetAngle(argc > 4 ? QXGF(args, 4) : 0.0f);
    camera->SetTarget(argc > 5 ? QXGI32(args, 5) : -1);
    camera->SetSpeed(argc > 6 ? QXGF(args, 6) : -1.0f, argc > 7 ? QXGF(args, 7) : -1.0f);
    camera->SetBorder(argc > 8 ? QXGF(args, 8) : 0.0f, argc > 9 ? QXGF(args, 9) : 0.0f);
    camera->Rebuild();
    RValue_SetReal(result, id);
}

void F_camera_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 1, "camera_destroy"))
        g_CameraManager.DestroyCamera(camera->GetID());
}

void F_camera_apply(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 1, "camera_apply")) camera->Apply();
}

void F_camera_get_active(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 0, "camera_get_active")) return;
    if (const CCamera* camera = g_CameraManager.GetActiveCamera()) RValue_SetReal(result, camera->GetID());
}

void F_camera_get_default(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 0, "camera_get_default")) return;
    if (g_CameraManager.GetCamera(g_DefaultCameraId)) RValue_SetReal(result, g_DefaultCameraId);
}

// The result is left as the caller gave it.
void F_camera_set_default(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_CountIsNamed(argc, 1, "camera_set_default")) return;
    if (const CCamera* camera = g_CameraManager.GetCamera(QXGI32(args, 0))) g_DefaultCameraId = camera->GetID();
}

void F_camera_set_view_mat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_view_mat");
    Matrix m;
    if (!camera || !MatrixArg(args, "camera_set_view_mat", &m)) return;
    if (camera->IsDirty()) camera->Rebuild();
    camera->SetViewMat(m);
}

void F_camera_set_proj_mat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_proj_mat");
    Matrix m;
    if (!camera || !MatrixArg(args, "camera_set_proj_mat", &m)) return;
    if (camera->IsDirty()) camera->Rebuild();
    camera->SetProjMat(m);
}

void F_camera_set_update_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_update_script"))
        camera->SetUpdateScript(args[1]);
}

void F_camera_set_begin_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_begin_script"))
        camera->SetBeginScript(args[1]);
}

void F_camera_set_end_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_end_script")) camera->SetEndScript(args[1]);
}

void F_camera_set_view_pos(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_pos")) {
        camera->SetX(QXGF(args, 1));
        camera->SetY(QXGF(args, 2));
        camera->MarkDirty();
    }
}

void F_camera_set_view_size(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_size")) {
        camera->SetWidth(QXGF(args, 1));
        camera->SetHeight(QXGF(args, 2));
        camera->MarkDirty();
    }
}

void F_camera_set_view_speed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_speed"))
        camera->SetSpeed(QXGF(args, 1), QXGF(args, 2));
}

void F_camera_set_view_border(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_border"))
        camera->SetBorder(QXGF(args, 1), QXGF(args, 2));
}

void F_camera_set_view_angle(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_view_angle")) {
        camera->SetAngle(QXGF(args, 1));
        camera->MarkDirty();
    }
}

void F_camera_set_view_target(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_view_target"))
        camera->SetTarget(QXGI32(args, 1));
}

void F_camera_get_view_mat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_view_mat")) {
        if (camera->IsDirty()) camera->Rebuild();
        SetMatrixArray(result, camera->GetViewMat());
    }
}

// The projection as the device receives it.
void F_camera_get_proj_mat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_proj_mat")) {
        if (camera->IsDirty()) camera->Rebuild();
        SetMatrixArray(result, camera->GetDeviceProjMat());
    }
}

template <const RValue& (CCamera::*Getter)() const>
void GetScript(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (const CCamera* camera = CameraArg(result, argc, args, 1, name)) *result = (camera->*Getter)();
}

void F_camera_get_update_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetScript<&CCamera::GetUpdateScript>(result, argc, args, "camera_get_update_script");
}

void F_camera_get_begin_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetScript<&CCamera::GetBeginScript>(result, argc, args, "camera_get_begin_script");
}

void F_camera_get_end_script(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetScript<&CCamera::GetEndScript>(result, argc, args, "camera_get_end_script");
}

// camera_get_view_x and its siblings: one number of the camera.
#define DKL_CAMERA_GETTER(fn, expr) \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) \
    { \
        if (const CCamera* camera = CameraArg(result, argc, args, 1, #fn)) RValue_SetReal(result, (expr)); \
    }
DKL_CAMERA_GETTER(camera_get_view_x, camera->GetX())
DKL_CAMERA_GETTER(camera_get_view_y, camera->GetY())
DKL_CAMERA_GETTER(camera_get_view_width, camera->GetWidth())
DKL_CAMERA_GETTER(camera_get_view_height, camera->GetHeight())
DKL_CAMERA_GETTER(camera_get_view_speed_x, camera->GetSpeedX())
DKL_CAMERA_GETTER(camera_get_view_speed_y, camera->GetSpeedY())
DKL_CAMERA_GETTER(camera_get_view_border_x, camera->GetBorderX())
DKL_CAMERA_GETTER(camera_get_view_border_y, camera->GetBorderY())
DKL_CAMERA_GETTER(camera_get_view_angle, camera->GetAngle())
DKL_CAMERA_GETTER(camera_get_view_target, camera->GetTarget())
#undef DKL_CAMERA_GETTER

// ---- Views ---------------------------------------------------------------------

// The current room's view named by argument 0, or null without a room.
RoomView* ViewArg(RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    RoomSettings* room = Room_GetSettings();
    return room ? &room->views[index >= 0 && index < ROOM_VIEW_COUNT ? index : 0] : nullptr;
}

// Argument 1 rounded to the nearest integer, ties to even.
int32_t RoundedArg(RValue* args)
{
    return Real_TruncateToInt32(std::nearbyint(QXGR(args, 1)));
}

// Getters answer -1 without a room.
#define DKL_VIEW_GETTER(fn, expr) \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) \
    { \
        RValue_SetReal(result, -1.0); \
        if (!Arg_CountIsNamed(argc, 1, #fn)) return; \
        if (const RoomView* view = ViewArg(args)) RValue_SetReal(result, (expr)); \
    }
DKL_VIEW_GETTER(view_get_camera, view->camera)
DKL_VIEW_GETTER(view_get_visible, view->visible ? 1.0 : 0.0)
DKL_VIEW_GETTER(view_get_xport, view->xport)
DKL_VIEW_GETTER(view_get_yport, view->yport)
DKL_VIEW_GETTER(view_get_wport, view->wport)
DKL_VIEW_GETTER(view_get_hport, view->hport)
DKL_VIEW_GETTER(view_get_surface_id, view->surfaceId)
#undef DKL_VIEW_GETTER

// Setters leave the result as the caller gave it and store only with a room;
// the port setters mark the culling rectangle stale in any case.
template <int32_t RoomView::*Field, bool MarksCull>
void SetViewInt(int32_t argc, RValue* args, const char* name)
{
    if (!Arg_CountIsNamed(argc, 2, name)) return;
    const int32_t value = RoundedArg(args);
    if (RoomView* view = ViewArg(args)) view->*Field = value;
    if (MarksCull) GR_MarkCullRectDirty();
}

#define DKL_VIEW_SETTER(fn, field, marksCull) \
    void F_##fn(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args) \
    { \
        SetViewInt<&RoomView::field, marksCull>(argc, args, #fn); \
    }
DKL_VIEW_SETTER(view_set_camera, camera, false)
DKL_VIEW_SETTER(view_set_xport, xport, true)
DKL_VIEW_SETTER(view_set_yport, yport, true)
DKL_VIEW_SETTER(view_set_wport, wport, true)
DKL_VIEW_SETTER(view_set_hport, hport, true)
DKL_VIEW_SETTER(view_set_surface_id, surfaceId, false)
#undef DKL_VIEW_SETTER

void F_view_set_visible(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_CountIsNamed(argc, 2, "view_set_visible")) return;
    const bool visible = RoundedArg(args) >= 1;
    if (RoomView* view = ViewArg(args)) view->visible = visible;
}

} // namespace

void Camera_RegisterFunctions()
{
    static const BuiltinTableRow entries[] = {
        {"camera_create", F_camera_create, 0},
        {"camera_create_view", F_camera_create_view, 4},
        {"camera_destroy", F_camera_destroy, 1},
        {"camera_apply", F_camera_apply, 1},
        {"camera_get_active", F_camera_get_active, 0},
        {"camera_get_default", F_camera_get_default, 0},
        {"camera_set_default", F_camera_set_default, 1},
        {"camera_set_view_mat", F_camera_set_view_mat, 2},
        {"camera_set_proj_mat", F_camera_set_proj_mat, 2},
        {"camera_set_update_script", F_camera_set_update_script, 2},
        {"camera_set_begin_script", F_camera_set_begin_script, 2},
        {"camera_set_end_script", F_camera_set_end_script, 2},
        {"camera_set_view_pos", F_camera_set_view_pos, 3},
        {"camera_set_view_size", F_camera_set_view_size, 3},
        {"camera_set_view_speed", F_camera_set_view_speed, 3},
        {"camera_set_view_border", F_camera_set_view_border, 3},
        {"camera_set_view_angle", F_camera_set_view_angle, 2},
        {"camera_set_view_target", F_camera_set_view_target, 2},
        {"camera_get_view_mat", F_camera_get_view_mat, 1},
        {"camera_get_proj_mat", F_camera_get_proj_mat, 1},
        {"camera_get_update_script", F_camera_get_update_script, 1},
        {"camera_get_begin_script", F_camera_get_begin_script, 1},
        {"camera_get_end_script", F_camera_get_end_script, 1},
        {"camera_get_view_x", F_camera_get_view_x, 1},
        {"camera_get_view_y", F_camera_get_view_y, 1},
        {"camera_get_view_width", F_camera_get_view_width, 1},
        {"camera_get_view_height", F_camera_get_view_height, 1},
        {"camera_get_view_speed_x", F_camera_get_view_speed_x, 1},
        {"camera_get_view_speed_y", F_camera_get_view_speed_y, 1},
        {"camera_get_view_border_x", F_camera_get_view_border_x, 1},
        {"camera_get_view_border_y", F_camera_get_view_border_y, 1},
        {"camera_get_view_angle", F_camera_get_view_angle, 1},
        {"camera_get_view_target", F_camera_get_view_target, 1},
        {"view_get_camera", F_view_get_camera, 1},
        {"view_get_visible", F_view_get_visible, 1},
        {"view_get_xport", F_view_get_xport, 1},
        {"view_get_yport", F_view_get_yport, 1},
        {"view_get_wport", F_view_get_wport, 1},
        {"view_get_hport", F_view_get_hport, 1},
        {"view_get_surface_id", F_view_get_surface_id, 1},
        {"view_set_camera", F_view_set_camera, 2},
        {"view_set_visible", F_view_set_visible, 2},
        {"view_set_xport", F_view_set_xport, 2},
        {"view_set_yport", F_view_set_yport, 2},
        {"view_set_wport", F_view_set_wport, 2},
        {"view_set_hport", F_view_set_hport, 2},
        {"view_set_surface_id", F_view_set_surface_id, 2},
    };
    Function_AddTable(entries);
}
