// The frame draw pipeline on a real game window (offscreen driver): the
// order of the draw events around the application surface and its copy into
// the window, the unbalanced surface stack, the letterbox rows of a keep-
// aspect copy, two views drawing the room into their ports (legacy and
// camera mode), a view into the surface that is already the target, a view
// whose surface is freed while it draws, drawing straight into the window
// with the application surface disabled and its size when enabled again, the
// legacy instance walk, the single-instance shortcut of a draw event, the
// GUI matrices and a 3-D camera's culling bounds. The room is a real running
// room with a layer holding one instance of an object that has every Draw
// event; the events' code records what it sees and draws the room's square.
// Pixels are read back from the screen render target (0xAABBGGRR).
#include "engine/scene/draw_pipeline.h"

#include "tests/engine/graphics/game_window_fixture.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/core/argument_checks.h"
#include "engine/core/room_settings.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/gui_view.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/surface.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* UNBALANCED = "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";

constexpr int32_t kObject = 0;
constexpr int32_t kSceneInstance = 100900;
const std::initializer_list<int32_t> kEveryDrawEvent = {DRAW_SUBTYPE_NORMAL,    DRAW_SUBTYPE_GUI, DRAW_SUBTYPE_BEGIN,
                                                        DRAW_SUBTYPE_END,       DRAW_SUBTYPE_GUI_BEGIN,
                                                        DRAW_SUBTYPE_GUI_END,   DRAW_SUBTYPE_PRE, DRAW_SUBTYPE_POST};

// What the scene's events see and do; reset by the fixture.
struct Scene {
    uint32_t windowColour = kBlue;
    // The room's content, drawn by the instance's Draw event: a square over
    // room pixels [0, squareSize)^2.
    int squareSize = 4;
    uint32_t squareColour = kGreen;
    std::vector<std::string> log;
    // Centre pixel of the window seen by the Post Draw and GUI Begin events.
    uint32_t windowAtPostDraw = 0, windowAtGuiBegin = 0;
    int32_t leaveSurfacePushed = -1; // pushed by Draw End, never popped
    bool guiRectangle = false;       // the Draw GUI event draws a red rectangle
    bool noteViews = false;          // Draw Begin and End lines name the view
    int32_t freeAtFirstViewEnd = -1; // freed by the Draw End of view 0
    std::vector<int32_t> viewsSeen;  // per Draw event: view index * 1000 + draw view left
};
Scene* g_scene = nullptr;

std::string Name(int32_t subtype)
{
    switch (subtype) {
    case DRAW_SUBTYPE_PRE: return "Pre Draw";
    case DRAW_SUBTYPE_BEGIN: return "Draw Begin";
    case DRAW_SUBTYPE_END: return "Draw End";
    case DRAW_SUBTYPE_POST: return "Post Draw";
    case DRAW_SUBTYPE_GUI_BEGIN: return "Draw GUI Begin";
    case DRAW_SUBTYPE_GUI: return "Draw GUI";
    case DRAW_SUBTYPE_GUI_END: return "Draw GUI End";
    default: return "Draw " + std::to_string(subtype);
    }
}

// Where drawing goes now: the application surface, the window or another surface.
std::string Target()
{
    const int32_t target = Surface_GetTarget();
    if (target == -1) return "window";
    return target == Surface_GetApplicationSurface() ? "app" : "surface " + std::to_string(target);
}

uint32_t WindowCentre()
{
    int w = 0, h = 0;
    GR_D3D_GetDisplaySize(w, h);
    const std::vector<uint32_t> p = GR_D3D_ReadScreenPixels(w / 2, h / 2, 1, 1);
    return p.empty() ? 0 : p[0];
}

