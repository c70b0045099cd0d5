#include "engine/graphics/shader_manager.h"

#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/graphics/builtin_shaders.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/lights.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

constexpr const char* USAGE_NAMES[USAGE_COUNT] = {
    "INVALID", "POSITION", "COLOR",     "NORMAL",     "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES", "PSIZE",
    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG",      "DEPTH",       "SAMPLE"};

// Byte sizes of the reflection blob's parts.
constexpr size_t HEADER_BYTES = 52;
constexpr size_t BUFFER_ENTRY = 20;
constexpr size_t UNIFORM_ENTRY = 32;
constexpr size_t SAMPLER_ENTRY = 12;
constexpr size_t INPUT_ENTRY = 20;
constexpr uint32_t CLASS_MATRIX = 5;
constexpr int KIND_TRANSPOSED_MATRICES = 1;

using Inputs = std::vector<ShaderReflection::Input>;

struct BuiltinPair {
    std::unique_ptr<GpuVertexShader> vertex;
    std::unique_ptr<GpuPixelShader> pixel;
    InputLayoutCache customLayouts;
};

enum BuiltinLayout : int { LAYOUT_POSITION_COLOUR, LAYOUT_TEXTURED, LAYOUT_MODEL, LAYOUT_COUNT };

struct ShaderState {
    GpuDevice* device = nullptr;
    BuiltinPair builtins[BUILTIN_PAIR_COUNT];
    std::unique_ptr<GpuInputLayout> layouts[LAYOUT_COUNT];
    std::vector<std::unique_ptr<ShaderResource>> shaders;
    std::vector<std::unique_ptr<ShaderDevice>> devices;
    ShaderResource* requested = nullptr;
    ShaderResource* current = nullptr;
    bool pending = false;
};

ShaderState g_Shaders;

const Inputs& BuiltinInputs(int pair)
{
    static const Inputs colour = {{USAGE_POSITION, 0}, {USAGE_COLOR, 0}};
    static const Inputs textured = {{USAGE_POSITION, 0}, {USAGE_COLOR, 0}, {USAGE_TEXCOORD, 0}};
    static const Inputs model = {{USAGE_POSITION, 0}, {USAGE_NORMAL, 0}, {USAGE_COLOR, 0}, {USAGE_TEXCOORD, 0}};
    switch (pair) {
    case BUILTIN_COLOUR: return colour;
    case BUILTIN_TEXTURED: return textured;
    default: return model;
    }
}

uint32_t Word(const uint8_t* blob, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, blob + offset, 4);
    return w;
}

// A NUL-terminated text at offset (0: none, the empty text).
bool ReadName(const uint8_t* blob, size_t size, uint32_t offset, std::string* out)
{
    out->clear();
    if (offset == 0) return true;
    if (offset >= size) return false;
    const void* end = std::memchr(blob + offset, 0, size - offset);
    if (!end) return false;
    out->assign(reinterpret_cast<const char*>(blob + offset), static_cast<const uint8_t*>(end) - (blob + offset));
    return true;
}

bool TableFits(size_t size, uint32_t offset, uint32_t count, size_t entry)
{
    if (count == 0) return true;
    return offset != 0 && uint64_t{offset} + uint64_t{count} * entry <= size;
}

// Text of an error entry, bounded by its size.
std::string EntryText(const ShaderEntry& entry)
{
    const void* end = std::memchr(entry.data, 0, entry.size);
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - entry.data) : entry.size;
    return std::string(reinterpret_cast<const char*>(entry.data), length);
}

void ReportCreate(GpuResult result, const char* call)
{
    GR_D3D_CheckHResult(result, call, __FILE__, __LINE__);
    if (GpuFailed(result) && g_Shaders.device)
        g_ErrorConsole.Output("%s\n", g_Shaders.device->GetShaderLog().c_str());
}

