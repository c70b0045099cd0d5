// The 3-D built-in group: matrices and the script matrix stack, the GPU-state
// setters and getters (their edge cases as one table), the state snapshot,
// blending and lighting read back as pixels, the lights, and the group's
// registration for old and new data files.
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/core/array.h"
#include "engine/core/engine_hooks.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics3d_builtins.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/lights.h"
#include "engine/graphics/texture_table.h"
#include "tests/engine/core/builtin_call.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string>

namespace {

using builtin_call::Call;
using builtin_call::Raised;
using object_cleanup::Real;
using object_cleanup::Str;

class Graphics3DTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        m_major = g_GameHeader.majorVersion;
        int32_t id = -1;
        if (!Function_FindByName("draw_light_get", &id)) {
            g_GameHeader.majorVersion = 2;
            Graphics3D_RegisterFunctions();
        }
        Lights_Reset();
        Call("matrix_stack_clear");
    }

    void TearDown() override
    {
        for (RValue& v : m_owned) RValue_Release(&v);
        g_GameHeader.majorVersion = m_major;
        GpuBackendTest::TearDown();
    }

    // An array argument, released at the end of the test.
    RValue Array(const std::vector<double>& values)
    {
        RValue v;
        CreateRealArray(&v, int32_t(values.size()), values.data());
        m_owned.push_back(v);
        return v;
    }

    // The elements of an array result (released); empty for anything else.
    static std::vector<double> Elements(RValue v)
    {
        std::vector<double> out;
        if (v.Kind() == VALUE_ARRAY && v.pArray)
            for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i) out.push_back(Array_GetElement(v.pArray, i)->val);
        RValue_Release(&v);
        return out;
    }

    std::vector<double> Get(const char* name, std::vector<RValue> args = {}) { return Elements(Call(name, args)); }

    // (x, y, z) through the matrix m, as matrix_transform_vertex gives it.
    std::vector<double> Transform(const std::vector<double>& m, double x, double y, double z)
    {
        return Get("matrix_transform_vertex", {Array(m), Real(x), Real(y), Real(z)});
    }

    static int32_t Render(int n) { return g_RenderStateManager.GetRenderState(n); }
    static int32_t Sampler(int s, int k) { return g_RenderStateManager.GetSamplerState(s, k); }

    std::vector<RValue> m_owned;
    int32_t m_major = 0;
};

void ExpectNear3(const std::vector<double>& v, double x, double y, double z, const char* what)
{
    ASSERT_EQ(v.size(), 3u) << what;
    EXPECT_NEAR(v[0], x, 1e-5) << what;
    EXPECT_NEAR(v[1], y, 1e-5) << what;
    EXPECT_NEAR(v[2], z, 1e-5) << what;
}

// ---- Matrices ------------------------------------------------------------------------

