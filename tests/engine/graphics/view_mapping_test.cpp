// Window points to room points through the view mappings: mouse_x and
// mouse_y in a room with one view, two overlapping views, a letterboxed
// application surface, rooms without views and no room at all, rotated
// views both ways, and the camera form. The display, application surface
// and running room are plain data set by each test.
#include "engine/graphics/view_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/room_settings.h"
#include "engine/core/rvalue.h"
#include "engine/core/variable_names.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"
#include "engine/input/input_latch.h"

namespace {

RoomSettings* g_room = nullptr;

class ViewMappingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hooks = g_EngineHooks;
        m_display = g_Display;
        m_surface = g_SurfaceState;
        m_app = g_AppSurface;
        m_version2 = Game_Version2Flag;
        Game_Version2Flag = false;
        g_EngineHooks.kernel.runningRoomSettings = [] { return g_room; };
        g_room = &m_room;
        m_room.width = 640;
        m_room.height = 480;
        Screen(640, 480, 640, 480, false);
        ViewMapping_TestReset();
        IO_Init();
        IO_UpdateFrame();
    }

    void TearDown() override
    {
        IO_Init();
        ViewMapping_TestReset();
        g_CameraManager.Clear();
        g_room = nullptr;
        g_EngineHooks = m_hooks;
        g_Display = m_display;
        g_SurfaceState = m_surface;
        g_AppSurface = m_app;
        Game_Version2Flag = m_version2;
    }

    // The window (display and frame buffer) and the application surface.
    static void Screen(int32_t dw, int32_t dh, int32_t aw, int32_t ah, bool keepAspect)
    {
        g_Display.displayWidth = g_Display.frameBufferWidth = dw;
        g_Display.displayHeight = g_Display.frameBufferHeight = dh;
        g_Display.keepAspect = keepAspect;
        g_SurfaceState.appWidth = aw;
        g_SurfaceState.appHeight = ah;
        g_AppSurface.inUse = true;
    }

    // View i shows (x, y) of the room, 1:1 in a port at (0, 0).
    void View(int32_t i, float x, float y, float w, float h, float angle = 0.0f, int32_t camera = -1)
    {
        m_room.viewsEnabled = true;
        m_room.views[i].visible = true;
        View_SetMapping(i, x, y, w, h, 0, 0, w, h, angle, -1, camera);
    }

    static void Mouse(int32_t x, int32_t y)
    {
        IO_OnMouseMove(x, y);
        IO_UpdateFrame();
    }

    static std::pair<int32_t, int32_t> ToRoom(int32_t wx, int32_t wy)
    {
        int32_t x = -1, y = -1;
        Window_ToRoom(wx, wy, &x, &y);
        return {x, y};
    }

    RoomSettings m_room;

private:
    EngineHooks m_hooks;
    DisplayState m_display;
    SurfaceState m_surface;
    AppSurfaceState m_app;
    bool m_version2 = false;
};

using Point = std::pair<int32_t, int32_t>;

TEST_F(ViewMappingTest, MouseVariablesGiveTheRoomPositionThroughTheView)
{
    View(0, 100, 50, 640, 480);
    Mouse(10, 20);
    VariableNameTables* saved = Variable_TestSwapTables(nullptr);
    Variable_BuiltIn_Init();
    ViewMapping_AttachVariables();
    RValue x, y;
    EXPECT_TRUE(Variable_GetBuiltIn(nullptr, Variable_BuiltIn_Find("mouse_x"), ARRAY_INDEX_NONE, &x));
    EXPECT_TRUE(Variable_GetBuiltIn(nullptr, Variable_BuiltIn_Find("mouse_y"), ARRAY_INDEX_NONE, &y));
    Variable_BuiltIn_Free();
    Variable_TestFreeTables(Variable_TestSwapTables(saved));
    EXPECT_EQ(x.val, 110);
    EXPECT_EQ(y.val, 70);
    EXPECT_EQ(View_AtWindowPoint(10, 20), 0);
}

TEST_F(ViewMappingTest, APointUnderTwoViewsGoesThroughTheHigherIndex)
{
    View(0, 0, 0, 320, 240);
    View(1, 1000, 1000, 320, 240);
    EXPECT_EQ(ToRoom(10, 10), Point(1010, 1010));
    EXPECT_EQ(View_AtWindowPoint(10, 10), 1);
    m_room.views[1].visible = false; // a mapping of a hidden view is not eligible
    EXPECT_EQ(ToRoom(10, 10), Point(10, 10));
    EXPECT_EQ(View_AtWindowPoint(400, 10), -1);
}

TEST_F(ViewMappingTest, AClickInTheLetterboxBarMapsOutsideTheView)
{
    // A 320 x 240 surface kept to its aspect in a 640 x 240 window: bars of
    // 160 pixels left and right.
    Screen(640, 240, 320, 240, true);
    View(0, 100, 50, 320, 240);
    EXPECT_EQ(ToRoom(170, 20), Point(110, 70));
    const Point bar = ToRoom(10, 20);
    EXPECT_LT(bar.first, 100);
    EXPECT_EQ(View_AtWindowPoint(10, 20), -1);
}

TEST_F(ViewMappingTest, WithoutViewsTheWindowScalesOverTheRoom)
{
    m_room.width = 1280;
    m_room.height = 960;
    EXPECT_EQ(ToRoom(10, 20), Point(20, 40));
    g_room = nullptr;
    Mouse(10, 20);
    EXPECT_EQ(Window_MouseRoomX(0), 10) << "no room: the window position";
    EXPECT_EQ(Window_MouseRoomY(0), 20);
    EXPECT_EQ(Window_MouseRoomX(10), 0);
    EXPECT_EQ(View_AtWindowPoint(10, 20), -1);
}

TEST_F(ViewMappingTest, RotatedViewsConvertBothWays)
{
    View(0, 100, 50, 640, 480, 30.0f);
    for (const Point p : {Point(120, 90), Point(400, 300), Point(700, 500)}) {
        int32_t wx = 0, wy = 0, x = 0, y = 0;
        View_RoomToWindow(0, float(p.first), float(p.second), &wx, &wy);
        ASSERT_TRUE(View_WindowToRoom(0, wx, wy, &x, &y));
        EXPECT_LE(std::abs(x - p.first), 1) << p.first;
        EXPECT_LE(std::abs(y - p.second), 1) << p.second;
    }
    int32_t x = 7, y = 7;
    EXPECT_FALSE(View_WindowToRoom(5, 0, 0, &x, &y)) << "no mapping";
    EXPECT_FALSE(View_WindowToRoom(32, 0, 0, &x, &y));
    EXPECT_EQ(Point(x, y), Point(7, 7));
    View_RoomToWindow(5, 2.5f, 3.5f, &x, &y);
    EXPECT_EQ(Point(x, y), Point(2, 4)) << "rounded, ties to even";
}

TEST_F(ViewMappingTest, CamerasMapThroughTheirInverseViewProjection)
{
    Game_Version2Flag = true;
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetX(100);
    camera->SetY(50);
    camera->SetWidth(640);
    camera->SetHeight(480);
    camera->Rebuild();
    View(0, 100, 50, 640, 480, 0.0f, camera->GetID());
    EXPECT_EQ(ToRoom(10, 20), Point(110, 70));
    int32_t wx = 0, wy = 0;
    View_RoomToWindow(0, 110, 70, &wx, &wy);
    // Truncated after single-precision matrices: within a pixel.
    EXPECT_NEAR(wx, 10, 1);
    EXPECT_NEAR(wy, 20, 1);
    EXPECT_EQ(View_AtWindowPoint(700, 20), -1) << "outside the port";
}

} // namespace
