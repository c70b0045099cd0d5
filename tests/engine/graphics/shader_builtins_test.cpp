// Game shaders from a writer-built SHDR chunk and the shader built-ins: table
// positions, names and handles, uniforms reaching the pixels, matrices set
// whole, a shader that does not compile, flushes on shader changes, texture
// stages and texel sizes, and the chunk's refusals.
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/shader_builtins.h"
#include "engine/graphics/texture_table.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tools/datafile/datafile_writer.h"

#include <string>

namespace {

using builtin_call::Call;
using builtin_call::Raised;
using object_cleanup::Real;
using object_cleanup::Str;

constexpr const char* kVertexCode = R"(#version 330 core
layout(std140, row_major) uniform VSConstants { mat4 dk_Matrices[5]; } vsc;
in vec3 POSITION;
in vec4 COLOR;
void main()
{
    gl_Position = vec4(POSITION, 1.0) * vsc.dk_Matrices[4] + 0.0 * COLOR;
}
)";

constexpr const char* kFillCode = R"(#version 330 core
layout(std140) uniform PSConstants { vec4 u_colour; } psc;
out vec4 result;
void main()
{
    result = psc.u_colour;
}
)";

DataFileShaderBlob VertexBlob()
{
    DataFileShaderBlob spec;
    spec.buffers = {{"VSConstants", 0, 320}};
    spec.uniforms = {{"dk_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    spec.inputs = {{"POSITION", 0}, {"COLOR", 0}};
    spec.code = kVertexCode;
    return spec;
}

DataFileShaderBlob PixelBlob(const char* code)
{
    DataFileShaderBlob spec;
    spec.buffers = {{"PSConstants", 1, 16}};
    spec.uniforms = {{"u_colour", 0, 0, 16, 1, 4, 1, 0}};
    spec.code = code;
    return spec;
}

// Records: a shader filling its uniform colour, an empty slot, and one whose
// pixel source does not compile.
std::vector<DataFileShader> Shaders()
{
    const std::vector<uint8_t> vertex = DataFile_ShaderBlob(VertexBlob());
    return {
        {.name = "sh_fill", .vertex = vertex, .pixel = DataFile_ShaderBlob(PixelBlob(kFillCode)),
         .attributes = {"in_Position", "in_Colour"}},
        {.emptySlot = true},
        {.name = "sh_broken", .vertex = vertex, .pixel = DataFile_ShaderBlob(PixelBlob("void main() { nonsense; }")),
         .version = 2},
    };
}

std::vector<uint8_t> FileWith(const std::vector<DataFileShader>& shaders)
{
    return DataFileWriter().Gen8({}).Shdr(shaders).Finish();
}

class ShaderBuiltinsTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        int32_t id = -1;
        if (!Function_FindByName("shader_set", &id)) Shader_RegisterFunctions();
    }

    void TearDown() override
    {
        g_ShaderErrorName = nullptr;
        g_ShaderErrorFragment = false;
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        event_type = 0;
        GpuBackendTest::TearDown();
    }

    // Loads the records; the console's output is kept in console.
    const char* Load(const std::vector<DataFileShader>& shaders)
    {
        file = FileWith(shaders);
        testing::internal::CaptureStdout();
        const char* fault = ReadChunks(file, {{"SHDR", Shader_LoadChunk}});
        console = testing::internal::GetCapturedStdout();
        return fault;
    }

    RValue Array(const std::vector<double>& values)
    {
        RValue v;
        CreateRealArray(&v, int32_t(values.size()), values.data());
        owned.push_back(v);
        return v;
    }

    ~ShaderBuiltinsTest() override
    {
        for (RValue& v : owned) RValue_Release(&v);
    }

    std::vector<uint8_t> file;
    std::string console;
    std::vector<RValue> owned;
};