TEST_F(Graphics3DTest, BuiltMatricesMapPointsAsRowVectors)
{
    const std::vector<double> translation = Get("matrix_build", {Real(10), Real(20), Real(0), Real(0), Real(0),
                                                                 Real(0), Real(1), Real(1), Real(1)});
    ExpectNear3(Transform(translation, 1, 2, 3), 11, 22, 3, "translation");
    const std::vector<double> turned = Get("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(90),
                                                            Real(1), Real(1), Real(1)});
    ExpectNear3(Transform(turned, 1, 0, 0), 0, -1, 0, "z rotation 90");

    const std::vector<double> fov = Get("matrix_build_projection_perspective_fov", {Real(90), Real(1), Real(1), Real(100)});
    ASSERT_EQ(fov.size(), 16u);
    EXPECT_NEAR(fov[0], 1.0, 1e-6);
    EXPECT_NEAR(fov[5], 1.0, 1e-6);

    const RValue t = Array(Get("matrix_build", {Real(1), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)}));
    const RValue s = Array(Get("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(2), Real(2), Real(2)}));
    ExpectNear3(Transform(Get("matrix_multiply", {t, s}), 0, 0, 0), 2, 0, 0, "T then S");
    ExpectNear3(Transform(Get("matrix_multiply", {s, t}), 0, 0, 0), 1, 0, 0, "S then T");
}

TEST_F(Graphics3DTest, TransformVertexIgnoresTheLastColumn)
{
    std::vector<double> m = Get("matrix_build_identity");
    ASSERT_EQ(m.size(), 16u);
    m[3] = m[7] = m[11] = 5;
    m[15] = 0;
    ExpectNear3(Transform(m, 1, 2, 3), 1, 2, 3, "w column");
    EXPECT_EQ(Raised("matrix_transform_vertex", {Array({1, 0, 0, 0}), Real(1), Real(2), Real(3)}),
              "Illegal argument type");
    EXPECT_EQ(Raised("matrix_transform_vertex", {Real(1), Real(1), Real(2), Real(3)}), "Illegal argument type");
}

TEST_F(Graphics3DTest, MatrixArgumentErrors)
{
    const RValue identity = Array(Get("matrix_build_identity"));
    const RValue short4 = Array({1, 2, 3, 4});
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* text;
    } cases[] = {
        {"matrix_get", {Real(3)}, "Illegal matrix type"},
        {"matrix_get", {Real(-1)}, "Illegal matrix type"},
        {"matrix_set", {Real(3), identity}, "Illegal matrix type"},
        {"matrix_set", {Real(2), short4}, "Illegal matrix"},
        {"matrix_build", {Real(0), Real(0), Real(0)}, "Illegal argument count or type"},
        {"matrix_build_projection_perspective", {Real(0), Real(1), Real(1), Real(2)},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov", {Real(90), Real(0), Real(1), Real(2)},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_multiply", {identity}, "Illegal argument count expected 2 got 1"},
        {"matrix_multiply", {identity, Real(1)}, "Illegal argument type expected array"},
        {"matrix_multiply", {identity, short4}, "Illegal matrix expected array with 16 elements"},
        {"matrix_stack_push", {Real(1)}, "matrix_stack_push() - argument must be matrix"},
        {"matrix_stack_push", {short4}, "matrix_stack_push() - matrix not valid"},
        {"matrix_stack_set", {}, "matrix_stack_set() - expects matrix"},
        {"matrix_stack_set", {short4}, "matrix_stack_set() - Illegal matrix"},
    };
    for (const auto& c : cases) EXPECT_EQ(Raised(c.name, c.args), c.text) << c.name;
    EXPECT_EQ(Call("matrix_stack_is_empty").val, 1.0) << "refused pushes leave the stack alone";
}

