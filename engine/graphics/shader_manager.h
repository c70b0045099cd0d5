// The shader manager: the built-in shader set, and game shaders as device
// records made from two reflection blobs whose code is GLSL 330 (blocks and
// samplers carry the blob's names, vertex inputs are named by semantic). A
// record keeps a CPU copy of each constant buffer: uniform writes touch only
// it and a dirty byte, and a buffer is uploaded at most once per draw. Input
// layouts are cached per format, failures too (reported once). The shader and
// device tables own their records until Shader_FreeAll. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/matrix.h"
#include "platform/gpu/gpu_objects.h"

class GpuDevice;

// Usage codes of vertex inputs and vertex-format elements.
enum VertexUsage : int {
    USAGE_INVALID = 0,
    USAGE_POSITION = 1,
    USAGE_COLOR = 2,
    USAGE_NORMAL = 3,
    USAGE_TEXCOORD = 4,
    USAGE_BLENDWEIGHT = 5,
    USAGE_BLENDINDICES = 6,
    USAGE_PSIZE = 7,
    USAGE_TANGENT = 8,
    USAGE_BINORMAL = 9,
    USAGE_TESSFACTOR = 10,
    USAGE_POSITIONT = 11,
    USAGE_FOG = 12,
    USAGE_DEPTH = 13,
    USAGE_SAMPLE = 14,
    USAGE_COUNT = 15,
};

// "POSITION" .. "SAMPLE"; "INVALID" for 0 and codes out of range.
const char* Shader_UsageName(int usage);
// Case-insensitive; a name that is none of POSITION .. FOG counts as TEXCOORD.
int Shader_UsageFromSemantic(const char* name);

// A reflection blob as parsed: its tables and names copied out.
struct ShaderReflection {
    struct ConstantBuffer {
        std::string name;
        uint32_t slot = 0;
        uint32_t size = 0;
    };
    struct Uniform {
        std::string name;
        uint32_t buffer = 0; // index among this blob's constant buffers
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t cls = 0, columns = 0, rows = 0, elements = 0;
    };
    struct Sampler {
        std::string name;
        uint32_t reg = 0;
    };
    struct Input {
        int usage = USAGE_INVALID;
        uint32_t index = 0;
    };
    std::vector<ConstantBuffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::string code;
};

// False when a table, name or the code lies outside the size bytes given.
bool Shader_ParseReflection(const uint8_t* blob, size_t size, ShaderReflection* out);

// One element of a vertex input layout, in the vertex format's terms.
struct VertexInputElement {
    int usage = USAGE_INVALID;
    uint32_t semanticIndex = 0;
    GpuFormat format = GPU_FORMAT_UNKNOWN;
    uint32_t offset = 0;
};

// Input layouts by vertex format; the last one used is checked first. A
// format whose layout failed keeps a null entry.
struct InputLayoutCache {
    std::vector<std::pair<int, std::unique_ptr<GpuInputLayout>>> entries;
    int last = -1;
};

// A game shader on the device (ShaderM record).
struct ShaderDevice {
    struct ConstantBuffer {
        uint32_t slot = 0;
        uint32_t size = 0;
        int stage = 0; // 0 vertex, 1 pixel
        std::vector<uint8_t> cpu;
        std::unique_ptr<GpuBuffer> buffer;
        bool dirty = true;
    };
    struct Sampler {
        std::string name;
        uint32_t reg = 0;
        int stage = 0;
    };
    struct Uniform {
        std::string name;
        int buffer = 0; // index into buffers (pixel ones follow the vertex ones)
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t cls = 0, columns = 0, rows = 0, elements = 0;
    };
    std::unique_ptr<GpuVertexShader> vertex;
    std::unique_ptr<GpuPixelShader> pixel;
    ShaderReflection vertexReflection, pixelReflection;
    std::vector<ConstantBuffer> buffers; // survive ReleaseAll with their CPU copies
    std::vector<Sampler> samplers;
    std::vector<Uniform> uniforms;
    std::vector<ShaderReflection::Input> inputs;
    InputLayoutCache layouts;
};

