// Surfaces on the real device layer (offscreen driver): the error texts, ids
// and the application surface, the 17-entry surface stack and the 8-level
// device stack, set_target_ext, the view set-up saved and restored by a
// push (legacy and camera mode), pixels read back from cleared and drawn
// surfaces, unblended copies against blended drawing, grabs outside the
// bounds, multi-target clears, freeing everything with the stack in use, and
// the direct sprite entries drawn into a surface.
#include "engine/graphics/surface.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/core/argument_checks.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/function_table.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/run/builtin_groups.h"
#include "engine/graphics/textured_quad.h"
#include "engine/scene/instance_draw.h"
#include "engine/world/instance.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "engine/assets/sprite_table.h"

using object_cleanup::RaisedBy;
using object_cleanup::Real;

namespace {

constexpr const char* NO_SURFACE = "Trying to use non-existing surface.";
constexpr uint32_t kHalfRed = 0x800000FF; // red at alpha 128

using builtin_call::Call;
using builtin_call::Raised;

class SurfaceTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        int32_t index = -1;
        if (!Function_FindByName("surface_create", &index)) Graphics_RegisterFunctions();
        Surface_TestReset();
        DrawState_Reset();
        GR_SetInterpolation(false);
        m_before = object_cleanup::SnapshotObjects(); // error structs go in TearDown
        m_hooks = g_EngineHooks;
    }

    void TearDown() override
    {
        g_EngineHooks = m_hooks;
        if (backend) {
            Surface_TestReset();
            Game_Version2Flag = false;
            g_CameraManager.Clear();
            g_DefaultCameraId = -1;
            object_cleanup::DisposeObjectsSince(m_before);
        }
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        VM_ResetStack();
        GpuBackendTest::TearDown();
    }

    int32_t Create(int32_t width, int32_t height)
    {
        return int32_t(Call("surface_create", {Real(width), Real(height)}).val);
    }

    // The surface cleared to an 0xAABBGGRR word.
    void Fill(int32_t id, uint32_t colour)
    {
        ASSERT_TRUE(Surface_PushTarget(0, id));
        GR_Clear(colour, 1.0f, 0, CLEAR_COLOUR);
        ASSERT_TRUE(Surface_PopTarget());
    }

    std::vector<uint32_t> SurfacePixels(int32_t id)
    {
        return Surface_ReadPixels(id, 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
    }

    bool SetTarget(int32_t id) { return Call("surface_set_target", {Real(id)}).val == 1.0; }
    bool ResetTarget() { return Call("surface_reset_target").val == 1.0; }

private:
    std::unordered_set<QXObjectBase*> m_before;
    EngineHooks m_hooks;
};

} // namespace

