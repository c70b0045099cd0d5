// The shader manager: reflection blobs, names found with and without their
// prefixes, uniform packing, the engine's dk_ uniforms and texture stage, the
// draws that use them, shader errors and input layouts.
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/core/error.h"
#include "engine/core/engine_services.h"
#include "engine/core/event_context.h"
#include "engine/graphics/texture_table.h"
#include "engine/object/object_base.h"

#include <functional>
#include <string>

namespace {

constexpr const char* kVertexCode = R"(#version 330 core
layout(std140, row_major) uniform VSConstants { mat4 dk_Matrices[5]; } vsc;
in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD;
out vec2 uv;
out vec4 colour;
void main()
{
    gl_Position = vec4(POSITION, 1.0) * vsc.dk_Matrices[4];
    uv = TEXCOORD;
    colour = COLOR;
}
)";

// The same, also reading a normal.
constexpr const char* kNormalVertexCode = R"(#version 330 core
layout(std140, row_major) uniform VSConstants { mat4 dk_Matrices[5]; } vsc;
in vec3 POSITION;
in vec3 NORMAL;
in vec4 COLOR;
in vec2 TEXCOORD;
out vec2 uv;
out vec4 colour;
void main()
{
    gl_Position = vec4(POSITION + 0.0 * NORMAL, 1.0) * vsc.dk_Matrices[4];
    uv = TEXCOORD;
    colour = COLOR;
}
)";

constexpr const char* kPixelCode = R"(#version 330 core
layout(std140) uniform PSConstants { vec4 tint; vec2 offsets[4]; } psc;
uniform sampler2D dk_BaseTexture;
in vec2 uv;
in vec4 colour;
out vec4 result;
void main()
{
    result = psc.tint * texture(dk_BaseTexture, uv) * colour;
}
)";

DataFileShaderBlob VertexSpec(const char* code, bool normal)
{
    DataFileShaderBlob spec;
    spec.buffers = {{"VSConstants", 0, 320}};
    spec.uniforms = {{"dk_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    spec.inputs = {{"POSITION", 0}, {"color", 0}, {"TEXCOORD", 0}};
    if (normal) spec.inputs.push_back({"NORMAL", 0});
    spec.code = code;
    return spec;
}

// Uniforms: "_tint" (vec4 at 0), "offsets" (vec2[4] from 16, 56 bytes).
DataFileShaderBlob PixelSpec(const char* code)
{
    DataFileShaderBlob spec;
    spec.buffers = {{"PSConstants", 0, 80}};
    spec.uniforms = {{"_tint", 0, 0, 16, 1, 4, 1, 0}, {"offsets", 0, 16, 56, 1, 2, 1, 4}};
    spec.samplers = {{"dk_BaseTexture", 1}, {"sampler__image", 2}};
    spec.code = code;
    return spec;
}

std::string LongMessage(const QXDKLException& exception)
{
    const RValue& value = exception.value;
    if (value.Kind() != VALUE_OBJECT || !value.pObj) return "<not a struct>";
    const RValue* member = value.pObj->FindSlotByName("longMessage");
    if (!member || member->Kind() != VALUE_STRING || !member->pRefString) return "<no text>";
    return member->pRefString->Get();
}

class ShaderManagerTest : public GpuBackendTest {
protected:
    void TearDown() override
    {
        g_ShaderErrorName = nullptr;
        g_ShaderErrorFragment = false;
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        GpuBackendTest::TearDown();
    }

    // Prepares and adds a shader from two entries (empty: absent).
    ShaderResource* Add(const char* name, int kind, const std::vector<uint8_t>& vertex,
                        const std::vector<uint8_t>& pixel)
    {
        blobs.push_back(vertex);
        blobs.push_back(pixel);
        auto shader = std::make_unique<ShaderResource>();
        shader->name = name;
        shader->kind = kind;
        const std::vector<uint8_t>& v = blobs[blobs.size() - 2];
        const std::vector<uint8_t>& p = blobs.back();
        if (!v.empty()) shader->vertex = {v.data(), v.size()};
        if (!p.empty()) shader->pixel = {p.data(), p.size()};
        Shader_Prepare(*shader);
        return Shader_Get(Shader_Add(std::move(shader)));
    }

    ShaderResource* AddTint(int kind = 0, bool normal = false)
    {
        return Add("sh_tint", kind, DataFile_ShaderBlob(VertexSpec(normal ? kNormalVertexCode : kVertexCode, normal)),
                   DataFile_ShaderBlob(PixelSpec(kPixelCode)));
    }

    static void Use(ShaderResource* shader)
    {
        Shader_Request(shader);
        Shader_Apply();
    }

    static std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text) + 1); }

    std::vector<std::vector<uint8_t>> blobs;
};