TEST_F(Graphics3DTest, StackHoldsFiftyPushesAndComposesTheLatestFirst)
{
    const RValue t = Array(Get("matrix_build", {Real(1), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)}));
    const RValue s = Array(Get("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(2), Real(2), Real(2)}));
    Call("matrix_stack_push", {t});
    Call("matrix_stack_push", {s});
    // S pushed last applies first: (1, 0, 0) -> (2, 0, 0) -> (3, 0, 0).
    ExpectNear3(Transform(Get("matrix_stack_top"), 1, 0, 0), 3, 0, 0, "S x T");
    Call("matrix_stack_clear");

    for (int i = 0; i < 50; ++i) ASSERT_EQ(Raised("matrix_stack_push", {t}), "<nothing raised>") << i;
    EXPECT_EQ(Raised("matrix_stack_push", {s}), "matrix_stack_push() - stack is full");
    ExpectNear3(Transform(Get("matrix_stack_top"), 0, 0, 0), 50, 0, 0, "the fiftieth stays on top");
    for (int i = 0; i < 50; ++i) Call("matrix_stack_pop");
    EXPECT_EQ(Call("matrix_stack_is_empty").val, 1.0);
    EXPECT_EQ(Raised("matrix_stack_pop"), "<nothing raised>");
    EXPECT_EQ(Get("matrix_stack_top"), Get("matrix_build_identity"));
}

TEST_F(Graphics3DTest, SettingTheWorldMatrixMakesTheNextCulledDrawRecomputeItsRectangle)
{
    GR_UpdateCullRect();
    const int before = g_GraphicsLayer.cullRect[0];
    Call("matrix_set", {Real(MATRIX_WORLD), Array(Get("matrix_build", {Real(3), Real(0), Real(0), Real(0), Real(0),
                                                                       Real(0), Real(1), Real(1), Real(1)}))});
    EXPECT_TRUE(g_GraphicsLayer.cullRectStale);
    GR_UpdateCullRect();
    EXPECT_EQ(g_GraphicsLayer.cullRect[0], before - 3);
    EXPECT_NEAR(Get("matrix_get", {Real(MATRIX_WORLD)}).at(12), 3.0, 0.0);
}

// ---- GPU state -----------------------------------------------------------------------

TEST_F(Graphics3DTest, StateEdgeCases)
{
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"blend mode 7 is normal, like 0",
         [&] { Call("gpu_set_blendmode", {Real(7)}); },
         [&] {
             EXPECT_EQ(Render(RS_SRCBLEND), 5);
             EXPECT_EQ(Render(RS_DESTBLEND), 6);
             EXPECT_EQ(Call("gpu_get_blendmode").val, 0.0);
         }},
        {"fog with enable 0 changes only state 13",
         [&] {
             Call("gpu_set_fog", {Real(1), Real(0x102030), Real(5), Real(50)});
             Call("gpu_set_fog", {Real(0), Real(0x405060), Real(7), Real(70)});
         },
         [&] {
             EXPECT_EQ(Render(RS_FOGENABLE), 0);
             EXPECT_EQ(uint32_t(Render(RS_FOGCOLOR)), 0xFF102030u);
             EXPECT_EQ(Get("gpu_get_fog"), (std::vector<double>{0, double(0xFF102030u), 5, 50}));
         }},
        {"the ext form with an array of 3 uses two",
         [&] { Call("gpu_set_blendmode_ext", {Array({2, 4, 9})}); },
         [&] {
             EXPECT_EQ(Get("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{2, 4, 2, 4}));
             EXPECT_EQ(Render(RS_SEPALPHAENABLE), 0);
         }},
        {"anisotropy 0 or 17 only prints",
         [&] {
             testing::internal::CaptureStdout();
             Call("gpu_set_tex_max_aniso", {Real(0)});
             Call("gpu_set_tex_max_aniso_ext", {Real(2), Real(17)});
             const std::string out = testing::internal::GetCapturedStdout();
             EXPECT_NE(out.find("gpu_set_tex_max_aniso() - value must be between 1 and 16"), std::string::npos);
         },
         [&] {
             for (int s = 0; s < SAMPLER_COUNT; ++s) EXPECT_EQ(Sampler(s, SS_MAXANISO), g_SamplerStateDefaults[SS_MAXANISO]);
         }},
        {"texfilter_ext with stage 9 does nothing",
         [&] { EXPECT_EQ(Raised("gpu_set_texfilter_ext", {Real(9), Real(1)}), "<nothing raised>"); },
         [&] {
             EXPECT_EQ(g_RenderStateManager.RenderDirtyMask(), 0u);
             EXPECT_EQ(Call("gpu_get_texfilter_ext", {Real(9)}).val, 0.0);
         }},
        {"colourwriteenable (1,0,1,0) reads back",
         [&] { Call("gpu_set_colourwriteenable", {Real(1), Real(0), Real(1), Real(0)}); },
         [&] { EXPECT_EQ(Get("gpu_get_colorwriteenable"), (std::vector<double>{1, 0, 1, 0})); }},
        {"sepalpha with different alpha factors has no mode",
         [&] { Call("gpu_set_blendmode_ext_sepalpha", {Real(5), Real(6), Real(2), Real(1)}); },
         [&] {
             EXPECT_EQ(Call("gpu_get_blendmode").val, -1.0);
             EXPECT_EQ(Render(RS_SEPALPHAENABLE), 1);
         }},
        {"texrepeat_ext and mip bias per stage",
         [&] {
             Call("gpu_set_texrepeat_ext", {Real(3), Real(1)});
             Call("gpu_set_tex_mip_bias_ext", {Real(3), Real(-0.5)});
         },
         [&] {
             EXPECT_EQ(Call("gpu_get_tex_repeat_ext", {Real(3)}).val, 1.0);
             EXPECT_EQ(Call("gpu_get_texrepeat").val, 0.0);
             EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {Real(3)}).val, -0.5);
         }},
    };
    for (const auto& c : cases) {
        g_RenderStateManager.ResetDefaults();
        g_RenderStateManager.ApplyDirty();
        SCOPED_TRACE(c.what);
        c.act();
        c.check();
    }
}