TEST_F(SurfaceTest, ErrorsRaiseTheirTexts)
{
    const int32_t a = Create(4, 4);
    ASSERT_EQ(a, 0);
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"surface_create", {Real(0), Real(10)}, "Can't create a surface with either a width or height of 0"},
        {"surface_create", {Real(10), Real(0)}, "Can't create a surface with either a width or height of 0"},
        {"surface_create_ext", {Real(1), Real(1), Real(1)}, "surface_create_ext() not supported"},
        {"surface_resize", {Real(a), Real(0), Real(10)}, "Invalid surface dimensions"},
        {"surface_resize", {Real(a), Real(9000), Real(10)}, "Invalid surface dimensions"},
        {"surface_resize", {Real(a), Real(10), Real(8193)}, "Invalid surface dimensions"},
        {"surface_resize", {Real(99), Real(10), Real(10)}, "Surface does not exist"},
        {"surface_set_target", {Real(99)}, "Trying to set a surface target that does not exist."},
        {"surface_set_target_ext", {Real(2), Real(99)}, "Trying to set a surface target that does not exist."},
        {"surface_reset_target", {},
         "Unbalanced surface stack. you are trying to pop a surface that has not been set."},
        {"surface_getpixel", {Real(99), Real(0), Real(0)}, NO_SURFACE},
        {"surface_getpixel_ext", {Real(99), Real(0), Real(0)}, NO_SURFACE},
        {"surface_copy", {Real(a), Real(0), Real(0), Real(99)}, NO_SURFACE},
        {"surface_copy_part", {Real(99), Real(0), Real(0), Real(a), Real(0), Real(0), Real(1), Real(1)}, NO_SURFACE},
        {"draw_surface", {Real(99), Real(0), Real(0)}, NO_SURFACE},
        {"draw_surface_stretched", {Real(99), Real(0), Real(0), Real(4), Real(4)}, NO_SURFACE},
        {"draw_surface_part", {Real(99), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0)}, NO_SURFACE},
    };
    for (const auto& c : cases) EXPECT_EQ(Raised(c.name, c.args), c.message) << c.name;

    // A surface on the stack can be neither freed nor resized.
    ASSERT_TRUE(SetTarget(a));
    EXPECT_EQ(Raised("surface_free", {Real(a)}),
              "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
              "surface stack.");
    EXPECT_EQ(Raised("surface_resize", {Real(a), Real(8), Real(8)}),
              "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
              "surface stack.");
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_EQ(Surface_GetWidth(a), 4);
    EXPECT_TRUE(ResetTarget());
    EXPECT_EQ(Raised("surface_free", {Real(-1)}), "<nothing raised>");
    EXPECT_EQ(Raised("surface_free", {Real(a)}), "<nothing raised>");
    EXPECT_FALSE(Surface_Exists(a));

    // Silenced, the failed calls answer -1 and false.
    g_ErrorState.silenced = true;
    EXPECT_EQ(Call("surface_create", {Real(0), Real(5)}).val, -1);
    EXPECT_EQ(Call("surface_reset_target").val, 0);
    EXPECT_EQ(Call("surface_set_target", {Real(99)}).val, 0);
}

TEST_F(SurfaceTest, IdsComeFromARunningCounter)
{
    EXPECT_EQ(Create(4, 4), 0);
    EXPECT_EQ(Create(4, 4), 1);
    EXPECT_EQ(Create(4, 4), 2);
    Call("surface_free", {Real(1)});
    EXPECT_EQ(Create(4, 4), 3) << "a freed id is not taken while the counter is past it";
    g_SurfaceState.nextId = 0;
    EXPECT_EQ(Create(4, 4), 1) << "ids holding records are skipped";
    EXPECT_EQ(Create(4, 4), 4);

    const struct {
        const char* name;
        int32_t width, height, id;
    } refused[] = {
        {"negative width", -4, 4, -1}, {"a side past the largest texture", 70000, 4, -1},
        {"re-creating an id without a record", 4, 4, 57},
    };
    const int32_t before = Surface_Count();
    for (const auto& c : refused) EXPECT_EQ(Surface_Create(c.width, c.height, c.id), -1) << c.name;
    EXPECT_EQ(Surface_Count(), before);

    EXPECT_EQ(Call("surface_exists", {Real(4)}).val, 1);
    EXPECT_EQ(Call("surface_exists", {Real(57)}).val, 0);
    EXPECT_EQ(Call("surface_get_width", {Real(57)}).val, -1);
    EXPECT_EQ(Call("surface_get_height", {Real(57)}).val, -1);
    const RValue texture = Call("surface_get_texture", {Real(4)});
    EXPECT_EQ(texture.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.ptr), Surface_GetTexture(4));
    EXPECT_TRUE(Texture_Exists(Surface_GetTexture(4)));
    EXPECT_EQ(reinterpret_cast<intptr_t>(Call("surface_get_texture", {Real(57)}).ptr), -1);
}