TEST_F(ShaderManagerTest, ReflectionBlobParsesIntoItsTables)
{
    ShaderReflection parsed;
    const std::vector<uint8_t> blob = DataFile_ShaderBlob(PixelSpec(kPixelCode));
    ASSERT_TRUE(Shader_ParseReflection(blob.data(), blob.size(), &parsed));
    ASSERT_EQ(parsed.buffers.size(), 1u);
    EXPECT_EQ(parsed.buffers[0].name, "PSConstants");
    EXPECT_EQ(parsed.buffers[0].size, 80u);
    ASSERT_EQ(parsed.uniforms.size(), 2u);
    EXPECT_EQ(parsed.uniforms[1].name, "offsets");
    EXPECT_EQ(parsed.uniforms[1].offset, 16u);
    EXPECT_EQ(parsed.uniforms[1].columns, 2u);
    EXPECT_EQ(parsed.uniforms[1].elements, 4u);
    ASSERT_EQ(parsed.samplers.size(), 2u);
    EXPECT_EQ(parsed.samplers[1].name, "sampler__image");
    EXPECT_EQ(parsed.samplers[1].reg, 2u);
    EXPECT_EQ(parsed.code, kPixelCode);

    const std::vector<uint8_t> vertex = DataFile_ShaderBlob(VertexSpec(kVertexCode, true));
    ASSERT_TRUE(Shader_ParseReflection(vertex.data(), vertex.size(), &parsed));
    const std::vector<std::pair<int, uint32_t>> inputs = {
        {USAGE_POSITION, 0}, {USAGE_COLOR, 0}, {USAGE_TEXCOORD, 0}, {USAGE_NORMAL, 0}};
    ASSERT_EQ(parsed.inputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(parsed.inputs[i].usage, inputs[i].first);
        EXPECT_EQ(parsed.inputs[i].index, inputs[i].second);
    }
}

TEST_F(ShaderManagerTest, MalformedBlobsAreRefused)
{
    const std::vector<uint8_t> good = DataFile_ShaderBlob(PixelSpec(kPixelCode));
    auto setWord = [](std::vector<uint8_t>& blob, size_t at, uint32_t value) { std::memcpy(&blob[at], &value, 4); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut short", [](std::vector<uint8_t>& b) { b.resize(51); }},
        {"code runs past the end", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"uniform table past the end", [&](std::vector<uint8_t>& b) { setWord(b, 8, 100000); }},
        {"table without offset", [&](std::vector<uint8_t>& b) { setWord(b, 36, 0); }},
        {"name without terminator", [&](std::vector<uint8_t>& b) {
             uint32_t table;
             std::memcpy(&table, &b[28], 4);
             setWord(b, table, uint32_t(b.size() - 3));
         }},
    };
    ShaderReflection parsed;
    ASSERT_TRUE(Shader_ParseReflection(good.data(), good.size(), &parsed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob = good;
        c.damage(blob);
        EXPECT_FALSE(Shader_ParseReflection(blob.data(), blob.size(), &parsed));
    }
}

TEST_F(ShaderManagerTest, SemanticNamesGiveUsageCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"POSITION", USAGE_POSITION}, {"position", USAGE_POSITION}, {"Color", USAGE_COLOR},
        {"NORMAL", USAGE_NORMAL},     {"TEXCOORD", USAGE_TEXCOORD}, {"BlendWeight", USAGE_BLENDWEIGHT},
        {"FOG", USAGE_FOG},           {"DEPTH", USAGE_TEXCOORD},    {"SAMPLE", USAGE_TEXCOORD},
        {"whatever", USAGE_TEXCOORD}, {"", USAGE_TEXCOORD},
    };
    for (const auto& [name, usage] : cases) EXPECT_EQ(Shader_UsageFromSemantic(name), usage) << name;
}

TEST_F(ShaderManagerTest, UniformsAndSamplersAreFoundByNameOrPrefixedName)
{
    ShaderResource* shader = AddTint();
    ASSERT_GE(shader->device, 0);
    const std::pair<const char*, int> uniforms[] = {
        {"dk_Matrices", 0}, {"tint", 1}, {"_tint", 1}, {"offsets", 2}, {"_offsets", -1}, {"missing", -1}};
    for (const auto& [name, index] : uniforms) EXPECT_EQ(Shader_GetUniformIndex(shader, name), index) << name;
    const std::pair<const char*, int> samplers[] = {
        {"dk_BaseTexture", 1}, {"image", 2}, {"sampler__image", 2}, {"missing", -1}};
    for (const auto& [name, reg] : samplers) EXPECT_EQ(Shader_GetSamplerIndex(shader, name), reg) << name;
    EXPECT_EQ(shader->baseTexture, 1);
    EXPECT_EQ(shader->matrices, 0);
    EXPECT_EQ(shader->ambientColour, -1);
    EXPECT_EQ(Shader_GetUniformIndex(nullptr, "tint"), -1);
}

