#include "engine/run/window_builtins.h"

#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/view_mapping.h"
#include "engine/input/input_latch.h"
#include "engine/run/display_builtins.h"
#include "engine/run/game_window.h"
#include "engine/run/window_settings.h"

ENGINE_BUILTIN(display_mouse_get_x) { RValue_SetReal(result, Display_GetMouseX()); }
ENGINE_BUILTIN(display_mouse_get_y) { RValue_SetReal(result, Display_GetMouseY()); }
ENGINE_BUILTIN(display_mouse_set) { Display_SetMousePosition(QXGI32(args, 0), QXGI32(args, 1)); }

ENGINE_BUILTIN(window_get_visible_rects)
{
    std::vector<double> values;
    Window_GetVisibleRects(int32_t(QXGR(args, 0)), int32_t(QXGR(args, 1)), int32_t(QXGR(args, 2)),
                           int32_t(QXGR(args, 3)), &values);
    CreateRealArray(result, int32_t(values.size()), values.data());
}

ENGINE_BUILTIN(window_center) { Window_Center(); }
ENGINE_BUILTIN(window_default) {}
ENGINE_BUILTIN(window_get_caption) { RValue_SetString(result, Window_GetCaption()); }
ENGINE_BUILTIN(window_set_caption) { Window_SetCaption(QXGS(args, 0)); }
ENGINE_BUILTIN(window_get_colour) { RValue_SetReal(result, Window_GetColour()); }
ENGINE_BUILTIN(window_set_colour) { Window_SetColour(uint32_t(QXGI32(args, 0))); }
ENGINE_BUILTIN(window_get_cursor) { RValue_SetReal(result, Window_GetCursor()); }
ENGINE_BUILTIN(window_set_cursor) { Window_SetCursor(QXGI32(args, 0)); }
ENGINE_BUILTIN(window_get_fullscreen) { RValue_SetReal(result, Window_GetFullscreen() ? 1.0 : 0.0); }
ENGINE_BUILTIN(window_set_fullscreen) { Window_SetFullscreen(QXGB(args, 0)); }
ENGINE_BUILTIN(window_get_width) { RValue_SetReal(result, Window_GetClientWidth()); }
ENGINE_BUILTIN(window_get_height) { RValue_SetReal(result, Window_GetClientHeight()); }
ENGINE_BUILTIN(window_get_x) { RValue_SetReal(result, Window_GetX()); }
ENGINE_BUILTIN(window_get_y) { RValue_SetReal(result, Window_GetY()); }
ENGINE_BUILTIN(window_set_position) { Window_SetPosition(QXGI32(args, 0), QXGI32(args, 1)); }
ENGINE_BUILTIN(window_set_size) { Window_SetSize(QXGI32(args, 0), QXGI32(args, 1)); }
ENGINE_BUILTIN(window_set_rectangle)
{
    Window_SetRectangle(QXGI32(args, 0), QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3));
}
ENGINE_BUILTIN(window_set_min_width) { Window_SetMinWidth(QXGI32(args, 0)); }
ENGINE_BUILTIN(window_set_min_height) { Window_SetMinHeight(QXGI32(args, 0)); }
ENGINE_BUILTIN(window_set_max_width) { Window_SetMaxWidth(QXGI32(args, 0)); }
ENGINE_BUILTIN(window_set_max_height) { Window_SetMaxHeight(QXGI32(args, 0)); }
// The window is always reported visible; the frame switches are fixed.
ENGINE_BUILTIN(window_get_visible) { RValue_SetReal(result, 1.0); }
ENGINE_BUILTIN(window_get_showborder) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(window_get_showicons) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(window_get_sizeable) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(window_get_stayontop) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(window_set_showborder) {}
ENGINE_BUILTIN(window_set_showicons) {}
ENGINE_BUILTIN(window_set_sizeable) {}
ENGINE_BUILTIN(window_set_stayontop) {}
ENGINE_BUILTIN(window_set_visible) {}
ENGINE_BUILTIN(window_mouse_get_x) { RValue_SetReal(result, IO_GetFrameState().deviceX[0]); }
ENGINE_BUILTIN(window_mouse_get_y) { RValue_SetReal(result, IO_GetFrameState().deviceY[0]); }
ENGINE_BUILTIN(window_mouse_set) { Window_SetMousePosition(QXGI32(args, 0), QXGI32(args, 1)); }