TEST_F(Graphics3DTest, WrongCountsRaiseTheirTexts)
{
    const struct {
        const char* name;
        int args;
        const char* text;
    } cases[] = {
        {"gpu_set_fog", 2, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_fog", 1, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", 1, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_texfilter_ext", 1, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_get_blendmode", 1, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_max_mip_ext", 0, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_set_state", 0, "gpu_set_state() - wrong number of arguments - should take ds_map"},
        {"gpu_set_state", 1, "gpu_set_state() - ds_map index is invalid"},
        {"draw_light_get", 0, "draw_light_get() - wrong number of arguments - should take light index"},
        {"draw_light_get", 1, "draw_light_get() - light index out of range"},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args(size_t(c.args), Real(-7));
        EXPECT_EQ(Raised(c.name, args), c.text) << c.name;
    }
    EXPECT_EQ(Raised("gpu_set_blendenable", {Real(1), Real(1)}),
              "gpu_set_blendenable() - wrong number of parameters (takes a single true\x0c" "alse parameter)");
}

TEST_F(Graphics3DTest, SnapshotRestoresEveryStateFloatsAsFloats)
{
    Call("gpu_set_fog", {Real(1), Real(0x0000FF), Real(2.5), Real(80)});
    Call("gpu_set_tex_min_mip_ext", {Real(4), Real(1.5)});
    Call("gpu_set_blendmode", {Real(1)});
    Call("gpu_set_cullmode", {Real(2)});
    const int32_t id = int32_t(Call("gpu_get_state").val);
    {
        DS_LockGuard lock;
        const CDS_Map* map = DS_GetMap(id);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Size(), 18 + 10 * 8);
        const CDS_MapPair* start = map->Find(Str("fogstart"));
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->value.val, 2.5);
        EXPECT_EQ(map->Find(Str("mipmip4"))->value.val, 1.5);
        EXPECT_EQ(map->Find(Str("fogcolor"))->value.val, double(0xFF0000FFu));
    }
    g_RenderStateManager.ResetDefaults();
    Call("gpu_set_state", {Real(id)});
    EXPECT_EQ(Call("gpu_get_blendmode").val, 1.0);
    EXPECT_EQ(Call("gpu_get_cullmode").val, 2.0);
    EXPECT_EQ(Get("gpu_get_fog"), (std::vector<double>{1, double(0xFF0000FFu), 2.5, 80}));
    EXPECT_EQ(Call("gpu_get_tex_min_mip_ext", {Real(4)}).val, 1.5);
    DS_LockGuard lock;
    DS_DestroyMap(id);
}

TEST_F(Graphics3DTest, StateKeysMatchExactlyAndSamplerStemsAsPrefixes)
{
    const int32_t id = int32_t(Call("gpu_get_state").val);
    // A small map of hand-made keys.
    const int32_t keys = DS_CreateMapFromPairs(5, "mipmip3", 2.0, nullptr, "mipenable3", 1.0, nullptr, "magfilter99",
                                               1.0, nullptr, "zfunc", 7.0, nullptr, "zfuncx", 3.0, nullptr);
    g_RenderStateManager.ResetDefaults();
    Call("gpu_set_state", {Real(keys)});
    EXPECT_EQ(Call("gpu_get_tex_min_mip_ext", {Real(3)}).val, 2.0);
    EXPECT_EQ(Sampler(3, SS_MIPENABLE), 1);
    EXPECT_EQ(Render(RS_ZFUNC), 7);
    for (int s = 0; s < SAMPLER_COUNT; ++s) EXPECT_EQ(Sampler(s, SS_MAGFILTER), g_SamplerStateDefaults[SS_MAGFILTER]) << s;
    EXPECT_EQ(Sampler(3, SS_MIPMIN), std::bit_cast<int32_t>(2.0f));
    DS_LockGuard lock;
    DS_DestroyMap(id);
    DS_DestroyMap(keys);
}