// The code of every Draw event of the scene's object.
void SceneEvent(CInstance*)
{
    Scene& s = *g_scene;
    const int32_t subtype = event_number;
    std::string line = Name(subtype) + " -> " + Target();
    if (s.noteViews && (subtype == DRAW_SUBTYPE_BEGIN || subtype == DRAW_SUBTYPE_END))
        line += " (view " + std::to_string(g_DrawFrame.currentView) + ")";
    s.log.push_back(line);
    if (subtype == DRAW_SUBTYPE_NORMAL) {
        s.viewsSeen.push_back(g_DrawFrame.currentView * 1000 + g_DrawView.left);
        Quad16(0, 0, float(s.squareSize), float(s.squareSize), s.squareColour);
    }
    if (subtype == DRAW_SUBTYPE_POST) s.windowAtPostDraw = WindowCentre();
    if (subtype == DRAW_SUBTYPE_GUI_BEGIN) s.windowAtGuiBegin = WindowCentre();
    if (subtype == DRAW_SUBTYPE_GUI && s.guiRectangle) Quad16(1, 1, 3, 2, kRed);
    if (subtype == DRAW_SUBTYPE_END && s.leaveSurfacePushed >= 0) Surface_PushTarget(0, s.leaveSurfacePushed);
    if (subtype == DRAW_SUBTYPE_END && g_DrawFrame.currentView == 0 && s.freeAtFirstViewEnd >= 0)
        Surface_Free(s.freeAtFirstViewEnd, false);
}

class DrawPipelineTest : public GameWindowTest {
protected:
    // Each test opens its window with its own size and flags.
    void SetUp() override {}

    // A width x height window started with the start flags and a fresh
    // running room of that size: one layer holding the scene's instance.
    void Open(int width, int height, uint32_t flags = 0)
    {
        if (!OpenGameWindow(width, height)) return;
        testing::internal::CaptureStdout();
        const bool started = GR_D3D_Init(window.get(), width, height, flags);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        Surface_TestReset();
        DrawPipeline_TestReset();
        DrawState_Reset();
        GR_SetInterpolation(false);
        Game_Version2Flag = false;
        m_before = object_cleanup::SnapshotObjects();

        g_scene = &scene;
        Draw_SetWindowColour(scene.windowColour);
        Layer_InitPools();
        m_savedRoom = g_RunRoom;
        room = std::make_unique<CRoom>();
        room->width = width;
        room->height = height;
        room->showBackgroundColour = true;
        room->backgroundColour = 0x000000; // black, as a colour without alpha
        room->clearDisplayBuffer = true;
        g_RunRoom = room.get();
        // One layer with the scene's instance.
        objects = std::make_unique<scene_test::SceneObjects>();
        objects->Add(kObject, kEveryDrawEvent);
        objects->Build();
        scene_test::OnEvent() = SceneEvent;
        layer = Layer_New(room.get(), 0, "Instances");
        AddToLayer(layer, objects->New(kSceneInstance, kObject));
        AppSurface_RequestSize(width, height);
    }

    // The instance goes to the head of the layer's elements.
    void AddToLayer(CLayer* to, CInstance* instance)
    {
        auto* element = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        element->instance = instance;
        element->instanceId = instance->id;
        Layer_AddElement(room.get(), to, element, false);
        instance->layerId = to->id;
    }

    // A room without layers: the instances go to the room's active list
    // (ascending depth), removed again in TearDown.
    void UseLegacyRoom(const std::vector<CInstance*>& instances)
    {
        Room_FreeLayers(room.get());
        layer = nullptr;
        for (CInstance* instance : instances) Room_AddActiveInstance(&room->activeInstances, instance);
        m_active = instances;
    }

    void TearDown() override
    {
        for (CInstance* instance : m_active) Room_RemoveActiveInstance(&room->activeInstances, instance);
        m_active.clear();
        if (room) {
            g_RunRoom = m_savedRoom;
            Room_FreeLayers(room.get());
            room.reset();
        }
        objects.reset();
        if (backend) {
            Surface_TestReset();
            DrawPipeline_TestReset();
            Game_Version2Flag = false;
            g_CameraManager.Clear();
            g_DefaultCameraId = -1;
            object_cleanup::DisposeObjectsSince(m_before);
        }
        g_scene = nullptr;
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        VM_ResetStack();
        GameWindowTest::TearDown();
    }

    // One frame; the whole window read back, rows top first.
    std::vector<uint32_t> Frame()
    {
        EXPECT_TRUE(GR_BeginScene());
        Run_Draw();
        int w = 0, h = 0;
        GR_D3D_GetDisplaySize(w, h);
        std::vector<uint32_t> pixels = GR_D3D_ReadScreenPixels(0, 0, w, h);
        GR_D3D_EndFrame();
        return pixels;
    }