TEST_F(ShaderManagerTest, ArrayUniformElementsStartSixteenBytesApart)
{
    ShaderResource* shader = AddTint();
    Use(shader);
    const int offsets = Shader_GetUniformIndex(shader, "offsets");
    const ShaderDevice::ConstantBuffer& buffer = Shader_CurrentDevice()->buffers[1];
    auto at = [&buffer](size_t byte) {
        float v;
        std::memcpy(&v, buffer.cpu.data() + byte, 4);
        return v;
    };
    const float values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(Shader_SetUniformF(offsets, 8, values));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(16 + 16 * size_t(i)), values[2 * i]);
        EXPECT_EQ(at(20 + 16 * size_t(i)), values[2 * i + 1]);
        EXPECT_EQ(at(24 + 16 * size_t(i)), 0.0f);
    }
    struct Case {
        int count;
        const char* message;
    };
    const Case cases[] = {{10, "Trying to set too much data for shader uniform offsets...\n"},
                          {1, "Trying to set too little data for shader uniform offsets...\n"}};
    const float other[10] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        testing::internal::CaptureStdout();
        Shader_SetUniformF(offsets, c.count, other);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(at(16), 1.0f);
        EXPECT_EQ(at(68), 8.0f);
    }
    // Three elements and a half: the half element starts the fourth row.
    ASSERT_TRUE(Shader_SetUniformF(offsets, 7, other));
    EXPECT_EQ(at(64), 0.0f);
    EXPECT_EQ(at(68), 8.0f);
}

TEST_F(ShaderManagerTest, MatricesOfKindOneShadersAreStoredTransposed)
{
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = float(i + 1);
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ShaderResource* shader = AddTint(kind);
        Use(shader);
        ASSERT_TRUE(Shader_SetUniformMatrix(shader->matrices, 1, &m));
        float stored[16];
        std::memcpy(stored, Shader_CurrentDevice()->buffers[0].cpu.data(), sizeof stored);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(stored[4 * r + c], kind == 1 ? m.m[4 * c + r] : m.m[4 * r + c]);
    }
}

TEST_F(ShaderManagerTest, SettersNeedACurrentShaderAndAValidIndex)
{
    ShaderResource* shader = AddTint();
    const float one = 1.0f;
    EXPECT_FALSE(Shader_SetUniformF(1, 1, &one)); // no current shader
    Use(shader);
    EXPECT_FALSE(Shader_SetUniformF(-1, 1, &one));
    EXPECT_FALSE(Shader_SetUniformF(3, 1, &one));
    EXPECT_TRUE(Shader_SetUniformF4(1, 4, 0.25, 0.5, 0.75, 1.0));
    float tint[4];
    std::memcpy(tint, Shader_CurrentDevice()->buffers[1].cpu.data(), sizeof tint);
    EXPECT_EQ(tint[0], 0.25f);
    EXPECT_EQ(tint[3], 1.0f);
}

TEST_F(ShaderManagerTest, DrawUsesTheUniformsAndTextureStageSetBeforeIt)
{
    ShaderResource* shader = AddTint();
    const uint32_t red = kRed;
    CTexture* texture = Texture_GetRecord(Texture_AddFromPixels(1, 1, &red, 4));
    Use(shader);
    EXPECT_EQ(GR_Batch_GetTextureStage(), 1);
    Shader_SetUniformF4(Shader_GetUniformIndex(shader, "tint"), 4, 0.5, 1.0, 1.0, 1.0);
    Quad24(0, 2, 8, 5, kWhite, texture);
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Texture_GetStage(1), texture);
    for (int y = 0; y < 8; ++y) {
        SCOPED_TRACE(y);
        const uint32_t pixel = pixels[size_t(y * 8 + 4)];
        if (y >= 2 && y < 5) {
            EXPECT_NEAR(int(Channel(pixel, 0)), 0x80, 1);
            EXPECT_EQ(pixel & 0xFFFFFF00u, 0xFF000000u);
        } else {
            EXPECT_EQ(pixel, kBlack);
        }
    }

    // Back to the built-in set: stage 0, the vertex colour times the texture.
    Use(nullptr);
    EXPECT_EQ(GR_Batch_GetTextureStage(), 0);
    Quad24(0, 6, 8, 8, kWhite, texture);
    pixels = Pixels();
    EXPECT_EQ(pixels[63], kRed);
}