TEST_F(Graphics3DTest, BlendModesReadBackAsPixels)
{
    const struct {
        int mode;
        uint32_t background;
        int draws;
        uint32_t expected; // one channel
    } cases[] = {{1, 0xFF000000, 2, 0x80}, {3, 0xFFFFFFFF, 1, 0xBF}};
    for (const auto& c : cases) {
        Call("gpu_set_blendmode", {Real(0)});
        Quad16(0, 0, kSize, kSize, c.background);
        Call("gpu_set_blendmode", {Real(c.mode)});
        for (int i = 0; i < c.draws; ++i) Quad16(0, 0, kSize, kSize, 0xFF404040);
        const uint32_t pixel = Pixels()[0];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(double((pixel >> (8 * channel)) & 0xFF), double(c.expected), 1.0) << c.mode;
    }
}

std::vector<std::pair<int32_t, std::string>> g_debugMessages;

TEST_F(Graphics3DTest, TextureFlushDropsDeviceTexturesAndTellsTheDebuggerForNewDataFiles)
{
    const auto saved = g_EngineHooks.graphics.debugMessage;
    g_EngineHooks.graphics.debugMessage = [](int32_t type, const char* text) { g_debugMessages.push_back({type, text}); };
    const uint32_t pixels[4] = {kRed, kRed, kRed, kRed};
    const int32_t slot = Texture_AddFromPixels(2, 2, pixels, sizeof pixels);
    CTexture* texture = Texture_GetRecord(slot);
    for (const int32_t major : {1, 2}) {
        g_debugMessages.clear();
        g_GameHeader.majorVersion = major;
        Texture_EnsureUploaded(texture, false, 0);
        ASSERT_NE(texture->device, nullptr);
        Quad16(0, 0, 1, 1, kRed);
        const uint64_t draws = DrawCalls();
        EXPECT_EQ(Call("draw_texture_flush").val, 0.0);
        EXPECT_EQ(DrawCalls(), draws + 1) << "the batch is flushed first";
        EXPECT_EQ(texture->device, nullptr);
        if (major == 2)
            EXPECT_EQ(g_debugMessages, (std::vector<std::pair<int32_t, std::string>>{{4, "Flushed all textures"}}));
        else
            EXPECT_TRUE(g_debugMessages.empty());
    }
    g_EngineHooks.graphics.debugMessage = saved;
    Texture_FreeSlot(slot);
}

// ---- Lights --------------------------------------------------------------------------

TEST_F(Graphics3DTest, LightsAreStoredAsShadersReadThem)
{
    EXPECT_EQ(Call("draw_light_get_ambient").val, 4294967295.0);
    Call("draw_light_define_direction", {Real(2), Real(0), Real(0), Real(1), Real(0x0000FF)});
    Call("draw_light_enable", {Real(2), Real(1)});
    EXPECT_EQ(Get("draw_light_get", {Real(2)}), (std::vector<double>{1, 0, 0, 0, -1, 1, 4278190335.0}));
    Call("draw_light_define_point", {Real(1), Real(4), Real(5), Real(6), Real(30), Real(0x00FF00)});
    EXPECT_EQ(Get("draw_light_get", {Real(1)}), (std::vector<double>{0, 1, 4, 5, 6, 30, 4278255360.0}));
    // A zero vector lights nothing instead of storing NaN.
    Call("draw_light_define_direction", {Real(3), Real(0), Real(0), Real(0), Real(0xFFFFFF)});
    EXPECT_EQ(Get("draw_light_get", {Real(3)}), (std::vector<double>{0, 0, 0, 0, 0, 1, 4294967295.0}));
    for (const char* name : {"draw_light_define_direction", "draw_light_define_point", "draw_light_enable"}) {
        std::vector<RValue> args(6, Real(1));
        args[0] = Real(8);
        EXPECT_EQ(Raised(name, args), "Light index out of range - must be between 0 and 7 (inclusive)") << name;
    }
    Call("draw_set_lighting", {Real(1)});
    EXPECT_EQ(Call("draw_get_lighting").val, 1.0);
    EXPECT_EQ(Render(RS_LIGHTING), 1);
}