    // The picture of the expected image: `square` inside each rectangle
    // [x0, x1) x [y0, y1), `background` elsewhere.
    static std::vector<uint32_t> Expected(int width, int height, uint32_t background,
                                          std::vector<std::array<int, 4>> squares, uint32_t square)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), background);
        for (const auto& r : squares)
            for (int y = r[1]; y < r[3]; ++y)
                for (int x = r[0]; x < r[2]; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = square;
        return pixels;
    }

    Scene scene;
    std::unique_ptr<CRoom> room;
    std::unique_ptr<scene_test::SceneObjects> objects;
    CLayer* layer = nullptr;

private:
    std::unordered_set<QXObjectBase*> m_before;
    CRoom* m_savedRoom = nullptr;
    std::vector<CInstance*> m_active;
};

} // namespace

TEST_F(DrawPipelineTest, EventsRunInTheirFixedOrderAroundTheWindowCopy)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    room->backgroundColour = 0x0000FF; // red room background
    Frame();
    const std::vector<std::string> expected = {
        "Pre Draw -> window",      "Draw Begin -> app", "Draw 0 -> app",      "Draw End -> app",
        "Post Draw -> window",     "Draw GUI Begin -> window", "Draw GUI -> window", "Draw GUI End -> window",
    };
    EXPECT_EQ(scene.log, expected);
    EXPECT_EQ(scene.windowAtPostDraw, kBlue) << "Post Draw sees the cleared window, not yet the room";
    EXPECT_EQ(scene.windowAtGuiBegin, kRed) << "the application surface is in the window before the GUI pass";
    EXPECT_FALSE(g_GuiView.active);
    EXPECT_EQ(g_SurfaceState.stackCount, 0);
}

TEST_F(DrawPipelineTest, GuiViewMapsGuiUnitsOntoTheScreenRectangle)
{
    // A 16 x 8 GUI over a 32 x 16 window: every GUI unit is two pixels.
    Open(32, 16);
    ASSERT_FALSE(HasFatalFailure());
    g_GuiSettings.width = 16;
    g_GuiSettings.height = 8;
    scene.guiRectangle = true;
    const std::vector<uint32_t> pixels = Frame();
    std::vector<uint32_t> expected = Expected(32, 16, kBlack, {{0, 0, 4, 4}}, kGreen);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 6; ++x) expected[size_t(y) * 32 + size_t(x)] = kRed;
    EXPECT_EQ(Picture(pixels, 32), Picture(expected, 32));
    EXPECT_EQ(g_DrawView.left, 0);
    EXPECT_EQ(g_DrawView.top, 0);
    EXPECT_EQ(g_DrawView.right, 16);
    EXPECT_EQ(g_DrawView.bottom, 8);
}

TEST_F(DrawPipelineTest, SurfaceLeftPushedRaisesAndSkipsTheGuiPass)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    scene.leaveSurfacePushed = Surface_Create(4, 4, -1);
    ASSERT_GE(scene.leaveSurfacePushed, 0);
    EXPECT_TRUE(GR_BeginScene());
    EXPECT_EQ(object_cleanup::RaisedBy([] { Run_Draw(); }), UNBALANCED);
    GR_D3D_EndFrame();
    const std::vector<std::string> expected = {"Pre Draw -> window", "Draw Begin -> app", "Draw 0 -> app",
                                               "Draw End -> app", "Post Draw -> app"};
    // The frame's pop took the surface left pushed: the application surface
    // is still the target when Post Draw runs.
    EXPECT_EQ(scene.log, expected) << "no GUI event runs";
    EXPECT_EQ(g_DrawFrame.currentView, 0);
    EXPECT_FALSE(g_GuiView.active);
}