bool CreateStages(GpuDevice& device, ShaderDevice& record, int* failedStage)
{
    std::vector<GpuShaderBinding> vertexBindings, pixelBindings;
    for (const auto& b : record.vertexReflection.buffers) vertexBindings.push_back({b.name.c_str(), nullptr, b.slot});
    for (const auto& b : record.pixelReflection.buffers) pixelBindings.push_back({b.name.c_str(), nullptr, b.slot});
    for (const auto& s : record.pixelReflection.samplers) pixelBindings.push_back({s.name.c_str(), nullptr, s.reg});
    const std::string& vertexCode = record.vertexReflection.code;
    const std::string& pixelCode = record.pixelReflection.code;
    const GpuShaderDesc vertexDesc{vertexCode.c_str(), vertexCode.size(), vertexBindings.data(),
                                   static_cast<uint32_t>(vertexBindings.size())};
    const GpuShaderDesc pixelDesc{pixelCode.c_str(), pixelCode.size(), pixelBindings.data(),
                                  static_cast<uint32_t>(pixelBindings.size())};
    // The compiler's log goes to the output console; the caller keeps the
    // shader with its error text.
    if (vertexCode.empty() || GpuFailed(device.CreateVertexShader(vertexDesc, &record.vertex))) {
        if (!vertexCode.empty()) g_OutputConsole.Output("%s\n", device.GetShaderLog().c_str());
        *failedStage = 0;
        return false;
    }
    if (pixelCode.empty() || GpuFailed(device.CreatePixelShader(pixelDesc, &record.pixel))) {
        if (!pixelCode.empty()) g_OutputConsole.Output("%s\n", device.GetShaderLog().c_str());
        *failedStage = 1;
        record.vertex.reset();
        return false;
    }
    return true;
}

// Device buffers (re-sent in full) and the sampler, uniform and input tables.
void BuildTables(GpuDevice& device, ShaderDevice& record)
{
    for (ShaderDevice::ConstantBuffer& buffer : record.buffers) {
        GpuBufferDesc desc;
        desc.ByteWidth = buffer.size;
        desc.Usage = GPU_USAGE_DEFAULT;
        desc.BindFlags = GPU_BIND_CONSTANT_BUFFER;
        if (buffer.size != 0)
            GR_D3D_CheckHResult(device.CreateBuffer(desc, nullptr, &buffer.buffer), "GR_D3D_Device->CreateBuffer",
                                __FILE__, __LINE__);
        buffer.dirty = true;
    }
    const ShaderReflection* stages[2] = {&record.vertexReflection, &record.pixelReflection};
    const int vertexBuffers = static_cast<int>(record.vertexReflection.buffers.size());
    for (int stage = 0; stage < 2; ++stage) {
        for (const auto& s : stages[stage]->samplers) record.samplers.push_back({s.name, s.reg, stage});
        for (const auto& u : stages[stage]->uniforms) {
            // A uniform outside its stage's buffers, or past a buffer's end, is dropped.
            if (u.buffer >= stages[stage]->buffers.size()) continue;
            const int index = static_cast<int>(u.buffer) + (stage == 1 ? vertexBuffers : 0);
            if (uint64_t{u.offset} + u.size > record.buffers[static_cast<size_t>(index)].size) continue;
            record.uniforms.push_back({u.name, index, u.offset, u.size, u.cls, u.columns, u.rows, u.elements});
        }
    }
    record.inputs = record.vertexReflection.inputs;
}