TEST_F(SurfaceTest, TheApplicationSurfaceIsOnlyAskedToResize)
{
    g_SurfaceState.appCreating = true;
    const int32_t app = Surface_Create(16, 8, -1);
    g_SurfaceState.appCreating = false;
    Surface_SetApplicationSurface(app);
    EXPECT_EQ(Create(4, 4), app + 1) << "the first script surface follows the application surface";

    Call("surface_free", {Real(app)});
    EXPECT_TRUE(Surface_Exists(app));
    EXPECT_EQ(Call("surface_resize", {Real(app), Real(20), Real(30)}).val, 1);
    EXPECT_TRUE(g_SurfaceState.appResizePending);
    EXPECT_EQ(g_SurfaceState.appRequestedWidth, 20);
    EXPECT_EQ(g_SurfaceState.appRequestedHeight, 30);
    EXPECT_EQ(Call("surface_get_width", {Real(app)}).val, 16) << "the frame pipeline resizes it later";
    EXPECT_EQ(Call("surface_get_height", {Real(app)}).val, 8);

    // The pipeline's resize: the cached size follows the record.
    ASSERT_TRUE(Surface_Resize(app, 20, 30));
    EXPECT_EQ(Surface_GetWidth(app), 20);
    EXPECT_EQ(Surface_GetHeight(app), 30);
    Surface_Free(app, true);
    EXPECT_FALSE(Surface_Exists(app));
}

TEST_F(SurfaceTest, ResizeAndDepthMakeNewTextures)
{
    std::vector<std::string> messages;
    static std::vector<std::string>* sink = nullptr;
    sink = &messages;
    g_EngineHooks.graphics.debugMessage = [](int32_t type, const char* text) {
        sink->push_back(std::to_string(type) + " " + text);
    };
    Game_Version2Flag = true;

    const int32_t a = Create(4, 4);
    const int32_t oldSlot = Surface_GetTexture(a);
    EXPECT_NE(Texture_GetRecord(oldSlot)->flags & TEX_DEPTH, 0u) << "depth buffers are on at start";
    EXPECT_EQ(Call("surface_resize", {Real(a), Real(6), Real(2)}).val, 1);
    EXPECT_EQ(Surface_GetWidth(a), 6);
    EXPECT_EQ(Surface_GetHeight(a), 2);
    const CTexture* texture = Texture_GetRecord(Surface_GetTexture(a));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 6);
    EXPECT_EQ(texture->height, 2);

    Call("surface_depth_disable", {Real(1)});
    EXPECT_EQ(Call("surface_get_depth_disable").val, 1);
    const int32_t b = Create(2, 2);
    EXPECT_EQ(Texture_GetRecord(Surface_GetTexture(b))->flags & TEX_DEPTH, 0u);
    Call("surface_depth_disable", {Real(0)});
    EXPECT_EQ(Call("surface_get_depth_disable").val, 0);

    Call("surface_free", {Real(a)});
    const std::vector<std::string> expected = {"4 Create 4x4 surface (id 0)", "4 Resize surface to 6x2 (id 0)",
                                               "4 Create 2x2 surface (id 1)", "4 Free surface (id 0)"};
    EXPECT_EQ(messages, expected);
    sink = nullptr;
}

TEST_F(SurfaceTest, GetPixelOfClearedSurfaces)
{
    const struct {
        const char* name;
        uint32_t clear;
        double pixel, pixelExt;
    } cases[] = {
        {"opaque green", kGreen, 0x00FF00, double(kGreen)},
        {"red at alpha 128 reads red alone", kHalfRed, 0x0000FF, double(kHalfRed)},
        {"transparent black", 0x00000000, 0, 0},
        {"white", kWhite, 0xFFFFFF, double(kWhite)},
    };
    for (const auto& c : cases) {
        const int32_t id = Create(3, 3);
        Fill(id, c.clear);
        EXPECT_EQ(Call("surface_getpixel", {Real(id), Real(2), Real(1)}).val, c.pixel) << c.name;
        EXPECT_EQ(Call("surface_getpixel_ext", {Real(id), Real(2), Real(1)}).val, c.pixelExt) << c.name;
        // Outside the surface the read-back fails: 0, no error.
        EXPECT_EQ(Call("surface_getpixel_ext", {Real(id), Real(3), Real(0)}).val, 0) << c.name;
        EXPECT_EQ(Call("surface_getpixel_ext", {Real(id), Real(-1), Real(0)}).val, 0) << c.name;
    }

    // Reading flushes drawing still queued for the surface.
    const int32_t id = Create(2, 2);
    Fill(id, kBlack);
    ASSERT_TRUE(SetTarget(id));
    Quad16(0, 0, 2, 2, kRed);
    EXPECT_EQ(Call("surface_getpixel_ext", {Real(id), Real(1), Real(1)}).val, double(kRed));
    ASSERT_TRUE(ResetTarget());
}