TEST_F(DrawPipelineTest, KeepAspectFillsOnlyTheRowsOfTheSurfaceAspect)
{
    // 480 x 270 on 960 x 600: 960 x 540 fits, centred with 30 rows above and below.
    const struct {
        const char* name;
        uint32_t flags;
        int firstRow, endRow;
    } cases[] = {
        {"keep aspect", START_FLAG_KEEP_ASPECT, 30, 570},
        {"stretched", 0, 0, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(960, 600, c.flags);
        ASSERT_FALSE(HasFatalFailure());
        AppSurface_RequestSize(480, 270);
        room->width = 480;
        room->height = 270;
        room->backgroundColour = 0x0000FF;
        scene.squareSize = 0;
        const std::vector<uint32_t> pixels = Frame();
        ASSERT_EQ(pixels.size(), size_t(960 * 600));
        EXPECT_EQ(AppSurface_GetWidth(), 480);
        EXPECT_EQ(AppSurface_GetHeight(), 270);
        int32_t left, top, right, bottom;
        AppSurface_GetScreenRect(&left, &top, &right, &bottom);
        EXPECT_EQ(std::vector<int32_t>({left, top, right, bottom}),
                  std::vector<int32_t>({0, c.firstRow, 960, c.endRow}));
        int wrongRows = 0;
        for (int y = 0; y < 600; ++y) {
            const uint32_t want = y >= c.firstRow && y < c.endRow ? kRed : kBlue;
            bool rowRight = true;
            for (int x = 0; x < 960; ++x) rowRight = rowRight && pixels[size_t(y) * 960 + size_t(x)] == want;
            if (!rowRight && wrongRows++ < 4) ADD_FAILURE() << "row " << y << " is not all " << std::hex << want;
        }
        EXPECT_EQ(wrongRows, 0);
        TearDown();
        scene = Scene{};
    }
}

TEST_F(DrawPipelineTest, TwoVisibleViewsDrawTheRoomIntoTheirPorts)
{
    // A 16 x 8 window; the room's 4 x 4 green square seen by view 0 from
    // (0, 0) into the left port and by view 1 from (2, 0) into the right one.
    for (bool cameraMode : {false, true}) {
        SCOPED_TRACE(cameraMode ? "camera mode" : "legacy views");
        Open(16, 8);
        ASSERT_FALSE(HasFatalFailure());
        Game_Version2Flag = cameraMode;
        if (cameraMode) Camera_CreateDefault();
        room->width = 16;
        room->height = 8;
        room->viewsEnabled = true;
        const float areaX[2] = {0, 2};
        for (int i = 0; i < 2; ++i) {
            RoomView& v = room->views[i];
            v.visible = true;
            v.xview = areaX[i];
            v.wview = 8;
            v.hview = 8;
            v.xport = 8 * i;
            v.wport = 8;
            v.hport = 8;
            if (cameraMode) {
                CCamera* camera = g_CameraManager.CreateCamera();
                camera->SetX(areaX[i]);
                camera->SetWidth(8);
                camera->SetHeight(8);
                camera->Build2DView(areaX[i] + 4, 4);
                v.camera = camera->GetID();
            }
        }
        const std::vector<uint32_t> pixels = Frame();
        EXPECT_EQ(Picture(pixels, 16), Picture(Expected(16, 8, kBlack, {{0, 0, 4, 4}, {8, 0, 10, 4}}, kGreen), 16));
        EXPECT_EQ(scene.viewsSeen, (std::vector<int32_t>{0, 1002})) << "view index and view left of each pass";
        EXPECT_EQ(g_DrawFrame.currentView, 0);
        TearDown();
        scene = Scene{};
    }
}

TEST_F(DrawPipelineTest, AViewIntoTheSurfaceAlreadyTargetedDrawsOverTheWholeSurface)
{
    // A 16 x 8 room: view 0 shows its left half in the left port; view 1
    // draws the whole room into the application surface itself, which is
    // already the target, so its push changes nothing and the viewport must
    // still become the whole surface.
    Open(16, 8);
    ASSERT_FALSE(HasFatalFailure());
    Frame(); // makes the application surface
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    room->viewsEnabled = true;
    RoomView& left = room->views[0];
    left.visible = true;
    left.wview = left.hview = 8;
    left.wport = left.hport = 8;
    RoomView& whole = room->views[1];
    whole.visible = true;
    whole.wview = 16;
    whole.hview = 8;
    whole.xport = 8;
    whole.wport = whole.hport = 8;
    whole.surfaceId = app;
    const std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(Picture(pixels, 16), Picture(Expected(16, 8, kBlack, {{0, 0, 4, 4}}, kGreen), 16))
        << "the room's 4 x 4 square unsqueezed";
    EXPECT_EQ(g_SurfaceState.stackCount, 0);
}

TEST_F(DrawPipelineTest, FreeingTheViewsOwnSurfaceInItsDrawLeavesTheFrameBalanced)
{
    // View 0 draws into a surface that its Draw End frees (which pops it);
    // the pipeline must not pop again and take the application surface.
    Open(16, 8);
    ASSERT_FALSE(HasFatalFailure());
    Frame();
    static int32_t target;
    target = Surface_Create(8, 8, -1);
    ASSERT_GE(target, 0);
    room->viewsEnabled = true;
    for (int i = 0; i < 2; ++i) {
        RoomView& v = room->views[i];
        v.visible = true;
        v.wview = v.hview = 8;
        v.xport = 8 * i;
        v.wport = v.hport = 8;
    }
    room->views[0].surfaceId = target;
    scene.noteViews = true;
    scene.freeAtFirstViewEnd = target;
    scene.log.clear();
    EXPECT_TRUE(GR_BeginScene());
    EXPECT_EQ(object_cleanup::RaisedBy([] { Run_Draw(); }), "<nothing raised>");
    GR_D3D_EndFrame();
    const std::string surface = "surface " + std::to_string(target);
    const std::vector<std::string> expected = {
        "Pre Draw -> window",
        "Draw Begin -> " + surface + " (view 0)",
        "Draw 0 -> " + surface,
        "Draw End -> " + surface + " (view 0)",
        "Draw Begin -> app (view 1)",
        "Draw 0 -> app",
        "Draw End -> app (view 1)",
        "Post Draw -> window",
        "Draw GUI Begin -> window",
        "Draw GUI -> window",
        "Draw GUI End -> window",
    };
    EXPECT_EQ(scene.log, expected);
    EXPECT_FALSE(Surface_Exists(target));
    EXPECT_EQ(g_SurfaceState.stackCount, 0);
}

TEST_F(DrawPipelineTest, PortsAtTheEndsOfInt32GiveAFinitePortScale)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    Frame();
    room->viewsEnabled = true;
    RoomView& v = room->views[0];
    v.visible = true;
    v.xport = v.yport = 2147483647 - 4;
    v.wport = v.hport = 8; // right and bottom edges past int32
    Draw_UpdateCameras();
    EXPECT_FLOAT_EQ(g_DrawFrame.portScaleX, 1.0f);
    EXPECT_FLOAT_EQ(g_DrawFrame.portScaleY, 1.0f);
}