TEST_F(Graphics3DTest, LitQuadTakesTheDirectionalLightAndTheAmbientColour)
{
    Call("draw_light_define_ambient", {Real(0x202020)});
    Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(1), Real(0x808080)});
    Call("draw_light_enable", {Real(0), Real(1)});
    Call("draw_set_lighting", {Real(1)});
    // Left half faces the light, right half faces away.
    auto quad = [](float x0, float x1, float nz) {
        const VertexModel v[6] = {{x0, 0, 0, 0, 0, nz, kWhite, 0, 0}, {x1, 0, 0, 0, 0, nz, kWhite, 1, 0},
                                  {x0, kSize, 0, 0, 0, nz, kWhite, 0, 1}, {x0, kSize, 0, 0, 0, nz, kWhite, 0, 1},
                                  {x1, 0, 0, 0, 0, nz, kWhite, 1, 0}, {x1, kSize, 0, 0, 0, nz, kWhite, 1, 1}};
        std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_MODEL, 6), v, sizeof v);
    };
    quad(0, kSize / 2, -1);
    quad(kSize / 2, kSize, 1);
    const std::vector<uint32_t> pixels = Pixels();
    const uint32_t lit = pixels[size_t(kSize) * 4 + 1], unlit = pixels[size_t(kSize) * 4 + kSize - 2];
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(double((lit >> (8 * channel)) & 0xFF), 0xA0, 1.0);
        EXPECT_NEAR(double((unlit >> (8 * channel)) & 0xFF), 0x20, 1.0);
    }
    Call("draw_set_lighting", {Real(0)});
}

// ---- Registration --------------------------------------------------------------------