TEST_F(SurfaceTest, CopiesAreUnblendedAndKeepTheirOrientation)
{
    // A 2 x 2 source holding R G / B W, drawn from a texture.
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
    const int32_t slot = Texture_AddFromPixels(2, 2, texels, sizeof texels);
    const int32_t source = Create(2, 2);
    Fill(source, kBlack);
    ASSERT_TRUE(SetTarget(source));
    ASSERT_TRUE(GR_Texture_Draw(slot, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(ResetTarget());
    EXPECT_EQ(Picture(SurfacePixels(source), 2), Picture({kRed, kGreen, kBlue, kWhite}, 2));

    const int32_t destination = Create(4, 4);
    Fill(destination, kBlack);
    Call("surface_copy", {Real(destination), Real(2), Real(1), Real(source)});
    Call("surface_copy_part",
         {Real(destination), Real(0), Real(0), Real(source), Real(1), Real(0), Real(1), Real(2)});
    const std::vector<uint32_t> expected = {kGreen, kBlack, kBlack, kBlack,  //
                                            kWhite, kBlack, kRed,   kGreen,  //
                                            kBlack, kBlack, kBlue,  kWhite,  //
                                            kBlack, kBlack, kBlack, kBlack};
    EXPECT_EQ(Picture(SurfacePixels(destination), 4), Picture(expected, 4));
    EXPECT_EQ(Surface_GetTarget(), -1) << "the copy pops what it pushed";
    EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_BLENDENABLE), 1) << "blending is back on after the copy";

    // Half-transparent red: copied as it is, but blended when drawn.
    const int32_t half = Create(2, 2);
    Fill(half, kHalfRed);
    const int32_t copied = Create(2, 2);
    Fill(copied, kGreen);
    Call("surface_copy", {Real(copied), Real(0), Real(0), Real(half)});
    EXPECT_EQ(Picture(SurfacePixels(copied), 2), Picture(std::vector<uint32_t>(4, kHalfRed), 2));

    const int32_t drawn = Create(2, 2);
    Fill(drawn, kGreen);
    ASSERT_TRUE(SetTarget(drawn));
    Call("draw_surface", {Real(half), Real(0), Real(0)});
    ASSERT_TRUE(ResetTarget());
    for (uint32_t pixel : SurfacePixels(drawn)) {
        EXPECT_NEAR(double(Channel(pixel, 0)), 128, 2) << std::hex << pixel;
        EXPECT_NEAR(double(Channel(pixel, 1)), 127, 2) << std::hex << pixel;
    }
    Texture_FreeSlot(slot);
}