// Elements of a layout for the inputs given, in their order.
std::vector<GpuInputElementDesc> LayoutElements(const Inputs& inputs, int format)
{
    std::vector<GpuInputElementDesc> elements;
    auto add = [&](const ShaderReflection::Input& input, GpuFormat dxgi, uint32_t offset) {
        elements.push_back({Shader_UsageName(input.usage), input.index, dxgi, 0, offset, GPU_INPUT_PER_VERTEX_DATA, 0});
    };
    if (format & VERTEX_FORMAT_CUSTOM) {
        const VertexFormatInfo* info = GR_FindVertexFormat(format);
        if (!info) return elements;
        for (const auto& input : inputs) {
            for (const VertexInputElement& e : info->inputs) {
                if (e.usage == input.usage && e.semanticIndex == input.index) {
                    add(input, e.format, e.offset);
                    break;
                }
            }
        }
        return elements;
    }
    for (const auto& input : inputs) {
        switch (format) {
        case VF_POSITION_COLOUR:
            if (input.usage == USAGE_POSITION) add(input, GPU_FORMAT_R32G32B32_FLOAT, 0);
            if (input.usage == USAGE_COLOR) add(input, GPU_FORMAT_R8G8B8A8_UNORM, 12);
            break;
        case VF_TEXTURED:
            if (input.usage == USAGE_POSITION) add(input, GPU_FORMAT_R32G32B32_FLOAT, 12);
            if (input.usage == USAGE_COLOR) add(input, GPU_FORMAT_R8G8B8A8_UNORM, 8);
            if (input.usage == USAGE_TEXCOORD) add(input, GPU_FORMAT_R32G32_FLOAT, 0);
            break;
        case VF_MODEL:
            if (input.usage == USAGE_POSITION) add(input, GPU_FORMAT_R32G32B32_FLOAT, 0);
            if (input.usage == USAGE_NORMAL) add(input, GPU_FORMAT_R32G32B32_FLOAT, 12);
            if (input.usage == USAGE_COLOR) add(input, GPU_FORMAT_R8G8B8A8_UNORM, 24);
            if (input.usage == USAGE_TEXCOORD) add(input, GPU_FORMAT_R32G32_FLOAT, 28);
            break;
        default: break;
        }
    }
    return elements;
}

GpuInputLayout* CachedLayout(InputLayoutCache& cache, const Inputs& inputs, const GpuVertexShader* vertex,
                             int format)
{
    if (cache.last >= 0 && cache.entries[static_cast<size_t>(cache.last)].first == format)
        return cache.entries[static_cast<size_t>(cache.last)].second.get();
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].first == format) {
            cache.last = static_cast<int>(i);
            return cache.entries[i].second.get();
        }
    }
    std::unique_ptr<GpuInputLayout> layout;
    const std::vector<GpuInputElementDesc> elements = LayoutElements(inputs, format);
    if (!elements.empty() && vertex && g_Shaders.device) {
        const GpuResult result = g_Shaders.device->CreateInputLayout(
            elements.data(), static_cast<uint32_t>(elements.size()), vertex, &layout);
        if (GpuFailed(result))
            g_OutputConsole.Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    }
    // A failed format stays in the cache: it is not retried.
    cache.entries.emplace_back(format, std::move(layout));
    cache.last = static_cast<int>(cache.entries.size()) - 1;
    return cache.entries.back().second.get();
}

ShaderDevice* DeviceOf(const ShaderResource* shader)
{
    if (!shader || shader->device < 0) return nullptr;
    return Shader_GetDevice(shader->device);
}

// The current shader's record and uniform, when the index names one.
ShaderDevice* CurrentUniformTarget(int uniform)
{
    ShaderDevice* record = DeviceOf(g_Shaders.current);
    if (uniform < 0 || !record || uniform >= static_cast<int>(record->uniforms.size())) return nullptr;
    return record;
}

// Restores the event context when the shader error unwinds (or, while
// errors are silenced, returns).
class ShaderErrorContext {
public:
    ShaderErrorContext(const ShaderResource& shader) : m_type(event_type)
    {
        event_type = EVENT_SHADER_COMPILE;
        g_ShaderErrorName = shader.name.c_str();
        g_ShaderErrorFragment = shader.errorStage == 1;
    }
    ~ShaderErrorContext() { event_type = m_type; }
    ShaderErrorContext(const ShaderErrorContext&) = delete;
    ShaderErrorContext& operator=(const ShaderErrorContext&) = delete;

private:
    int32_t m_type;
};