namespace {

// Device 0's window position through a view; 0 when the view maps nothing.
void ViewMouse(RValue* result, const RValue* args, bool vertical)
{
    const IOFrameState& io = IO_GetFrameState();
    int32_t x = 0, y = 0;
    if (!View_WindowToRoom(QXGI32(args, 0), io.deviceX[0], io.deviceY[0], &x, &y)) x = y = 0;
    RValue_SetReal(result, vertical ? y : x);
}

} // namespace

ENGINE_BUILTIN(window_view_mouse_get_x) { ViewMouse(result, args, false); }
ENGINE_BUILTIN(window_view_mouse_get_y) { ViewMouse(result, args, true); }
ENGINE_BUILTIN(window_views_mouse_get_x) { RValue_SetReal(result, Window_MouseRoomX(0)); }
ENGINE_BUILTIN(window_views_mouse_get_y) { RValue_SetReal(result, Window_MouseRoomY(0)); }
ENGINE_BUILTIN(window_view_mouse_set) {}
ENGINE_BUILTIN(window_views_mouse_set) {}

#define ROW(name, count) {#name, F_##name, count}

std::span<const BuiltinTableRow> Display_RowsBeforeDrawEvent()
{
    static const BuiltinTableRow rows[] = {
        ROW(display_get_width, 0), ROW(display_get_height, 0), ROW(display_get_colordepth, 0),
        ROW(display_get_frequency, 0), ROW(display_get_orientation, 0), ROW(display_set_all, 4),
        ROW(display_set_size, 2), ROW(display_set_frequency, 1), ROW(display_set_colordepth, 1),
        ROW(display_test_all, 4), ROW(display_reset, 1), ROW(display_mouse_get_x, 0), ROW(display_mouse_get_y, 0),
        ROW(display_mouse_set, 2),
    };
    return rows;
}

std::span<const BuiltinTableRow> Display_RowsAfterDrawEvent()
{
    static const BuiltinTableRow rows[] = {
        ROW(display_set_windows_alternate_sync, 1), ROW(display_set_ui_visibility, 1),
        ROW(display_get_timing_method, 0), ROW(display_set_timing_method, 1), ROW(display_set_sleep_margin, 1),
        ROW(display_get_sleep_margin, 0),
    };
    return rows;
}

std::span<const BuiltinTableRow> Window_Rows()
{
    static const BuiltinTableRow rows[] = {
        ROW(window_set_visible, 1), ROW(window_get_visible, 0), ROW(window_set_fullscreen, 1),
        ROW(window_get_fullscreen, 0), ROW(window_set_showborder, 1), ROW(window_get_showborder, 0),
        ROW(window_set_showicons, 1), ROW(window_get_showicons, 0), ROW(window_set_stayontop, 1),
        ROW(window_get_stayontop, 0), ROW(window_set_sizeable, 1), ROW(window_get_sizeable, 0),
        ROW(window_set_caption, 1), ROW(window_get_caption, 0), ROW(window_set_cursor, 1), ROW(window_get_cursor, 0),
        {"window_set_color", F_window_set_colour, 1}, ROW(window_set_colour, 1),
        {"window_get_color", F_window_get_colour, 0}, ROW(window_get_colour, 0), ROW(window_set_min_width, 1),
        ROW(window_set_max_width, 1), ROW(window_set_min_height, 1), ROW(window_set_max_height, 1),
        ROW(window_set_position, 2), ROW(window_set_size, 2), ROW(window_set_rectangle, 4), ROW(window_center, 0),
        ROW(window_default, 0), ROW(window_get_x, 0), ROW(window_get_y, 0), ROW(window_get_width, 0),
        ROW(window_get_height, 0), ROW(window_get_visible_rects, 4), ROW(window_mouse_get_x, 0),
        ROW(window_mouse_get_y, 0), ROW(window_mouse_set, 2), ROW(window_view_mouse_get_x, 1),
        ROW(window_view_mouse_get_y, 1), ROW(window_view_mouse_set, 3), ROW(window_views_mouse_get_x, 0),
        ROW(window_views_mouse_get_y, 0), ROW(window_views_mouse_set, 2),
    };
    static_assert(std::size(rows) == 43);
    return rows;
}

#undef ROW