TEST_F(SurfaceTest, StackHoldsSeventeenEntries)
{
    const int32_t a = Create(2, 2);
    for (int i = 0; i < SURFACE_STACK_SIZE; ++i) ASSERT_TRUE(SetTarget(a)) << i;
    EXPECT_EQ(Texture_GetTargetLevel(), 1) << "only the first push changed the target";
    EXPECT_EQ(Raised("surface_set_target", {Real(a)}),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    for (int i = 0; i < SURFACE_STACK_SIZE; ++i) ASSERT_TRUE(ResetTarget()) << i;
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Texture_GetTargetLevel(), 0);
    EXPECT_EQ(Raised("surface_reset_target"),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

TEST_F(SurfaceTest, DeviceStackHoldsEightChangingPushes)
{
    const int32_t a = Create(2, 2);
    const int32_t b = Create(2, 2);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SetTarget(i % 2 ? b : a)) << i;
    EXPECT_EQ(Texture_GetTargetLevel(), 8);
    EXPECT_EQ(Raised("surface_set_target", {Real(a)}),
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_GetTarget(), b) << "the refused push changed nothing";
    // Its entry pops without touching the device; the eight others unwind it.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(ResetTarget()) << i;
    EXPECT_EQ(Texture_GetTargetLevel(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(g_SurfaceState.stackCount, 0);
}

TEST_F(SurfaceTest, SetTargetExtDoesNotPush)
{
    const int32_t a = Create(2, 2);
    const int32_t b = Create(2, 2);
    ASSERT_TRUE(SetTarget(a));
    EXPECT_EQ(Call("surface_set_target_ext", {Real(1), Real(b)}).val, 1);
    EXPECT_EQ(Call("surface_get_target").val, a);
    EXPECT_EQ(Call("surface_get_target_ext", {Real(1)}).val, b);
    EXPECT_EQ(Texture_GetTarget(Texture_GetTargetLevel(), 1), Texture_GetRecord(Surface_GetTexture(b)));
    EXPECT_EQ(g_SurfaceState.stackCount, 1);

    const struct {
        double index;
        double target;
    } outside[] = {{4, -1}, {-1, -1}, {3, -1}};
    for (const auto& c : outside) EXPECT_EQ(Call("surface_get_target_ext", {Real(c.index)}).val, c.target);
    EXPECT_EQ(Call("surface_set_target_ext", {Real(4), Real(b)}).val, 0);

    // The pop restores target 1 from the entry of the index-0 push.
    ASSERT_TRUE(ResetTarget());
    EXPECT_EQ(Call("surface_get_target").val, -1);
    EXPECT_EQ(Call("surface_get_target_ext", {Real(1)}).val, -1);
    EXPECT_EQ(Texture_GetTargetLevel(), 0);
    EXPECT_EQ(Texture_GetTarget(0, 1), nullptr);
    EXPECT_EQ(Raised("surface_reset_target"),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    // Set at an empty stack, a target stays until freed with everything.
    EXPECT_EQ(Call("surface_set_target_ext", {Real(1), Real(b)}).val, 1);
    EXPECT_TRUE(Surface_IsOnStack(b));
    EXPECT_FALSE(Surface_IsOnStack(a));
    Surface_FreeAll();
    EXPECT_EQ(Texture_GetTarget(0, 1), nullptr);
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_EQ(Surface_Count(), 0);
}

TEST_F(SurfaceTest, PushAndPopSaveTheViewSetUp)
{
    GR_SetViewport(1, 1, 6, 6);
    GR_SetViewArea(10, 20, 8, 8, 0);
    const int32_t a = Create(4, 2);
    auto viewport = [] {
        const int* v = g_GraphicsLayer.viewport;
        return std::vector<int>(v, v + 4);
    };
    auto area = [] {
        const float* v = g_GraphicsLayer.viewArea;
        return std::vector<float>(v, v + 5);
    };

    ASSERT_TRUE(SetTarget(a));
    EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 4, 2}));
    EXPECT_EQ(area(), (std::vector<float>{0, 0, 4, 2, 0}));
    // The same surface again: an entry, nothing else changes or is restored.
    GR_SetViewport(1, 0, 3, 2);
    ASSERT_TRUE(SetTarget(a));
    EXPECT_EQ(viewport(), (std::vector<int>{1, 0, 3, 2}));
    ASSERT_TRUE(ResetTarget());
    EXPECT_EQ(viewport(), (std::vector<int>{1, 0, 3, 2}));
    ASSERT_TRUE(ResetTarget());
    EXPECT_EQ(viewport(), (std::vector<int>{1, 1, 6, 6}));
    EXPECT_EQ(area(), (std::vector<float>{10, 20, 8, 8, 0}));
    EXPECT_TRUE(g_GraphicsLayer.cullRectStale);
}

TEST_F(SurfaceTest, CameraModePointsTheDefaultCameraAtTheSurface)
{
    Game_Version2Flag = true;
    const int32_t defaultId = Camera_CreateDefault();
    CCamera* view = g_CameraManager.CreateCamera();
    view->SetX(5);
    view->SetY(6);
    view->SetWidth(16);
    view->SetHeight(12);
    view->Build2DView(13, 12);
    g_CameraManager.SetActiveCamera(view->GetID());
    view->Apply();
    const Matrix savedProjection = view->GetProjMat();

    const int32_t a = Create(4, 2);
    ASSERT_TRUE(SetTarget(a));
    CCamera* active = g_CameraManager.GetActiveCamera();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetID(), defaultId);
    EXPECT_EQ(active->GetWidth(), 4);
    EXPECT_EQ(active->GetHeight(), 2);
    EXPECT_EQ(g_GraphicsLayer.viewArea[2], 4);

    // The pop gives the active camera the saved view and matrices.
    ASSERT_TRUE(ResetTarget());
    active = g_CameraManager.GetActiveCamera();
    EXPECT_EQ(active->GetX(), 5);
    EXPECT_EQ(active->GetWidth(), 16);
    EXPECT_EQ(active->GetHeight(), 12);
    EXPECT_EQ(std::vector<float>(active->GetProjMat().m, active->GetProjMat().m + 16),
              std::vector<float>(savedProjection.m, savedProjection.m + 16));
    EXPECT_NEAR(g_GraphicsLayer.viewArea[2], 16, 1e-3) << "applied to the transform state";
}