// The light values as the light built-ins keep them (lights.h).
void FeedEngineUniforms(const ShaderResource& shader)
{
    Shader_SetUniformMatrix(shader.matrices, MATRIX_SLOT_COUNT, g_Transform.slots);
    float ambientColour[4];
    for (int channel = 0; channel < 4; ++channel)
        ambientColour[channel] = static_cast<float>((g_Lights.ambient >> (8 * channel)) & 0xFF) / 255.0f;
    Shader_SetUniformF(shader.ambientColour, 4, ambientColour);
    float colour[SCRIPT_LIGHT_COUNT * 4];
    for (int i = 0; i < SCRIPT_LIGHT_COUNT; ++i)
        for (int k = 0; k < 4; ++k) colour[4 * i + k] = g_Lights.colour[i][k] * g_Lights.enabled[i];
    Shader_SetUniformF(shader.lightDirection, SCRIPT_LIGHT_COUNT * 4, &g_Lights.direction[0][0]);
    Shader_SetUniformF(shader.lightColour, SCRIPT_LIGHT_COUNT * 4, colour);
    Shader_SetUniformF(shader.lightPosRange, SCRIPT_LIGHT_COUNT * 4, &g_Lights.posRange[0][0]);
    const float lighting = g_Lights.lighting ? 1.0f : 0.0f;
    Shader_SetUniformF(shader.lightingEnabled, 1, &lighting);
}

} // namespace

const char* Shader_UsageName(int usage)
{
    return (usage > 0 && usage < USAGE_COUNT) ? USAGE_NAMES[usage] : USAGE_NAMES[0];
}

int Shader_UsageFromSemantic(const char* name)
{
    for (int usage = USAGE_POSITION; usage <= USAGE_FOG; ++usage)
        if (name && strcasecmp(name, USAGE_NAMES[usage]) == 0) return usage;
    return USAGE_TEXCOORD;
}

bool Shader_ParseReflection(const uint8_t* blob, size_t size, ShaderReflection* out)
{
    *out = ShaderReflection{};
    if (!blob || size < HEADER_BYTES) return false;
    const uint32_t bufferCount = Word(blob, 4), uniformCount = Word(blob, 8), samplerCount = Word(blob, 12);
    const uint32_t inputCount = Word(blob, 20), codeSize = Word(blob, 24);
    const uint32_t bufferTable = Word(blob, 28), uniformTable = Word(blob, 32), samplerTable = Word(blob, 36);
    const uint32_t inputTable = Word(blob, 44), code = Word(blob, 48);
    if (!TableFits(size, bufferTable, bufferCount, BUFFER_ENTRY) ||
        !TableFits(size, uniformTable, uniformCount, UNIFORM_ENTRY) ||
        !TableFits(size, samplerTable, samplerCount, SAMPLER_ENTRY) ||
        !TableFits(size, inputTable, inputCount, INPUT_ENTRY) || !TableFits(size, code, codeSize, 1))
        return false;

    for (uint32_t i = 0; i < bufferCount; ++i) {
        const size_t at = bufferTable + i * BUFFER_ENTRY;
        ShaderReflection::ConstantBuffer b;
        if (!ReadName(blob, size, Word(blob, at), &b.name)) return false;
        b.slot = Word(blob, at + 4);
        b.size = Word(blob, at + 16);
        out->buffers.push_back(std::move(b));
    }
    for (uint32_t i = 0; i < uniformCount; ++i) {
        const size_t at = uniformTable + i * UNIFORM_ENTRY;
        ShaderReflection::Uniform u;
        if (!ReadName(blob, size, Word(blob, at), &u.name)) return false;
        u.buffer = Word(blob, at + 4);
        u.offset = Word(blob, at + 8);
        u.size = Word(blob, at + 12);
        u.cls = Word(blob, at + 16);
        u.columns = Word(blob, at + 20);
        u.rows = Word(blob, at + 24);
        u.elements = Word(blob, at + 28);
        out->uniforms.push_back(std::move(u));
    }
    for (uint32_t i = 0; i < samplerCount; ++i) {
        const size_t at = samplerTable + i * SAMPLER_ENTRY;
        ShaderReflection::Sampler s;
        if (!ReadName(blob, size, Word(blob, at), &s.name)) return false;
        s.reg = Word(blob, at + 4);
        out->samplers.push_back(std::move(s));
    }
    for (uint32_t i = 0; i < inputCount; ++i) {
        const size_t at = inputTable + i * INPUT_ENTRY;
        std::string semantic;
        if (!ReadName(blob, size, Word(blob, at), &semantic)) return false;
        out->inputs.push_back({Shader_UsageFromSemantic(semantic.c_str()), Word(blob, at + 4)});
    }
    out->code.assign(reinterpret_cast<const char*>(blob) + code, codeSize);
    return true;
}