TEST_F(Graphics3DTest, OldDataFilesGetOnlyTheFirstTwelveAndKeepABlackDrawColour)
{
    const DrawState saved = g_DrawState;
    DrawState_Reset();
    const struct {
        int32_t major;
        int32_t rows;
        uint32_t colour;
    } cases[] = {{1, 12, 0xFF000000u}, {2, 100, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        DrawState_Reset();
        g_GameHeader.majorVersion = c.major;
        const int32_t before = g_FunctionTable.count;
        Graphics3D_RegisterFunctions();
        EXPECT_EQ(g_FunctionTable.count - before, c.rows) << c.major;
        EXPECT_EQ(g_DrawState.colour, c.colour) << c.major;
        EXPECT_STREQ(g_FunctionTable.entries[before + 11].name, "draw_flush");
    }
    g_DrawState = saved;
}

TEST_F(Graphics3DTest, EveryRowIsRegisteredUnderItsNameWithItsCount)
{
    const std::pair<const char*, int32_t> rows[] = {
        {"matrix_get", 1}, {"matrix_set", 2}, {"matrix_build_identity", 0}, {"matrix_build", 9},
        {"matrix_build_lookat", 9}, {"matrix_build_projection_ortho", 4}, {"matrix_build_projection_perspective", 4},
        {"matrix_build_projection_perspective_fov", 4}, {"matrix_multiply", 2}, {"matrix_transform_vertex", 4},
        {"draw_texture_flush", 0}, {"draw_flush", 0}, {"matrix_stack_push", 0}, {"matrix_stack_pop", 0},
        {"matrix_stack_set", 1}, {"matrix_stack_clear", 0}, {"matrix_stack_top", 0}, {"matrix_stack_is_empty", 0},
        {"gpu_set_blendenable", 1}, {"gpu_set_ztestenable", 1}, {"gpu_set_zfunc", 1}, {"gpu_set_zwriteenable", 1},
        {"gpu_set_fog", -1}, {"gpu_set_cullmode", 1}, {"gpu_set_blendmode", 1}, {"gpu_set_blendmode_ext", -1},
        {"gpu_set_blendmode_ext_sepalpha", -1}, {"gpu_set_colorwriteenable", -1}, {"gpu_set_colourwriteenable", -1},
        {"gpu_set_alphatestenable", 1}, {"gpu_set_alphatestref", 1}, {"gpu_set_texfilter", 1},
        {"gpu_set_texfilter_ext", 2}, {"gpu_set_texrepeat", 1}, {"gpu_set_texrepeat_ext", 2},
        {"gpu_set_tex_filter", 1}, {"gpu_set_tex_filter_ext", 2}, {"gpu_set_tex_repeat", 1},
        {"gpu_set_tex_repeat_ext", 2}, {"gpu_set_tex_mip_filter", 1}, {"gpu_set_tex_mip_filter_ext", 2},
        {"gpu_set_tex_mip_bias", 1}, {"gpu_set_tex_mip_bias_ext", 2}, {"gpu_set_tex_min_mip", 1},
        {"gpu_set_tex_min_mip_ext", 2}, {"gpu_set_tex_max_mip", 1}, {"gpu_set_tex_max_mip_ext", 2},
        {"gpu_set_tex_max_aniso", 1}, {"gpu_set_tex_max_aniso_ext", 2}, {"gpu_set_tex_mip_enable", 1},
        {"gpu_set_tex_mip_enable_ext", 2}, {"gpu_get_blendenable", 0}, {"gpu_get_ztestenable", 0},
        {"gpu_get_zfunc", 0}, {"gpu_get_zwriteenable", 0}, {"gpu_get_fog", 0}, {"gpu_get_cullmode", 0},
        {"gpu_get_blendmode", 0}, {"gpu_get_blendmode_ext", 0}, {"gpu_get_blendmode_ext_sepalpha", 0},
        {"gpu_get_blendmode_src", 0}, {"gpu_get_blendmode_dest", 0}, {"gpu_get_blendmode_srcalpha", 0},
        {"gpu_get_blendmode_destalpha", 0}, {"gpu_get_colorwriteenable", 0}, {"gpu_get_colourwriteenable", 0},
        {"gpu_get_alphatestenable", 0}, {"gpu_get_alphatestref", 0}, {"gpu_get_texfilter", 0},
        {"gpu_get_texfilter_ext", 1}, {"gpu_get_texrepeat", 0}, {"gpu_get_texrepeat_ext", 1},
        {"gpu_get_tex_filter", 0}, {"gpu_get_tex_filter_ext", 1}, {"gpu_get_tex_repeat", 0},
        {"gpu_get_tex_repeat_ext", 1}, {"gpu_get_tex_mip_filter", 0}, {"gpu_get_tex_mip_filter_ext", 1},
        {"gpu_get_tex_mip_bias", 0}, {"gpu_get_tex_mip_bias_ext", 1}, {"gpu_get_tex_min_mip", 0},
        {"gpu_get_tex_min_mip_ext", 1}, {"gpu_get_tex_max_mip", 0}, {"gpu_get_tex_max_mip_ext", 1},
        {"gpu_get_tex_max_aniso", 0}, {"gpu_get_tex_max_aniso_ext", 1}, {"gpu_get_tex_mip_enable", 0},
        {"gpu_get_tex_mip_enable_ext", 1}, {"gpu_push_state", 0}, {"gpu_pop_state", 0}, {"gpu_get_state", 0},
        {"gpu_set_state", 1}, {"draw_light_define_ambient", 1}, {"draw_light_define_direction", 5},
        {"draw_light_define_point", 6}, {"draw_light_enable", 2}, {"draw_set_lighting", 1},
        {"draw_light_get_ambient", 0}, {"draw_light_get", 1}, {"draw_get_lighting", 0},
    };
    g_GameHeader.majorVersion = 2;
    const int32_t before = g_FunctionTable.count;
    Graphics3D_RegisterFunctions();
    ASSERT_EQ(g_FunctionTable.count - before, int32_t(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const BuiltinFunction& entry = g_FunctionTable.entries[before + int32_t(i)];
        EXPECT_STREQ(entry.name, rows[i].first) << i;
        EXPECT_EQ(entry.argumentCount, rows[i].second) << rows[i].first;
    }
}

} // namespace