TEST_F(SurfaceTest, GrabOutsideTheBoundsZeroesTheOutside)
{
    const int32_t id = Create(10, 10);
    Fill(id, kWhite);
    const std::vector<uint32_t> pixels = Surface_GrabBitmap(id, -2, 0, 4, 4);
    std::vector<uint32_t> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) expected.push_back(x < 2 ? 0u : kWhite);
    EXPECT_EQ(Picture(pixels, 4), Picture(expected, 4));
    EXPECT_EQ(Surface_GrabBitmap(id, 20, 20, 2, 1), std::vector<uint32_t>(2, 0u)) << "wholly outside: zeroed";
    EXPECT_TRUE(Surface_GrabBitmap(99, 0, 0, 2, 2).empty());

    // Sides past the largest texture give no block at all.
    const struct {
        int32_t width, height;
        size_t size;
    } sides[] = {{TEXTURE_MAX_UPLOAD_SIDE, 1, size_t(TEXTURE_MAX_UPLOAD_SIDE)},
                 {TEXTURE_MAX_UPLOAD_SIDE + 1, 1, 0},
                 {1, TEXTURE_MAX_UPLOAD_SIDE + 1, 0},
                 {1 << 30, 1 << 30, 0}};
    for (const auto& c : sides)
        EXPECT_EQ(Surface_GrabBitmap(id, 0, 0, c.width, c.height).size(), c.size) << c.width << " x " << c.height;
}

TEST_F(SurfaceTest, ForceFreeingASurfaceBoundBelowKeepsItsTexture)
{
    const int32_t app = Create(2, 2);
    const int32_t other = Create(2, 2);
    Surface_SetApplicationSurface(app);
    const int32_t slot = Surface_GetTexture(app);
    ASSERT_TRUE(SetTarget(app));
    ASSERT_TRUE(SetTarget(other));
    // Bound on the level below: the texture cannot go, so neither does the record.
    g_ErrorState.silenced = true;
    Surface_Free(app, true);
    g_ErrorState.silenced = false;
    EXPECT_TRUE(Texture_Exists(slot));
    EXPECT_TRUE(Surface_Exists(app)) << "a record dropped here would leak its texture";
    ASSERT_TRUE(ResetTarget());
    ASSERT_TRUE(ResetTarget());
    Surface_Free(app, true);
    EXPECT_FALSE(Surface_Exists(app));
    EXPECT_FALSE(Texture_Exists(slot));
}