void Shader_SetDevice(GpuDevice* device)
{
    if (device == g_Shaders.device) return;
    Shader_ReleaseBuiltins();
    Shader_ReleaseAll();
    g_Shaders.device = device;
    if (device) Shader_RecreateAll();
}

void GR_Batch_CreateDeviceObjects()
{
    GR_Batch_Release();
    GpuDevice* device = g_Shaders.device;
    if (!device) return;
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair) {
        const BuiltinShaderSource& source = g_BuiltinShaderSources[pair];
        BuiltinPair& built = g_Shaders.builtins[pair];
        ReportCreate(device->CreateVertexShader({source.vertex, 0, g_BuiltinVertexBindings, 3}, &built.vertex),
                     "GR_D3D_Device->CreateVertexShader");
        ReportCreate(device->CreatePixelShader({source.pixel, 0, g_BuiltinPixelBindings, 2}, &built.pixel),
                     "GR_D3D_Device->CreatePixelShader");
    }
    struct LayoutSpec {
        int format;
        int pair;
    };
    const LayoutSpec specs[LAYOUT_COUNT] = {
        {VF_POSITION_COLOUR, BUILTIN_COLOUR}, {VF_TEXTURED, BUILTIN_TEXTURED}, {VF_MODEL, BUILTIN_MODEL}};
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        const GpuVertexShader* vertex = g_Shaders.builtins[specs[i].pair].vertex.get();
        if (!vertex) continue;
        const std::vector<GpuInputElementDesc> elements = LayoutElements(BuiltinInputs(specs[i].pair), specs[i].format);
        ReportCreate(device->CreateInputLayout(elements.data(), static_cast<uint32_t>(elements.size()), vertex,
                                               &g_Shaders.layouts[i]),
                     "GR_D3D_Device->CreateInputLayout");
    }
}

void Shader_ReleaseBuiltins()
{
    for (BuiltinPair& pair : g_Shaders.builtins) pair = BuiltinPair{};
    for (auto& layout : g_Shaders.layouts) layout.reset();
}

bool Shader_ChooseBuiltin(int format, bool lighting, GpuVertexShader** vertex, GpuPixelShader** pixel,
                          GpuInputLayout** layout)
{
    int pair = BUILTIN_COLOUR;
    *layout = nullptr;
    const int modelPair = lighting ? BUILTIN_LIT_MODEL : BUILTIN_MODEL;
    switch (format) {
    case VF_POSITION_COLOUR: *layout = g_Shaders.layouts[LAYOUT_POSITION_COLOUR].get(); break;
    case VF_TEXTURED:
        pair = BUILTIN_TEXTURED;
        *layout = g_Shaders.layouts[LAYOUT_TEXTURED].get();
        break;
    case VF_MODEL:
        pair = modelPair;
        *layout = g_Shaders.layouts[LAYOUT_MODEL].get();
        break;
    default: {
        const VertexFormatInfo* info = (format & VERTEX_FORMAT_CUSTOM) ? GR_FindVertexFormat(format) : nullptr;
        const uint32_t mask = info ? info->usageMask : 0;
        auto has = [mask](std::initializer_list<int> usages) {
            for (int usage : usages)
                if (!(mask & (1u << usage))) return false;
            return true;
        };
        if (has({USAGE_POSITION, USAGE_COLOR, USAGE_NORMAL, USAGE_TEXCOORD}))
            pair = modelPair;
        else if (has({USAGE_POSITION, USAGE_COLOR, USAGE_TEXCOORD}))
            pair = BUILTIN_TEXTURED;
        else if (!has({USAGE_POSITION, USAGE_COLOR}))
            info = nullptr;
        if (info) {
            BuiltinPair& built = g_Shaders.builtins[pair];
            *layout = CachedLayout(built.customLayouts, BuiltinInputs(pair), built.vertex.get(), format);
        } else {
            // Anything else is read through the model layout with the colour pair.
            *layout = g_Shaders.layouts[LAYOUT_MODEL].get();
        }
        break;
    }
    }
    *vertex = g_Shaders.builtins[pair].vertex.get();
    *pixel = g_Shaders.builtins[pair].pixel.get();
    return *vertex && *pixel && *layout;
}