TEST_F(DrawPipelineTest, A3DCameraPointedAtARectangleCullsAgainstIt)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    Game_Version2Flag = true;
    CCamera* camera = g_CameraManager.CreateCamera();
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1.0f, -0.5f, 1.0f, 32000.0f);
    camera->SetProjMat(perspective);
    ASSERT_FALSE(camera->Is2D());
    const struct {
        const char* name;
        float angle;
        std::array<float, 4> bounds; // left, top, right, bottom
    } cases[] = {
        {"unturned: just under a pixel around it", 0.0f, {9.001f, 19.001f, 110.999f, 70.999f}},
        {"turned a quarter: the box around it", 90.0f, {35.0f, -5.0f, 85.0f, 95.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera_SetViewRect(10.0f, 20.0f, 100.0f, 50.0f, c.angle, camera);
        const float* area = g_GraphicsLayer.viewArea;
        EXPECT_EQ(std::vector<float>(area, area + 5), (std::vector<float>{10.0f, 20.0f, 100.0f, 50.0f, c.angle}));
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(g_GraphicsLayer.viewBounds[k], c.bounds[size_t(k)], 1e-3) << k;
    }
}

TEST_F(DrawPipelineTest, DisabledApplicationSurfaceDrawsStraightIntoTheWindow)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint32_t> square = Expected(8, 8, kBlack, {{0, 0, 4, 4}}, kGreen);
    EXPECT_EQ(Picture(Frame(), 8), Picture(square, 8));
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));

    AppSurface_SetEnabled(false);
    scene.log.clear();
    EXPECT_EQ(Picture(Frame(), 8), Picture(square, 8));
    EXPECT_FALSE(Surface_Exists(app));
    EXPECT_EQ(Surface_GetApplicationSurface(), APPLICATION_SURFACE_NONE);
    EXPECT_EQ(scene.log[2], "Draw 0 -> window");

    // Enabled again: made anew at the size it had.
    AppSurface_SetEnabled(true);
    EXPECT_EQ(Picture(Frame(), 8), Picture(square, 8));
    const int32_t again = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(again));
    EXPECT_EQ(Surface_GetWidth(again), 8);
    EXPECT_EQ(Surface_GetHeight(again), 8);
}