TEST_F(ShaderBuiltinsTest, RecordsTakeTheNextPositionsPastAnEmptySlot)
{
    ASSERT_EQ(Load(Shaders()), nullptr);
    ASSERT_EQ(Shader_Count(), 2);
    EXPECT_EQ(Shader_Find("sh_fill"), 0);
    EXPECT_EQ(Shader_Find("sh_broken"), 1);
    EXPECT_EQ(Shader_Find("sh_fil"), -1);
    RValue name = Call("shader_get_name", {Real(1)});
    EXPECT_STREQ(name.pRefString->Get(), "sh_broken");
    RValue_Release(&name);
    const ShaderResource* fill = Shader_Get(0);
    ASSERT_EQ(fill->attributes.size(), 2u);
    EXPECT_STREQ(fill->attributes[1], "in_Colour");
    EXPECT_EQ(fill->version, -1);
    EXPECT_EQ(Shader_Get(1)->version, 2);

    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* text;
    } errors[] = {
        {"shader_set", {Real(5)}, "Illegal shader handle"},
        {"shader_set", {Real(-2)}, "Illegal shader handle"},
        {"shader_get_name", {Real(9)}, "Illegal shader index 9"},
        {"shader_get_uniform", {Real(2), Str("u_colour")}, "Illegal shader handle"},
        {"shader_get_sampler_index", {Real(-1), Str("s")}, "Illegal shader handle"},
        {"shader_is_compiled", {Real(2)}, "Illegal shader handle"},
    };
    for (const auto& e : errors) EXPECT_EQ(Raised(e.name, e.args), e.text) << e.name;
}

TEST_F(ShaderBuiltinsTest, UniformColourReachesThePixelsAndResetGoesBackToBuiltIns)
{
    ASSERT_EQ(Load(Shaders()), nullptr);
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}).val, 1.0);
    Call("shader_set", {Real(0)});
    EXPECT_EQ(Call("shader_current").val, 0.0);
    const double uniform = Call("shader_get_uniform", {Real(0), Str("u_colour")}).val;
    EXPECT_GE(uniform, 0.0);
    Call("shader_set_uniform_f", {Real(uniform), Real(0), Real(1), Real(0), Real(1), Real(99)});
    Quad16(0, 0, kSize, kSize, kRed);
    EXPECT_EQ(Pixels()[0], kGreen);

    Call("shader_reset", {Real(0)});
    EXPECT_EQ(Call("shader_current").val, -1.0);
    Quad16(0, 0, kSize, kSize, kRed);
    EXPECT_EQ(Pixels()[0], kRed);
}

TEST_F(ShaderBuiltinsTest, UndeclaredUniformsAreIgnoredAndMatrixArraysSetWholeMatrices)
{
    ASSERT_EQ(Load(Shaders()), nullptr);
    Call("shader_set", {Real(0)});
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_missing")}).val, -1.0);
    EXPECT_EQ(Raised("shader_set_uniform_f", {Real(-1), Real(1)}), "<nothing raised>");

    const int32_t matrices = int32_t(Call("shader_get_uniform", {Real(0), Str("dk_Matrices")}).val);
    ASSERT_GE(matrices, 0);
    const ShaderDevice* device = Shader_CurrentDevice();
    ASSERT_NE(device, nullptr);
    const std::vector<uint8_t> before = device->buffers[0].cpu;
    std::vector<double> twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = double(i) + 0.5;
    Call("shader_set_uniform_matrix_array", {Real(matrices), Array(twenty)});
    const std::vector<uint8_t>& after = device->buffers[0].cpu;
    float first[16];
    std::memcpy(first, after.data(), sizeof first);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(first[i], float(i) + 0.5f) << i;
    EXPECT_TRUE(std::equal(after.begin() + 64, after.end(), before.begin() + 64)) << "only one matrix is written";

    EXPECT_EQ(Raised("shader_set_uniform_matrix_array", {Real(matrices), Array({1, 2, 3})}), "Illegal array count");
    EXPECT_EQ(Raised("shader_set_uniform_matrix_array", {Real(matrices), Real(1)}), "Illegal argument type");
    EXPECT_EQ(Raised("shader_set_uniform_f_array", {Real(matrices), Array({})}), "Illegal array count");
    EXPECT_EQ(Raised("shader_set_uniform_i_array", {Real(matrices), Str("1")}), "Illegal argument type");
}

TEST_F(ShaderBuiltinsTest, AShaderThatDoesNotCompileReportsAndRaisesWhenSet)
{
    ASSERT_EQ(Load(Shaders()), nullptr);
    EXPECT_FALSE(console.empty()) << "the compiler's log goes to the output console";
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}).val, 0.0);
    EXPECT_EQ(Raised("shader_set", {Real(1)}), "Pixel shader not compatible with this device");
}

TEST_F(ShaderBuiltinsTest, ABlobThatDoesNotParseIsAnInvalidShader)
{
    ASSERT_EQ(Load({{.name = "sh_garbage", .vertex = {1, 2, 3, 4}, .pixel = {5, 6, 7, 8}}}), nullptr);
    EXPECT_NE(console.find("Invalid shader (is it marked as incompatible type for this target?) \"sh_garbage\":"),
              std::string::npos);
    EXPECT_EQ(Shader_Get(0)->errorText, "Invalid shader");
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}).val, 0.0);
}