int Shader_Add(std::unique_ptr<ShaderResource> record)
{
    record->index = static_cast<int>(g_Shaders.shaders.size());
    g_Shaders.shaders.push_back(std::move(record));
    return g_Shaders.shaders.back()->index;
}

ShaderResource* Shader_Get(int index)
{
    if (index < 0 || index >= static_cast<int>(g_Shaders.shaders.size())) return nullptr;
    return g_Shaders.shaders[static_cast<size_t>(index)].get();
}

int Shader_Count() { return static_cast<int>(g_Shaders.shaders.size()); }

bool Shader_Exists(int index) { return Shader_Get(index) != nullptr; }

void Shader_FreeAll()
{
    g_Shaders.requested = g_Shaders.current = nullptr;
    g_Shaders.pending = false;
    g_Shaders.shaders.clear();
    g_Shaders.devices.clear();
    GR_Batch_SetTextureStage(0);
}

ShaderDevice* Shader_GetDevice(int deviceIndex)
{
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(g_Shaders.devices.size())) return nullptr;
    return g_Shaders.devices[static_cast<size_t>(deviceIndex)].get();
}

bool Shader_Prepare(ShaderResource& shader)
{
    shader.device = -1;
    if (shader.vertex.data && shader.pixel.data) {
        const int result = Shader_CreateDevice(shader.vertex, shader.pixel);
        if (result == -1 || result == -2) {
            shader.hasError = true;
            shader.errorStage = result == -1 ? 0 : 1;
            shader.errorText = result == -1 ? "Vertex shader not compatible with this device"
                                            : "Pixel shader not compatible with this device";
            return false;
        }
        if (result < 0) return false;
        shader.device = result;
        shader.baseTexture = Shader_GetSamplerIndex(&shader, "dk_BaseTexture");
        shader.matrices = Shader_GetUniformIndex(&shader, "dk_Matrices");
        shader.lightDirection = Shader_GetUniformIndex(&shader, "dk_Lights_Direction");
        shader.lightPosRange = Shader_GetUniformIndex(&shader, "dk_Lights_PosRange");
        shader.lightColour = Shader_GetUniformIndex(&shader, "dk_Lights_Colour");
        shader.ambientColour = Shader_GetUniformIndex(&shader, "dk_AmbientColour");
        shader.lightingEnabled = Shader_GetUniformIndex(&shader, "dk_LightingEnabled");
        return true;
    }
    // A lone entry is the compiler's error text for the stage that failed.
    if (shader.vertex.data || shader.pixel.data) {
        const bool vertex = shader.vertex.data != nullptr;
        shader.hasError = true;
        shader.errorStage = vertex ? 0 : 1;
        shader.errorText = EntryText(vertex ? shader.vertex : shader.pixel);
    }
    return false;
}

int Shader_CreateDevice(const ShaderEntry& vertex, const ShaderEntry& pixel)
{
    auto record = std::make_unique<ShaderDevice>();
    if (!Shader_ParseReflection(vertex.data, vertex.size, &record->vertexReflection) ||
        !Shader_ParseReflection(pixel.data, pixel.size, &record->pixelReflection))
        return -3;
    for (int stage = 0; stage < 2; ++stage) {
        const ShaderReflection& reflection = stage == 0 ? record->vertexReflection : record->pixelReflection;
        for (const auto& b : reflection.buffers) {
            ShaderDevice::ConstantBuffer buffer;
            buffer.slot = b.slot;
            buffer.size = b.size;
            buffer.stage = stage;
            buffer.cpu.assign(b.size, 0);
            record->buffers.push_back(std::move(buffer));
        }
    }
    GpuDevice* device = g_Shaders.device;
    int failedStage = 0;
    if (!device || !CreateStages(*device, *record, &failedStage)) return failedStage == 0 ? -1 : -2;
    BuildTables(*device, *record);
    g_Shaders.devices.push_back(std::move(record));
    return static_cast<int>(g_Shaders.devices.size()) - 1;
}