TEST_F(SurfaceTest, PartialClearsReachEveryBoundTarget)
{
    const int32_t a = Create(4, 4);
    const int32_t b = Create(4, 4);
    Fill(a, kBlack);
    Fill(b, kBlack);
    ASSERT_TRUE(SetTarget(a));
    ASSERT_EQ(Call("surface_set_target_ext", {Real(1), Real(b)}).val, 1);
    GR_SetViewport(0, 0, 2, 2);
    GR_Clear(kBlue, 1.0f, 0, CLEAR_COLOUR);
    ASSERT_TRUE(ResetTarget());
    std::vector<uint32_t> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) expected.push_back(x < 2 && y < 2 ? kBlue : kBlack);
    EXPECT_EQ(Picture(SurfacePixels(a), 4), Picture(expected, 4));
    EXPECT_EQ(Picture(SurfacePixels(b), 4), Picture(expected, 4));
}

TEST_F(SurfaceTest, ReleasingEverySurfaceUnwindsTheStack)
{
    const int32_t a = Create(2, 2);
    const int32_t b = Create(2, 2);
    Surface_SetApplicationSurface(a);
    ASSERT_TRUE(SetTarget(a));
    ASSERT_TRUE(SetTarget(b));
    backend->ReleaseSurfaceTextures();
    EXPECT_EQ(Surface_Count(), 0);
    EXPECT_EQ(g_SurfaceState.stackCount, 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Texture_GetTargetLevel(), 0);
    EXPECT_EQ(Surface_GetApplicationSurface(), APPLICATION_SURFACE_NONE);
    EXPECT_EQ(Create(2, 2), 2) << "the id counter runs on";
}

TEST_F(SurfaceTest, DirectSpriteEntriesTruncateTheImageIndex)
{
    // Four 1 x 1 frames: red, green, blue, white.
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
    const int32_t slot = Texture_AddFromPixels(4, 1, texels, sizeof texels);
    TPageEntry entries[4];
    for (int16_t k = 0; k < 4; ++k) entries[k] = {k, 0, 1, 1, 0, 0, 1, 1, 1, 1, int16_t(slot)};
    CSprite sprite{.width = 1, .height = 1, .frameCount = 4};
    sprite.frameEntries = {&entries[0], &entries[1], &entries[2], &entries[3]};
    constexpr int32_t kSprite = 0;
    Sprite_Set(kSprite, &sprite);
    g_SurfaceState.viewCulling = false;
    auto* self = new CInstance(0, 0, 987901, 0, false);
    const int32_t target = Create(1, 1);

    const struct {
        const char* name;
        float imageIndex;
        int32_t subimage;
        uint32_t expected;
    } cases[] = {
        {"-1 takes image index 2.7 as frame 2", 2.7f, -1, kBlue},
        {"a subimage of 0 or more is used as it is", 2.7f, 1, kGreen},
        {"image index -0.5 truncates to frame 0, not floor's -1 (the last)", -0.5f, -1, kRed},
    };
    using Draw = void (*)(CInstance*, int32_t, int32_t);
    const struct {
        const char* entry;
        Draw draw;
    } entryPoints[] = {
        {"Direct_draw_sprite", [](CInstance* s, int32_t sp, int32_t sub) { Direct_draw_sprite(s, sp, sub, 0, 0); }},
        {"Direct_draw_sprite_ext",
         [](CInstance* s, int32_t sp, int32_t sub) { Direct_draw_sprite_ext(s, sp, sub, 0, 0, 1, 1, 0, -1, 1); }},
        {"Direct_draw_sprite_part",
         [](CInstance* s, int32_t sp, int32_t sub) { Direct_draw_sprite_part(s, sp, sub, 0, 0, 1, 1, 0, 0); }},
    };
    for (const auto& e : entryPoints) {
        for (const auto& c : cases) {
            self->imageIndex = c.imageIndex;
            Fill(target, kBlack);
            ASSERT_TRUE(SetTarget(target));
            e.draw(self, kSprite, c.subimage);
            ASSERT_TRUE(ResetTarget());
            EXPECT_EQ(SurfacePixels(target), std::vector<uint32_t>{c.expected}) << e.entry << ": " << c.name;
        }
    }

    // The part entry draws at the current draw alpha.
    DrawState_SetAlpha(0.0f);
    Fill(target, kBlack);
    ASSERT_TRUE(SetTarget(target));
    Direct_draw_sprite_part(self, kSprite, 0, 0, 0, 1, 1, 0, 0);
    ASSERT_TRUE(ResetTarget());
    EXPECT_EQ(SurfacePixels(target), std::vector<uint32_t>{kBlack});

    // The table forms' argument check floors instead.
    self->imageIndex = -0.5f;
    int32_t spriteArg = -1, subimage = 0;
    const RValue args[2] = {Real(kSprite), Real(-1)};
    EXPECT_TRUE(Graphics_GetSpriteArgs(self, args, &spriteArg, &subimage));
    EXPECT_EQ(spriteArg, kSprite);
    EXPECT_EQ(subimage, -1);

    const RValue missingArgs[2] = {Real(42), Real(0)};
    EXPECT_EQ(RaisedBy([&] { Graphics_GetSpriteArgs(self, missingArgs, &spriteArg, &subimage); }),
              "Trying to draw non-existing sprite.");
    for (const auto& e : entryPoints)
        EXPECT_EQ(RaisedBy([&] { e.draw(self, 42, 0); }), "Unable to render sprite 42\n") << e.entry;

    Sprite_Set(kSprite, nullptr);
    g_SurfaceState.viewCulling = true;
    Texture_FreeSlot(slot);
}