TEST_F(DrawPipelineTest, ReEnabledApplicationSurfaceComesBackAtItsOwnSizeNotTheDisplays)
{
    // A 4 x 4 application surface in an 8 x 8 window.
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    AppSurface_RequestSize(4, 4);
    Frame();
    ASSERT_EQ(AppSurface_GetWidth(), 4);

    AppSurface_SetEnabled(false);
    Frame();
    EXPECT_EQ(uint32_t(Surface_GetApplicationSurface()), 0xFEEEDEADu);
    EXPECT_EQ(std::vector<int32_t>({AppSurface_GetWidth(), AppSurface_GetHeight()}), std::vector<int32_t>({8, 8}))
        << "disabled, its size is the display's";

    g_Display.windowedWidth = g_Display.windowedHeight = 0;
    AppSurface_SetEnabled(true);
    Frame();
    const int32_t again = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(again));
    EXPECT_EQ(std::vector<int32_t>({Surface_Get(again)->width, Surface_Get(again)->height}),
              std::vector<int32_t>({4, 4}));
    EXPECT_EQ(std::vector<int32_t>({g_Display.windowedWidth, g_Display.windowedHeight}), std::vector<int32_t>({4, 4}))
        << "the windowed size follows a new application surface";
}

TEST_F(DrawPipelineTest, LegacyWalkRunsDrawableInstancesDeepestFirst)
{
    Open(8, 8);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int32_t id;
        float depth;
        uint32_t flags;
    } rows[] = {
        {100001, 10, INSTFLAG_VISIBLE},
        {100002, 30, INSTFLAG_VISIBLE},
        {100003, 20, 0}, // invisible
        {100004, 40, INSTFLAG_VISIBLE | INSTFLAG_DEACTIVATED},
        {100005, 5, INSTFLAG_VISIBLE | INSTFLAG_DESTROYED},
    };
    std::vector<CInstance*> made;
    for (const auto& r : rows) {
        CInstance* instance = objects->New(r.id, kObject, r.depth);
        instance->instanceFlags = r.flags;
        made.push_back(instance);
    }
    UseLegacyRoom(made);
    scene_test::OnEvent() = [](CInstance* self) {
        const int32_t subtype = event_number;
        std::string line = Name(subtype) + " " + std::to_string(self->id);
        // The room's clear request is met just before the first Pre Draw event.
        if (subtype == DRAW_SUBTYPE_PRE && WindowCentre() == kBlue) line += " (window cleared)";
        g_scene->log.push_back(line);
    };
    Frame();
    const std::vector<std::string> expected = {
        "Pre Draw 100002 (window cleared)", "Pre Draw 100001 (window cleared)",   "Draw Begin 100002", "Draw Begin 100001",
        "Draw 0 100002",         "Draw 0 100001",     "Draw End 100002",   "Draw End 100001",
        "Post Draw 100002",      "Post Draw 100001",  "Draw GUI Begin 100002", "Draw GUI Begin 100001",
        "Draw GUI 100002",       "Draw GUI 100001",   "Draw GUI End 100002",   "Draw GUI End 100001",
    };
    EXPECT_EQ(scene.log, expected);
}