void Shader_RecreateAll()
{
    GpuDevice* device = g_Shaders.device;
    if (!device) return;
    for (auto& record : g_Shaders.devices) {
        int failedStage = 0;
        if (!record->vertex && CreateStages(*device, *record, &failedStage)) BuildTables(*device, *record);
    }
}

void Shader_ReleaseAll()
{
    for (auto& record : g_Shaders.devices) {
        record->vertex.reset();
        record->pixel.reset();
        for (ShaderDevice::ConstantBuffer& buffer : record->buffers) buffer.buffer.reset();
        record->samplers.clear();
        record->uniforms.clear();
        record->inputs.clear();
        record->layouts = InputLayoutCache{};
    }
}

int Shader_GetUniformIndex(const ShaderResource* shader, const char* name)
{
    const ShaderDevice* record = DeviceOf(shader);
    if (!record || !name) return -1;
    const std::string prefixed = std::string("_") + name;
    for (size_t i = 0; i < record->uniforms.size(); ++i) {
        const std::string& candidate = record->uniforms[i].name;
        if (candidate == name || candidate == prefixed) return static_cast<int>(i);
    }
    return -1;
}

int Shader_GetSamplerIndex(const ShaderResource* shader, const char* name)
{
    const ShaderDevice* record = DeviceOf(shader);
    if (!record || !name) return -1;
    const std::string prefixed = std::string("sampler__") + name;
    for (const ShaderDevice::Sampler& sampler : record->samplers)
        if (sampler.name == name || sampler.name == prefixed) return static_cast<int>(sampler.reg);
    return -1;
}

void Shader_SetUniform(ShaderDevice& record, int uniform, const void* data, int length)
{
    if (uniform < 0 || uniform >= static_cast<int>(record.uniforms.size()) || length < 0) return;
    const ShaderDevice::Uniform& u = record.uniforms[static_cast<size_t>(uniform)];
    ShaderDevice::ConstantBuffer& buffer = record.buffers[static_cast<size_t>(u.buffer)];
    uint8_t* out = buffer.cpu.data() + u.offset;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint32_t bytes = static_cast<uint32_t>(length);

    if (u.columns >= 1 && u.columns < 4 && u.rows == 1 && u.elements != 0) {
        // Each element of an array of scalars or short vectors starts a 16-byte row.
        const uint32_t element = 4 * u.columns;
        const uint32_t n = bytes / element;
        if (n < 1) {
            g_OutputConsole.Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        if (16 * (n - 1) + element > u.size) {
            g_OutputConsole.Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        for (uint32_t i = 0; i < n; ++i) std::memcpy(out + 16 * i, in + element * i, element);
        const uint32_t rest = bytes - n * element;
        if (rest > 0 && 16 * n < u.size) std::memcpy(out + 16 * n, in + n * element, std::min(rest, u.size - 16 * n));
    } else if (g_Shaders.current && g_Shaders.current->kind == KIND_TRANSPOSED_MATRICES && u.cls == CLASS_MATRIX &&
               u.rows == 4 && u.columns == 4) {
        const uint32_t matrices = std::min(bytes / 64, u.size / 64);
        for (uint32_t m = 0; m < matrices; ++m) {
            float source[16], transposed[16];
            std::memcpy(source, in + 64 * m, 64);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) transposed[4 * c + r] = source[4 * r + c];
            std::memcpy(out + 64 * m, transposed, 64);
        }
    } else {
        std::memcpy(out, in, std::min(bytes, u.size));
    }
    buffer.dirty = true;
}

bool Shader_SetUniformF(int uniform, int count, const float* data)
{
    ShaderDevice* record = CurrentUniformTarget(uniform);
    if (!record || count < 0) return false;
    Shader_SetUniform(*record, uniform, data, count * 4);
    return true;
}

bool Shader_SetUniformI(int uniform, int count, const int32_t* data)
{
    ShaderDevice* record = CurrentUniformTarget(uniform);
    if (!record || count < 0) return false;
    Shader_SetUniform(*record, uniform, data, count * 4);
    return true;
}

bool Shader_SetUniformF4(int uniform, int count, double a, double b, double c, double d)
{
    const float values[4] = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                             static_cast<float>(d)};
    return Shader_SetUniformF(uniform, std::clamp(count, 0, 4), values);
}