TEST_F(ShaderManagerTest, UniformValuesSurviveARebuildOfTheDeviceObjects)
{
    ShaderResource* shader = AddTint();
    Use(shader);
    Shader_SetUniformF4(Shader_GetUniformIndex(shader, "tint"), 4, 0.0, 1.0, 0.0, 1.0);
    Shader_ReleaseAll();
    Shader_RecreateAll();
    Quad24(0, 0, 8, 8, kWhite);
    EXPECT_EQ(Pixels()[0], kGreen);
}

TEST_F(ShaderManagerTest, BrokenShadersRaiseTheirErrorWhenApplied)
{
    const std::vector<uint8_t> vertex = DataFile_ShaderBlob(VertexSpec(kVertexCode, false));
    const std::vector<uint8_t> pixel = DataFile_ShaderBlob(PixelSpec(kPixelCode));
    const std::vector<uint8_t> brokenPixel = DataFile_ShaderBlob(PixelSpec("void main() { nonsense; }"));
    const std::vector<uint8_t> brokenVertex = DataFile_ShaderBlob(VertexSpec("void main() {", false));
    struct Case {
        const char* name;
        std::vector<uint8_t> vertex, pixel;
        int stage;
        const char* text;
    };
    const Case cases[] = {
        {"vertex compiler error", Text("line 3: syntax error"), {}, 0, "line 3: syntax error"},
        {"pixel compiler error", {}, Text("line 9: bad sampler"), 1, "line 9: bad sampler"},
        {"vertex stage refused", brokenVertex, pixel, 0, "Vertex shader not compatible with this device"},
        {"pixel stage refused", vertex, brokenPixel, 1, "Pixel shader not compatible with this device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderResource* shader = Add("sh_bad", 0, c.vertex, c.pixel);
        EXPECT_TRUE(shader->hasError);
        EXPECT_EQ(shader->errorStage, c.stage);
        EXPECT_EQ(shader->errorText, c.text);
        EXPECT_EQ(shader->device, -1);
        event_type = 3;
        Shader_Request(shader);
        try {
            Shader_Apply();
            ADD_FAILURE() << "nothing was raised";
        } catch (const QXDKLException& exception) {
            const std::string stage = c.stage == 1 ? "Fragment" : "Vertex";
            EXPECT_EQ(LongMessage(exception),
                      "FATAL ERROR in " + stage + " Shader compilation\n\nShaderName: sh_bad\n\n\n" + c.text + "\n");
        }
        EXPECT_EQ(event_type, 3);
    }
    event_type = 0;
}

TEST_F(ShaderManagerTest, MissingInputLayoutIsReportedOnceAndDrawsNothing)
{
    ShaderResource* shader = AddTint(0, true); // reads NORMAL
    ASSERT_GE(shader->device, 0);
    Use(shader);
    const uint64_t before = DrawCalls();
    const std::string drawFailed = "Draw failed due to invalid input layout\n";
    const std::string expected[] = {
        "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n" + drawFailed,
        drawFailed};
    for (const std::string& message : expected) {
        testing::internal::CaptureStdout();
        Quad24(0, 0, 8, 8, kWhite);
        GR_Batch_Flush();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
    }
    EXPECT_EQ(DrawCalls(), before);
    EXPECT_EQ(GR_Batch_Queued(), 0);
}

TEST_F(ShaderManagerTest, BuiltInBuffersAreSentAgainAfterAUserShaderDrew)
{
    ShaderResource* shader = AddTint();
    Quad16(0, 0, 1, 1, kWhite);
    GR_Batch_Flush();
    Use(shader);
    Quad24(0, 0, 1, 1, kWhite);
    GR_Batch_Flush();
    Use(nullptr);
    const uint32_t uploads = g_StateManager.testCounters.bufferUploads;
    Quad16(0, 0, 1, 1, kWhite);
    GR_Batch_Flush();
    EXPECT_EQ(g_StateManager.testCounters.bufferUploads - uploads, 4u);
}

TEST_F(ShaderManagerTest, MatrixChangesReachTheCurrentShader)
{
    ShaderResource* shader = AddTint();
    Use(shader);
    Shader_SetUniformF4(Shader_GetUniformIndex(shader, "tint"), 4, 1.0, 1.0, 1.0, 1.0);
    // The view moves 4 pixels right: a quad at x 0..4 lands at 4..8.
    GR_SetViewArea(-4.0f, 0.0f, 8.0f, 8.0f, 0.0f);
    Quad24(0, 0, 4, 8, kWhite);
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(pixels[3], kBlack);
    EXPECT_EQ(pixels[4], kWhite);
}

} // namespace