namespace {

// The shortcut's scene: objects 0 (the instances' object) with only the GUI
// and Pre Draw events; layer A (depth 300) where the instances live and an
// empty layer B (depth 100), both with begin and end scripts that note
// themselves. A walk of the layers runs both layers' scripts; the shortcut
// only those of the instance's own layer.
class DrawShortcutTest : public DrawPipelineTest {
protected:
    void OpenShortcutScene()
    {
        Open(8, 8);
        if (HasFatalFailure()) return;
        Room_FreeLayers(room.get());
        objects.reset(); // its code table goes before the next one's comes
        objects = std::make_unique<scene_test::SceneObjects>();
        objects->Add(kObject, {DRAW_SUBTYPE_GUI, DRAW_SUBTYPE_PRE});
        objects->Build();
        layerA = Layer_New(room.get(), 300, "A");
        layerB = Layer_New(room.get(), 100, "B");
        for (CLayer* l : {layerA, layerB}) {
            l->beginScript = object_cleanup::Real(scene_test::kLayerBeginScript);
            l->endScript = object_cleanup::Real(scene_test::kLayerEndScript);
        }
        scene_test::OnLayerScript() = [](bool begin, int32_t layerId) {
            g_scene->log.push_back((begin ? "begin layer " : "end layer ") + std::to_string(layerId));
        };
        scene_test::OnEvent() = [](CInstance* self) {
            g_scene->log.push_back(Name(event_number) + " " + std::to_string(self->id) + " at " +
                                   std::to_string(int(GR_GetDepth())));
        };
    }

    std::string Begin(const CLayer* l) const { return "begin layer " + std::to_string(l->id); }
    std::string End(const CLayer* l) const { return "end layer " + std::to_string(l->id); }

    CLayer* layerA = nullptr;
    CLayer* layerB = nullptr;
};

} // namespace