TEST_F(ShaderBuiltinsTest, SettingTheCurrentShaderDoesNotFlush)
{
    ASSERT_EQ(Load(Shaders()), nullptr);
    Call("shader_set", {Real(0)});
    Quad16(0, 0, 1, 1, kRed);
    const uint64_t draws = DrawCalls();
    Call("shader_set", {Real(0)});
    EXPECT_EQ(DrawCalls(), draws);
    Call("shader_set", {Real(-1)});
    EXPECT_EQ(DrawCalls(), draws + 1);
    Call("shader_set", {Real(-1)});
    EXPECT_EQ(DrawCalls(), draws + 1);
}

TEST_F(ShaderBuiltinsTest, TextureStagesAndTexelSizes)
{
    const uint32_t pixels[8] = {};
    const int32_t slot = Texture_AddFromPixels(4, 2, pixels, sizeof pixels);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Call("texture_get_texel_width", {Real(-1)}).val, 1.0);
    EXPECT_EQ(Call("texture_get_texel_width", {Real(slot)}).val, 0.25);
    EXPECT_EQ(Call("texture_get_texel_height", {Real(slot)}).val, 0.5);
    EXPECT_EQ(Call("texture_get_texel_height", {Real(123456789)}).val, 1.0) << "no live entry";

    Call("texture_set_stage", {Real(1), Real(slot)});
    EXPECT_EQ(Texture_GetStage(1), Texture_GetRecord(slot));
    Call("texture_set_stage", {Real(1), Real(123456789)});
    EXPECT_EQ(Texture_GetStage(1), Texture_GetRecord(slot)) << "an unknown value binds nothing";
    Call("texture_set_stage", {Real(9), Real(slot)});
    Call("texture_set_stage", {Real(1), Real(-1)});
    EXPECT_EQ(Texture_GetStage(1), nullptr);
    Texture_FreeSlot(slot);
}

TEST_F(ShaderBuiltinsTest, BadOffsetsAndCountsRefuseTheChunk)
{
    std::vector<uint8_t> good = FileWith(Shaders());
    const size_t chunk = ChunkStart(good, "SHDR");
    ASSERT_NE(chunk, 0u);
    uint32_t firstRecord = 0;
    std::memcpy(&firstRecord, good.data() + chunk + 4, 4);
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"record offset past the end", chunk + 4, 0x7FFFFFF0u},
        {"entry offset past the end", firstRecord + 32, 0x7FFFFFF0u},
        {"attribute count too large", firstRecord + 40, 0x40000000u},
        {"name offset past the end", firstRecord, 0x7FFFFFF0u},
    };
    for (const auto& c : cases) {
        file = good;
        std::memcpy(file.data() + c.at, &c.value, 4);
        ChunkFault fault;
        ChunkReader reader(file.data(), file.size(), chunk, file.size() - chunk, "SHDR", &fault);
        Shader_LoadChunk(reader);
        EXPECT_NE(fault.what, nullptr) << c.what;
    }
}

TEST_F(ShaderBuiltinsTest, EveryRowIsRegisteredUnderItsNameWithItsCount)
{
    const std::pair<const char*, int32_t> rows[] = {
        {"shader_set", 1}, {"shader_reset", 1}, {"shader_current", 0}, {"shader_get_name", 1},
        {"shader_get_uniform", 2}, {"shader_get_sampler_index", 2}, {"shader_set_uniform_f", -1},
        {"shader_set_uniform_i", -1}, {"shader_set_uniform_f_array", 2}, {"shader_set_uniform_i_array", 2},
        {"shader_set_uniform_matrix", 1}, {"shader_set_uniform_matrix_array", 2}, {"shader_is_compiled", 1},
        {"shaders_are_supported", 0}, {"texture_set_stage", 2}, {"texture_get_texel_width", 1},
        {"texture_get_texel_height", 1},
    };
    const int32_t before = g_FunctionTable.count;
    Shader_RegisterFunctions();
    ASSERT_EQ(g_FunctionTable.count - before, int32_t(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_STREQ(g_FunctionTable.entries[before + int32_t(i)].name, rows[i].first);
        EXPECT_EQ(g_FunctionTable.entries[before + int32_t(i)].argumentCount, rows[i].second) << rows[i].first;
    }
}

} // namespace
