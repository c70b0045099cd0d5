#include "engine/graphics/builtin_shaders.h"

namespace {

// Blocks of the vertex stage. Instance names keep the members of the two
// material blocks (vertex and pixel) apart.
#define VERTEX_COMMON                                                                      \
    "layout(std140, row_major) uniform ModelViewProjectionConstantBuffer {\n"              \
    "    mat4 worldmat;\n"                                                                 \
    "    mat4 worldviewmat;\n"                                                             \
    "    mat4 worldviewprojmat;\n"                                                         \
    "} transform;\n"                                                                       \
    "layout(std140) uniform MaterialConstantBuffer {\n"                                    \
    "    int lightingenable;\n"                                                            \
    "    int fogenable;\n"                                                                 \
    "    float fogstart;\n"                                                                \
    "    float rcpfogrange;\n"                                                             \
    "} material;\n"                                                                        \
    "float FogValue(vec4 position)\n"                                                      \
    "{\n"                                                                                  \
    "    if (material.fogenable == 0) return 0.0;\n"                                       \
    "    return ((position * transform.worldviewmat).z - material.fogstart) *\n"           \
    "           material.rcpfogrange;\n"                                                   \
    "}\n"

// The pixel material block: fogcol is three scalars so that it packs at
// byte 4 as in the buffer (std140 would start a vec3 at 16).
#define PIXEL_COMMON                                                                       \
    "layout(std140) uniform MaterialConstantBuffer {\n"                                    \
    "    int fogenable;\n"                                                                 \
    "    float fogcolr;\n"                                                                 \
    "    float fogcolg;\n"                                                                 \
    "    float fogcolb;\n"                                                                 \
    "    int alphatestenable;\n"                                                           \
    "    float alpharef;\n"                                                                \
    "} material;\n"                                                                        \
    "vec4 Finish(vec4 c, float fog)\n"                                                     \
    "{\n"                                                                                  \
    "    if (material.alphatestenable != 0 && material.alpharef >= c.a) discard;\n"       \
    "    if (material.fogenable != 0) {\n"                                                 \
    "        vec3 fogcol = vec3(material.fogcolr, material.fogcolg, material.fogcolb);\n"  \
    "        c.rgb += clamp(fog, 0.0, 1.0) * (fogcol - c.rgb);\n"                          \
    "    }\n"                                                                              \
    "    return c;\n"                                                                      \
    "}\n"

constexpr const char* kColourVertex = "#version 330 core\n" VERTEX_COMMON R"(
in vec3 POSITION;
in vec4 COLOR;
out vec4 vColour;
out float vFog;
void main()
{
    vec4 position = vec4(POSITION, 1.0);
    gl_Position = position * transform.worldviewprojmat;
    vColour = COLOR;
    vFog = FogValue(position);
}
)";

constexpr const char* kColourPixel = "#version 330 core\n" PIXEL_COMMON R"(
in vec4 vColour;
in float vFog;
out vec4 result;
void main()
{
    result = Finish(vColour, vFog);
}
)";

constexpr const char* kTexturedVertex = "#version 330 core\n" VERTEX_COMMON R"(
in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD;
out vec4 vColour;
out vec2 vTexcoord;
out float vFog;
void main()
{
    vec4 position = vec4(POSITION, 1.0);
    gl_Position = position * transform.worldviewprojmat;
    vColour = COLOR;
    vTexcoord = TEXCOORD;
    vFog = FogValue(position);
}
)";

// Shared by the textured, model and lit model pairs.
constexpr const char* kTexturedPixel = "#version 330 core\n" PIXEL_COMMON R"(
uniform sampler2D simpleTexture;
in vec4 vColour;
in vec2 vTexcoord;
in float vFog;
out vec4 result;
void main()
{
    result = Finish(vColour * texture(simpleTexture, vTexcoord), vFog);
}
)";

// NORMAL is declared though unused so that the model layout feeds all four inputs.
constexpr const char* kModelVertex = "#version 330 core\n" VERTEX_COMMON R"(
in vec3 POSITION;
in vec3 NORMAL;
in vec4 COLOR;
in vec2 TEXCOORD;
out vec4 vColour;
out vec2 vTexcoord;
out float vFog;
void main()
{
    vec4 position = vec4(POSITION, 1.0);
    gl_Position = position * transform.worldviewprojmat;
    vColour = COLOR;
    vTexcoord = TEXCOORD;
    vFog = FogValue(position);
}
)";

// Entry i of each light array is two vec4s: {x, y, z, range} and the colour.
// Directional lights shine along their direction; point lights light what is
// within their range without attenuation.
constexpr const char* kLitModelVertex = "#version 330 core\n" VERTEX_COMMON R"(
layout(std140) uniform LightingConstantBuffer {
    vec4 ambientcol;
    vec4 m_dirlights[16];
    vec4 m_pointlights[16];
} lighting;
in vec3 POSITION;
in vec3 NORMAL;
in vec4 COLOR;
in vec2 TEXCOORD;
out vec4 vColour;
out vec2 vTexcoord;
out float vFog;
void main()
{
    vec4 position = vec4(POSITION, 1.0);
    gl_Position = position * transform.worldviewprojmat;
    vColour = COLOR;
    if (material.lightingenable != 0) {
        vec3 n = normalize(NORMAL * mat3(transform.worldmat));
        vec3 p = (position * transform.worldmat).xyz;
        vec3 d = vec3(0.0);
        for (int i = 0; i < 8; ++i) {
            vec4 dirLight = lighting.m_dirlights[2 * i];
            d += max(0.0, -dot(n, dirLight.xyz)) * lighting.m_dirlights[2 * i + 1].rgb;
            vec4 pointLight = lighting.m_pointlights[2 * i];
            vec3 away = p - pointLight.xyz;
            float distance = length(away);
            if (distance < pointLight.w && distance > 0.0)
                d += max(0.0, -dot(n, away / distance)) * lighting.m_pointlights[2 * i + 1].rgb;
        }
        vColour = vec4(min(d * COLOR.rgb + lighting.ambientcol.rgb, vec3(1.0)), COLOR.a);
    }
    vTexcoord = TEXCOORD;
    vFog = FogValue(position);
}
)";

} // namespace

const BuiltinShaderSource g_BuiltinShaderSources[BUILTIN_PAIR_COUNT] = {
    {kColourVertex, kColourPixel},
    {kTexturedVertex, kTexturedPixel},
    {kModelVertex, kTexturedPixel},
    {kLitModelVertex, kTexturedPixel},
};

const GpuShaderBinding g_BuiltinVertexBindings[3] = {
    {"ModelViewProjectionConstantBuffer", nullptr, CB_SLOT_TRANSFORM},
    {"MaterialConstantBuffer", nullptr, CB_SLOT_VERTEX_MATERIAL},
    {"LightingConstantBuffer", nullptr, CB_SLOT_LIGHTING},
};

const GpuShaderBinding g_BuiltinPixelBindings[2] = {
    {"MaterialConstantBuffer", nullptr, CB_SLOT_PIXEL_MATERIAL},
    {"simpleTexture", nullptr, 0},
};