TEST_F(DrawShortcutTest, OneLiveInstanceRunsItsDrawEventInsideItsLayerAlone)
{
    OpenShortcutScene();
    ASSERT_FALSE(HasFatalFailure());
    Game_Version2Flag = true; // the draw depth is kept (legacy 2-D keeps 0)
    // Every instance is of object 0 and in layer A; only visible and second
    // are its elements (visible at the head). An instance not live in a case
    // is destroyed for it.
    CInstance* visible = objects->New(100001, kObject);
    CInstance* second = objects->New(100002, kObject);
    CInstance* deactivated = objects->New(100003, kObject);
    CInstance* hidden = objects->New(100004, kObject);
    AddToLayer(layerA, second);
    AddToLayer(layerA, visible);
    deactivated->layerId = hidden->layerId = layerA->id;
    const std::pair<CInstance*, uint32_t> flags[] = {{visible, INSTFLAG_VISIBLE},
                                                     {second, INSTFLAG_VISIBLE},
                                                     {deactivated, INSTFLAG_VISIBLE | INSTFLAG_DEACTIVATED},
                                                     {hidden, 0}};
    const std::string a = Begin(layerA), aEnd = End(layerA), b = Begin(layerB), bEnd = End(layerB);
    const std::vector<std::string> walkA = {a, "Draw GUI 100001 at 300", aEnd, b, bEnd};
    struct Case {
        const char* name;
        int32_t subtype; // Draw GUI End: no object has it
        bool layerScriptInstance;
        std::vector<CInstance*> live;
        bool layerVisible;
        std::vector<std::string> expected; // the draw depth starts at -5
    };
    const Case cases[] = {
        {"one instance: its layer's begin, depth and event, then its end", DRAW_SUBTYPE_GUI, false, {visible}, true,
         {a, "Draw GUI 100001 at 300", aEnd}},
        {"no live instance: nothing", DRAW_SUBTYPE_GUI, false, {}, true, {}},
        {"two live instances: the layers are walked", DRAW_SUBTYPE_GUI, false, {visible, second}, true,
         {a, "Draw GUI 100001 at 300", "Draw GUI 100002 at 300", aEnd, b, bEnd}},
        {"missing or invisible layer: nothing at all", DRAW_SUBTYPE_GUI, false, {visible}, false, {}},
        {"deactivated instance: the layer's scripts only", DRAW_SUBTYPE_GUI, false, {deactivated}, true, {a, aEnd}},
        {"invisible instance: the layer's scripts only", DRAW_SUBTYPE_GUI, false, {hidden}, true, {a, aEnd}},
        {"a layer script made its instance: the layers are walked", DRAW_SUBTYPE_GUI, true, {visible}, true, walkA},
        {"layer scripts ran and no object has the event: still walked", DRAW_SUBTYPE_GUI_END, true, {}, true,
         {a, aEnd, b, bEnd}},
        {"no object has the event, no layer script: nothing", DRAW_SUBTYPE_GUI_END, false, {visible}, true, {}},
        {"Pre Draw never sets the depth", DRAW_SUBTYPE_PRE, false, {visible}, true,
         {a, "Pre Draw 100001 at -5", aEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [instance, base] : flags) {
            const bool live = std::find(c.live.begin(), c.live.end(), instance) != c.live.end();
            instance->instanceFlags = base | (live ? 0u : INSTFLAG_DESTROYED);
        }
        layerA->visible = c.layerVisible;
        Layer_ReleaseScriptInstance();
        if (c.layerScriptInstance) Layer_GetScriptInstance();
        scene.log.clear();
        GR_SetDepth(-5.0f);
        if (c.subtype == DRAW_SUBTYPE_PRE)
            Draw_PerformPreDraw({0, 0, 8, 8}, false);
        else
            Draw_PerformEvent({0, 0, 8, 8}, c.subtype);
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST_F(DrawShortcutTest, ThePreDrawClearComesJustBeforeTheSingleInstancesEvent)
{
    OpenShortcutScene();
    ASSERT_FALSE(HasFatalFailure());
    CInstance* instance = objects->New(100001, kObject);
    instance->layerId = layerA->id;
    scene_test::OnEvent() = [](CInstance*) {
        g_scene->log.push_back(WindowCentre() == kBlue ? "event after the clear" : "event before the clear");
    };
    EXPECT_TRUE(GR_BeginScene());
    EXPECT_TRUE(Draw_PerformPreDraw({0, 0, 8, 8}, true));
    GR_D3D_EndFrame();
    EXPECT_EQ(scene.log, (std::vector<std::string>{Begin(layerA), "event after the clear", End(layerA)}));

    // The layer hidden: nothing ran, so nothing was cleared either.
    layerA->visible = false;
    Layer_ReleaseScriptInstance();
    scene.log.clear();
    EXPECT_TRUE(GR_BeginScene());
    EXPECT_FALSE(Draw_PerformPreDraw({0, 0, 8, 8}, true));
    GR_D3D_EndFrame();
    EXPECT_TRUE(scene.log.empty());
}

TEST(AppSurfaceScreenRect, BoxesTheSurfaceAspectInsideTheDisplay)
{
    const struct {
        const char* name;
        int display[2];
        int surface[2];
        bool keepAspect, inUse;
        std::vector<int32_t> expected; // left, top, right, bottom
    } cases[] = {
        {"letterbox", {960, 600}, {480, 270}, true, true, {0, 30, 960, 570}},
        {"pillarbox", {1000, 600}, {400, 300}, true, true, {100, 0, 900, 600}},
        {"exact fit", {800, 600}, {400, 300}, true, true, {0, 0, 800, 600}},
        {"odd spare row truncates", {10, 7}, {2, 1}, true, true, {0, 1, 10, 6}},
        {"keep aspect off", {960, 600}, {480, 270}, false, true, {0, 0, 960, 600}},
        {"surface not in use", {960, 600}, {480, 270}, true, false, {0, 0, 960, 600}},
    };
    const DisplayState savedDisplay = g_Display;
    const SurfaceState savedSurfaces = g_SurfaceState;
    const AppSurfaceState savedApp = g_AppSurface;
    for (const auto& c : cases) {
        g_Display.displayWidth = c.display[0];
        g_Display.displayHeight = c.display[1];
        g_Display.keepAspect = c.keepAspect;
        g_SurfaceState.appWidth = c.surface[0];
        g_SurfaceState.appHeight = c.surface[1];
        g_AppSurface.inUse = c.inUse;
        int32_t l = -1, t = -1, r = -1, b = -1;
        AppSurface_GetScreenRect(&l, &t, &r, &b);
        EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), c.expected) << c.name;
    }
    g_Display = savedDisplay;
    g_SurfaceState = savedSurfaces;
    g_AppSurface = savedApp;
}