TEST_F(SurfaceTest, BuffersTakeAndGivePixelsRowByRow)
{
    int32_t index = -1;
    if (!Function_FindByName("buffer_create", &index)) {
        Function_AddTable(Buffer_BuiltinRows().data(), Buffer_BuiltinRows().size());
    }
    const int32_t id = Create(2, 2);
    Fill(id, kGreen);
    // A 12-byte fixed buffer takes the first row (8 bytes) and skips the second.
    const int32_t small = Buffer_Create(12, eBufferKind_Fixed, 1);
    Call("buffer_get_surface", {Real(small), Real(id), Real(0)});
    Buffer_Standard* b = Buffer_Get(small);
    EXPECT_EQ(b->usedSize, 8);
    EXPECT_EQ(b->position, 8);
    uint32_t first[2];
    std::memcpy(first, b->data, 8);
    EXPECT_EQ(first[0], kGreen);
    EXPECT_EQ(first[1], kGreen);

    // Pixels written back read the same.
    const int32_t full = Buffer_Create(16, eBufferKind_Fixed, 1);
    const uint32_t pixels[4] = {kRed, kWhite, kBlack, kGreen};
    Buffer_WriteBlockByIndex(full, pixels, 16);
    Call("buffer_set_surface", {Real(full), Real(id), Real(0)});
    EXPECT_EQ(SurfacePixels(id), std::vector<uint32_t>(pixels, pixels + 4));
    Call("buffer_get_surface", {Real(small), Real(id), Real(4)});
    EXPECT_EQ(Buffer_Get(small)->position, 12) << "only the first row fits from 4";
    // A block reaching outside is clipped: only its bottom-right pixel lands.
    const CSurface* record = Surface_Get(id);
    GR_WritePixels(pixels, Texture_GetRecord(record->textureSlot), -1, -1, 2, 2);
    EXPECT_EQ(SurfacePixels(id), (std::vector<uint32_t>{kGreen, kWhite, kBlack, kGreen}));
    EXPECT_EQ(RaisedBy([&] { Call("buffer_set_surface", {Real(full), Real(99), Real(0)}); }),
              "surface does not exist 99");
    Buffer_FreeAll();
}