bool Shader_SetUniformI4(int uniform, int count, double a, double b, double c, double d)
{
    const int32_t values[4] = {static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                               static_cast<int32_t>(d)};
    return Shader_SetUniformI(uniform, std::clamp(count, 0, 4), values);
}

bool Shader_SetUniformMatrix(int uniform, int count, const Matrix* data)
{
    ShaderDevice* record = CurrentUniformTarget(uniform);
    if (!record || count < 0) return false;
    Shader_SetUniform(*record, uniform, data, count * 64);
    return true;
}

GpuInputLayout* Shader_GetInputLayout(ShaderDevice& record, int format)
{
    return CachedLayout(record.layouts, record.inputs, record.vertex.get(), format);
}

void Shader_BindConstants(ShaderDevice& record)
{
    GpuDevice* device = g_Shaders.device;
    if (!device) return;
    GpuContext* context = device->GetImmediateContext();
    for (ShaderDevice::ConstantBuffer& buffer : record.buffers) {
        if (buffer.dirty && buffer.buffer) {
            context->UpdateSubresource(buffer.buffer.get(), 0, nullptr, buffer.cpu.data(), 0, 0);
            buffer.dirty = false;
        }
    }
    for (ShaderDevice::ConstantBuffer& buffer : record.buffers) {
        GpuBuffer* bound = buffer.buffer.get();
        if (buffer.stage == 0)
            context->VSSetConstantBuffers(buffer.slot, 1, &bound);
        else
            context->PSSetConstantBuffers(buffer.slot, 1, &bound);
    }
}

void Shader_Request(ShaderResource* shader)
{
    g_Shaders.requested = shader;
    g_Shaders.pending = g_Shaders.requested != g_Shaders.current;
}

void Shader_Apply()
{
    GR_Batch_Flush();
    g_Shaders.pending = false;
    g_Shaders.current = g_Shaders.requested;
    ShaderResource* current = g_Shaders.current;
    if (current && current->hasError) {
        ShaderErrorContext context(*current);
        Error_Raise("%s", current->errorText.c_str());
    }
    if (!current || !DeviceOf(current)) {
        GR_Batch_SetTextureStage(0);
        return;
    }
    GR_Batch_SetTextureStage(current->baseTexture);
    FeedEngineUniforms(*current);
}

ShaderResource* Shader_Requested() { return g_Shaders.requested; }

ShaderResource* Shader_Current() { return g_Shaders.current; }

bool Shader_Pending() { return g_Shaders.pending; }

ShaderDevice* Shader_CurrentDevice() { return DeviceOf(g_Shaders.current); }

void Shader_SetMatrices(const Matrix* slots)
{
    const ShaderResource* current = g_Shaders.current;
    if (current) Shader_SetUniformMatrix(current->matrices, MATRIX_SLOT_COUNT, slots);
}

int Shader_Find(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < Shader_Count(); ++i) {
        const ShaderResource* shader = Shader_Get(i);
        if (shader && shader->name == name) return i;
    }
    return -1;
}

const char* Shader_GetName(int index)
{
    const ShaderResource* shader = Shader_Get(index);
    return shader ? shader->name.c_str() : nullptr;
}