// One entry of the shader data: a blob or an error text, as the data file
// holds it (null when absent). size bounds the blob's parse.
struct ShaderEntry {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// A game shader (shader resource record).
struct ShaderResource {
    int index = -1;
    std::string name;
    int kind = 0;
    ShaderEntry vertex, pixel;
    // Kept as the data holds them and not used: the six further source
    // texts (null for offset 0), the attribute names (null for offset 0)
    // and, in extended records, the version (-1 otherwise) and the four
    // {offset, size} pairs and two offsets that follow it.
    const char* sources[6] = {};
    std::vector<const char*> attributes;
    int32_t version = -1;
    uint32_t extra[10] = {};
    bool hasError = false;
    std::string errorText;
    int errorStage = 0; // 0 vertex, 1 pixel
    int device = -1;    // device record index
    int baseTexture = -1; // register of the sampler dk_BaseTexture
    int matrices = -1, lightDirection = -1, lightPosRange = -1, lightColour = -1;
    int ambientColour = -1, lightingEnabled = -1;
};

// The device everything is made on; null releases the built-in set and
// every record's device objects first.
void Shader_SetDevice(GpuDevice* device);

// Built-in set: (re)creates the four pairs and three input layouts.
void GR_Batch_CreateDeviceObjects();
void Shader_ReleaseBuiltins();
// Shaders and layout for drawing a format with the built-in set (the lit
// pair for models when lighting is on); false when none fits or the layout
// cannot be made.
bool Shader_ChooseBuiltin(int format, bool lighting, GpuVertexShader** vertex, GpuPixelShader** pixel,
                          GpuInputLayout** layout);

// The shader table. Add takes the record and returns its index.
int Shader_Add(std::unique_ptr<ShaderResource> record);
ShaderResource* Shader_Get(int index);
int Shader_Count();
// The first shader of exactly that name; -1 when none.
int Shader_Find(const char* name);
// The shader's name; null when the index holds none.
const char* Shader_GetName(int index);
// Whether index names a record of the shader table.
bool Shader_Exists(int index);
// Empties the shader table and the device table; no shader is requested.
void Shader_FreeAll();
ShaderDevice* Shader_GetDevice(int deviceIndex);

bool Shader_Prepare(ShaderResource& shader);
// The new device record's index; -1 when the vertex shader cannot be made,
// -2 the pixel shader, -3 when a blob is malformed.
int Shader_CreateDevice(const ShaderEntry& vertex, const ShaderEntry& pixel);
void Shader_RecreateAll();
void Shader_ReleaseAll();

int Shader_GetUniformIndex(const ShaderResource* shader, const char* name);
int Shader_GetSamplerIndex(const ShaderResource* shader, const char* name);
// Packs bytes into the uniform's CPU copy (arrays of short vectors at 16-byte
// element stride; kind-1 shaders' 4 x 4 matrices transposed); size errors
// print and write nothing. Marks the buffer dirty.
void Shader_SetUniform(ShaderDevice& record, int uniform, const void* data, int length);
// Typed setters on the current shader; false, doing nothing, without one,
// without a device record or with an index out of range.
bool Shader_SetUniformF(int uniform, int count, const float* data);
bool Shader_SetUniformI(int uniform, int count, const int32_t* data);
bool Shader_SetUniformF4(int uniform, int count, double a, double b, double c, double d);
bool Shader_SetUniformI4(int uniform, int count, double a, double b, double c, double d);
bool Shader_SetUniformMatrix(int uniform, int count, const Matrix* data);

GpuInputLayout* Shader_GetInputLayout(ShaderDevice& record, int format);
void Shader_BindConstants(ShaderDevice& record);

// The shader the next draws use: Request records it, Apply makes it current
// (flushing first) and feeds it the dk_ uniforms.
void Shader_Request(ShaderResource* shader);
void Shader_Apply();
ShaderResource* Shader_Requested();
ShaderResource* Shader_Current();
bool Shader_Pending();
// The current shader's device record; null for the built-in set.
ShaderDevice* Shader_CurrentDevice();
// dk_Matrices of the current shader := the five transform slots.
void Shader_SetMatrices(const Matrix* slots);
