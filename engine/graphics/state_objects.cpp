#include "engine/graphics/state_objects.h"

#include "platform/system/assert.h"
#include "engine/graphics/builtin_shaders.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <bit>
#include <cfloat>

StateManagerM g_StateManager;

namespace {

enum ConstantBufferIndex : int { CB_TRANSFORM, CB_VERTEX_MATERIAL, CB_LIGHTING, CB_PIXEL };

constexpr float NEUTRAL_LIGHT[8] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Colour factors pass as they are; anything unknown is zero.
GpuBlend ColourFactor(int32_t v)
{
    if ((v >= 2 && v <= 11) || v == 14 || v == 15) return static_cast<GpuBlend>(v);
    return GPU_BLEND_ZERO;
}

// The alpha channel takes no colour factors: each becomes its alpha twin.
GpuBlend AlphaFactor(int32_t v)
{
    switch (v) {
    case 3: case 5: return GPU_BLEND_SRC_ALPHA;
    case 4: case 6: return GPU_BLEND_INV_SRC_ALPHA;
    case 7: case 9: return GPU_BLEND_DEST_ALPHA;
    case 8: case 10: return GPU_BLEND_INV_DEST_ALPHA;
    case 2: case 11: case 14: case 15: return static_cast<GpuBlend>(v);
    default: return GPU_BLEND_ZERO;
    }
}

GpuComparisonFunc Comparison(int32_t v)
{
    return (v >= 1 && v <= 7) ? static_cast<GpuComparisonFunc>(v) : GPU_COMPARISON_ALWAYS;
}

GpuStencilOp StencilOp(int32_t v)
{
    return (v >= 2 && v <= 8) ? static_cast<GpuStencilOp>(v) : GPU_STENCIL_OP_KEEP;
}

void ColourToFloats(uint32_t colour, float out[3])
{
    for (int channel = 0; channel < 3; ++channel)
        out[channel] = static_cast<float>((colour >> (8 * channel)) & 0xFF) / 255.0f;
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

template <class Object, class Cache, class Key, class Desc, class Create>
Object* FindOrCreate(Cache& cache, const Key& key, const Desc& desc, Create create, const char* call,
                     uint32_t& created)
{
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.get();
    std::unique_ptr<Object> object;
    const GpuResult result = create(desc, &object);
    GR_D3D_CheckHResult(result, call, __FILE__, __LINE__);
    if (!object) return nullptr;
    ++created;
    Object* raw = object.get();
    cache.emplace(key, std::move(object));
    return raw;
}

} // namespace

StateManagerM::StateManagerM() { SetDefaults(); }

StateManagerM::~StateManagerM() { ReleaseObjects(); }

void StateManagerM::SetDevice(GpuDevice* device)
{
    if (device == m_device) return;
    ReleaseObjects();
    m_device = device;
}

void StateManagerM::SetRenderState(int n, int32_t v)
{
    DeviceStateValues& s = m_values;
    const bool on = v != 0;
    switch (n) {
    case RS_ZTESTENABLE:
        s.depthEnable = on;
        if (!Game_Version2Flag) s.depthWrite = on;
        m_dirty |= DIRTY_DEPTH_STENCIL;
        break;
    case RS_FILLMODE: s.fillMode = v; m_dirty |= DIRTY_RASTERIZER; break;
    case RS_ZWRITEENABLE: s.depthWrite = on; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_ALPHATESTENABLE: s.alphaTestEnable = on; m_dirty |= DIRTY_PIXEL; break;
    case RS_SRCBLEND: s.colourSource = v; m_dirty |= DIRTY_BLEND; break;
    case RS_DESTBLEND: s.colourDestination = v; m_dirty |= DIRTY_BLEND; break;
    case RS_CULLMODE: s.cullMode = v; m_dirty |= DIRTY_RASTERIZER; break;
    case RS_ZFUNC: s.depthFunc = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_ALPHATESTREF: s.alphaRef = v; m_dirty |= DIRTY_PIXEL; break;
    case RS_BLENDENABLE: s.blendEnable = on; m_dirty |= DIRTY_BLEND; break;
    case RS_FOGENABLE: s.fogEnable = on; m_dirty |= DIRTY_PIXEL | DIRTY_MATERIAL; break;
    case RS_FOGCOLOR: s.fogColour = v; m_dirty |= DIRTY_PIXEL; break;
    case RS_FOGSTART: s.fogStart = std::bit_cast<float>(v); m_dirty |= DIRTY_MATERIAL; break;
    case RS_FOGEND: s.fogEnd = std::bit_cast<float>(v); m_dirty |= DIRTY_MATERIAL; break;
    case RS_LIGHTING: s.lightingEnable = on; m_dirty |= DIRTY_MATERIAL; break;
    case RS_COLORWRITEENABLE: s.writeMask = v; m_dirty |= DIRTY_BLEND; break;
    case RS_STENCILENABLE: s.stencilEnable = on; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILFAIL: s.stencilFail = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILZFAIL: s.stencilDepthFail = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILPASS: s.stencilPass = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILFUNC: s.stencilFunc = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILREF: s.stencilRef = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILMASK: s.stencilReadMask = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILWRITEMASK: s.stencilWriteMask = v; m_dirty |= DIRTY_DEPTH_STENCIL; break;
    case RS_SRCBLENDALPHA: s.alphaSource = v; m_dirty |= DIRTY_BLEND; break;
    case RS_DESTBLENDALPHA: s.alphaDestination = v; m_dirty |= DIRTY_BLEND; break;
    default: break;
    }
}

void StateManagerM::SetSamplerState(int stage, int k, int32_t v)
{
    if (stage < 0 || stage >= DEVICE_SAMPLER_COUNT) return;
    DeviceStateValues::Sampler& s = m_values.samplers[stage];
    switch (k) {
    case SS_MAGFILTER: s.magFilter = v; break;
    case SS_MINFILTER: s.minFilter = v; break;
    case SS_ADDRESSU: s.addressU = v; break;
    case SS_ADDRESSV: s.addressV = v; break;
    case SS_MIPFILTER: s.mipFilter = v; break;
    case SS_MIPMIN: s.minLevel = std::bit_cast<float>(v); break;
    case SS_MAXMIP: s.maxLevel = std::bit_cast<float>(v); break;
    case SS_MIPBIAS: s.levelBias = std::bit_cast<float>(v); break;
    case SS_MAXANISO: s.maxAnisotropy = v; break;
    default: return;
    }
    if (Texture_GetStage(stage) != nullptr) m_dirty |= DIRTY_SAMPLER0 << stage;
}

void StateManagerM::SetDefaults()
{
    DeviceStateValues& s = m_values;
    s.blendEnable = false;
    s.colourSource = GPU_BLEND_ONE;
    s.colourDestination = GPU_BLEND_ZERO;
    s.alphaSource = 0;
    s.alphaDestination = 0;
    s.depthEnable = true;
    s.fillMode = 3;
    s.cullMode = 0;
    s.lightingEnable = true;
    m_dirty |= DIRTY_BLEND | DIRTY_DEPTH_STENCIL | DIRTY_RASTERIZER | DIRTY_SAMPLERS | DIRTY_PIXEL |
               DIRTY_MATERIAL;
}

void StateManagerM::SaveBlock() { m_saved = m_values; }

void StateManagerM::RestoreBlock()
{
    m_values = m_saved;
    m_dirty |= DIRTY_BLEND | DIRTY_DEPTH_STENCIL | DIRTY_RASTERIZER | DIRTY_SAMPLERS | DIRTY_PIXEL |
               DIRTY_MATERIAL;
}

void StateManagerM::SetDirectionalLight(int light, float dx, float dy, float dz, uint32_t colour)
{
    if (light < 0 || light >= LIGHT_COUNT) return;
    DeviceLight& l = m_lights[light];
    l.kind = 0;
    l.position[0] = dx;
    l.position[1] = dy;
    l.position[2] = dz;
    l.range = 0.0f;
    ColourToFloats(colour, l.colour);
    l.colour[3] = 1.0f;
    m_dirty |= DIRTY_LIGHTING;
}

void StateManagerM::SetPointLight(int light, float x, float y, float z, float range, uint32_t colour)
{
    if (light < 0 || light >= LIGHT_COUNT) return;
    DeviceLight& l = m_lights[light];
    l.kind = 1;
    l.position[0] = x;
    l.position[1] = y;
    l.position[2] = z;
    l.range = range;
    ColourToFloats(colour, l.colour);
    l.colour[3] = 1.0f;
    m_dirty |= DIRTY_LIGHTING;
}

void StateManagerM::EnableLight(int light, bool on)
{
    ENGINE_ASSERT(light >= 0 && light < LIGHT_COUNT);
    m_lights[light].enabled = on;
    m_dirty |= DIRTY_LIGHTING;
}

void StateManagerM::SetAmbient(uint32_t colour)
{
    ColourToFloats(colour, m_ambient);
    m_ambient[3] = 1.0f;
    m_ambientWord = colour;
    m_dirty |= DIRTY_LIGHTING;
}

void StateManagerM::MarkSamplerDirty(int stage)
{
    if (stage >= 0 && stage < DEVICE_SAMPLER_COUNT) m_dirty |= DIRTY_SAMPLER0 << stage;
}

GpuBlendDesc StateManagerM::BlendDesc() const
{
    const DeviceStateValues& s = m_values;
    GpuBlendDesc desc;
    desc.AlphaToCoverageEnable = false;
    desc.IndependentBlendEnable = false;
    GpuRenderTargetBlendDesc& target = desc.RenderTarget[0];
    target.BlendEnable = s.blendEnable;
    target.SrcBlend = ColourFactor(s.colourSource);
    target.DestBlend = ColourFactor(s.colourDestination);
    target.BlendOp = GPU_BLEND_OP_ADD;
    target.SrcBlendAlpha = AlphaFactor(s.alphaSource);
    target.DestBlendAlpha = AlphaFactor(s.alphaDestination);
    target.BlendOpAlpha = GPU_BLEND_OP_ADD;
    target.RenderTargetWriteMask = static_cast<uint8_t>(s.writeMask & 0xF);
    return desc;
}

GpuDepthStencilDesc StateManagerM::DepthStencilDesc() const
{
    const DeviceStateValues& s = m_values;
    GpuDepthStencilDesc desc;
    desc.DepthEnable = s.depthEnable;
    desc.DepthWriteMask = s.depthWrite ? GPU_DEPTH_WRITE_MASK_ALL : GPU_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = Comparison(s.depthFunc);
    desc.StencilEnable = s.stencilEnable;
    desc.StencilReadMask = static_cast<uint8_t>(s.stencilReadMask & 0xFF);
    desc.StencilWriteMask = static_cast<uint8_t>(s.stencilWriteMask & 0xFF);
    GpuDepthStencilOpDesc face;
    face.StencilFailOp = StencilOp(s.stencilFail);
    face.StencilDepthFailOp = StencilOp(s.stencilDepthFail);
    face.StencilPassOp = StencilOp(s.stencilPass);
    face.StencilFunc = Comparison(s.stencilFunc);
    desc.FrontFace = face;
    desc.BackFace = face;
    return desc;
}

GpuRasterizerDesc StateManagerM::RasterizerDesc() const
{
    const DeviceStateValues& s = m_values;
    GpuRasterizerDesc desc;
    desc.FillMode = (s.fillMode == 1 || s.fillMode == 2) ? GPU_FILL_WIREFRAME : GPU_FILL_SOLID;
    desc.CullMode = s.cullMode == 1 ? GPU_CULL_FRONT : s.cullMode == 2 ? GPU_CULL_BACK : GPU_CULL_NONE;
    desc.FrontCounterClockwise = false;
    desc.DepthBias = 0;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = true;
    desc.ScissorEnable = true;
    desc.MultisampleEnable = false;
    desc.AntialiasedLineEnable = false;
    return desc;
}

GpuSamplerDesc StateManagerM::SamplerDesc(int stage) const
{
    ENGINE_ASSERT(stage >= 0 && stage < DEVICE_SAMPLER_COUNT);
    const DeviceStateValues::Sampler& s = m_values.samplers[stage];
    GpuSamplerDesc desc;
    if (s.mipFilter == 2) {
        desc.Filter = GPU_FILTER_ANISOTROPIC;
    } else {
        uint32_t filter = 0;
        if (s.minFilter == 1) filter |= 0x10;
        if (s.magFilter == 1) filter |= 0x4;
        if (s.mipFilter == 1) filter |= 0x1;
        desc.Filter = static_cast<GpuFilter>(filter);
    }
    desc.AddressU = s.addressU != 0 ? GPU_TEXTURE_ADDRESS_CLAMP : GPU_TEXTURE_ADDRESS_WRAP;
    desc.AddressV = s.addressV != 0 ? GPU_TEXTURE_ADDRESS_CLAMP : GPU_TEXTURE_ADDRESS_WRAP;
    desc.AddressW = GPU_TEXTURE_ADDRESS_CLAMP;
    desc.MipLODBias = s.levelBias;
    desc.MaxAnisotropy = static_cast<uint32_t>(s.maxAnisotropy);
    desc.ComparisonFunc = GPU_COMPARISON_NEVER;
    for (float& channel : desc.BorderColor) channel = 0.0f;
    desc.MinLOD = s.minLevel;
    const bool lowLevel = m_device && m_device->GetFeatureLevel() <= GPU_FEATURE_LEVEL_9_3;
    desc.MaxLOD = lowLevel ? FLT_MAX : s.maxLevel;
    return desc;
}

TransformConstants StateManagerM::BuildTransformConstants() const
{
    const Matrix* slots = g_Transform.slots;
    TransformConstants c;
    c.world = slots[MATRIX_WORLD];
    c.worldView = slots[MATRIX_WORLD_VIEW];
    Matrix_Multiply(c.worldViewProjection, slots[MATRIX_WORLD_VIEW], slots[MATRIX_PROJECTION]);
    return c;
}

VertexMaterialConstants StateManagerM::BuildVertexMaterialConstants() const
{
    const DeviceStateValues& s = m_values;
    const float range = s.fogEnd - s.fogStart;
    return {s.lightingEnable ? 1 : 0, s.fogEnable ? 1 : 0, s.fogStart, range > 0.0f ? 1.0f / range : 1.0f};
}

LightingConstants StateManagerM::BuildLightingConstants() const
{
    LightingConstants c;
    for (int i = 0; i < 4; ++i) c.ambient[i] = m_ambient[i];
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const DeviceLight& l = m_lights[i];
        const float entry[8] = {l.position[0], l.position[1], l.position[2], l.range,
                                l.colour[0],   l.colour[1],   l.colour[2],   1.0f};
        const bool directional = l.enabled && l.kind == 0;
        const bool point = l.enabled && l.kind == 1;
        for (int k = 0; k < 8; ++k) {
            c.directional[i][k] = directional ? entry[k] : NEUTRAL_LIGHT[k];
            c.point[i][k] = point ? entry[k] : NEUTRAL_LIGHT[k];
        }
    }
    return c;
}

PixelConstants StateManagerM::BuildPixelConstants() const
{
    const DeviceStateValues& s = m_values;
    PixelConstants c = {};
    c.fogEnable = s.fogEnable ? 1 : 0;
    ColourToFloats(static_cast<uint32_t>(s.fogColour), c.fogColour);
    c.alphaTestEnable = s.alphaTestEnable ? 1 : 0;
    c.alphaRef = static_cast<float>(s.alphaRef) / 255.0f;
    return c;
}

GpuBuffer* StateManagerM::ConstantBuffer(int index, uint32_t bytes)
{
    if (!m_buffers[index]) {
        GpuBufferDesc desc;
        desc.ByteWidth = bytes;
        desc.Usage = GPU_USAGE_DEFAULT;
        desc.BindFlags = GPU_BIND_CONSTANT_BUFFER;
        GR_D3D_CheckHResult(m_device->CreateBuffer(desc, nullptr, &m_buffers[index]),
                            "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    }
    return m_buffers[index].get();
}

void StateManagerM::Upload(int index, const void* data, uint32_t bytes)
{
    GpuBuffer* buffer = ConstantBuffer(index, bytes);
    if (!buffer) return;
    GpuContext* context = m_device->GetImmediateContext();
    context->UpdateSubresource(buffer, 0, nullptr, data, 0, 0);
#ifdef ENGINE_TESTING_HOOKS
    ++testCounters.bufferUploads;
#endif
    switch (index) {
    case CB_TRANSFORM: context->VSSetConstantBuffers(CB_SLOT_TRANSFORM, 1, &buffer); break;
    case CB_VERTEX_MATERIAL: context->VSSetConstantBuffers(CB_SLOT_VERTEX_MATERIAL, 1, &buffer); break;
    case CB_LIGHTING: context->VSSetConstantBuffers(CB_SLOT_LIGHTING, 1, &buffer); break;
    default: context->PSSetConstantBuffers(CB_SLOT_PIXEL_MATERIAL, 1, &buffer); break;
    }
}

void StateManagerM::Apply(bool builtIn)
{
    if (!m_device || m_dirty == 0) return;
    GpuContext* context = m_device->GetImmediateContext();
#ifdef ENGINE_TESTING_HOOKS
    uint32_t& created = testCounters.objectsCreated;
#else
    uint32_t created = 0;
#endif

    if (builtIn) {
        if (m_dirty & DIRTY_TRANSFORM) {
            const TransformConstants c = BuildTransformConstants();
            Upload(CB_TRANSFORM, &c, sizeof c);
        }
        if (m_dirty & DIRTY_MATERIAL) {
            const VertexMaterialConstants c = BuildVertexMaterialConstants();
            Upload(CB_VERTEX_MATERIAL, &c, sizeof c);
        }
        if (m_dirty & DIRTY_LIGHTING) {
            const LightingConstants c = BuildLightingConstants();
            Upload(CB_LIGHTING, &c, sizeof c);
        }
        if (m_dirty & DIRTY_PIXEL) {
            const PixelConstants c = BuildPixelConstants();
            Upload(CB_PIXEL, &c, sizeof c);
        }
    }

    if (m_dirty & DIRTY_BLEND) {
        const GpuBlendDesc desc = BlendDesc();
        const GpuRenderTargetBlendDesc& t = desc.RenderTarget[0];
        const std::array<uint32_t, 6> key = {t.BlendEnable, t.SrcBlend, t.DestBlend, t.SrcBlendAlpha,
                                             t.DestBlendAlpha, t.RenderTargetWriteMask};
        m_blend = FindOrCreate<GpuBlendState>(
            m_blendCache, key, desc,
            [&](const GpuBlendDesc& d, std::unique_ptr<GpuBlendState>* out) {
                return m_device->CreateBlendState(d, out);
            },
            "GR_D3D_Device->CreateBlendState", created);
        const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        context->OMSetBlendState(m_blend, factor, 0xFFFFFFFFu);
    }
    if (m_dirty & DIRTY_DEPTH_STENCIL) {
        const GpuDepthStencilDesc desc = DepthStencilDesc();
        const GpuDepthStencilOpDesc& f = desc.FrontFace;
        const std::array<uint32_t, 10> key = {
            desc.DepthEnable,      desc.DepthWriteMask,   desc.DepthFunc,          desc.StencilEnable,
            desc.StencilReadMask,  desc.StencilWriteMask, f.StencilFailOp,         f.StencilDepthFailOp,
            f.StencilPassOp,       f.StencilFunc};
        m_depthStencil = FindOrCreate<GpuDepthStencilState>(
            m_depthStencilCache, key, desc,
            [&](const GpuDepthStencilDesc& d, std::unique_ptr<GpuDepthStencilState>* out) {
                return m_device->CreateDepthStencilState(d, out);
            },
            "GR_D3D_Device->CreateDepthStencilState", created);
        context->OMSetDepthStencilState(m_depthStencil, static_cast<uint32_t>(m_values.stencilRef));
    }
    if (m_dirty & DIRTY_RASTERIZER) {
        const GpuRasterizerDesc desc = RasterizerDesc();
        const std::array<uint32_t, 2> key = {desc.FillMode, desc.CullMode};
        m_rasterizer = FindOrCreate<GpuRasterizerState>(
            m_rasterizerCache, key, desc,
            [&](const GpuRasterizerDesc& d, std::unique_ptr<GpuRasterizerState>* out) {
                return m_device->CreateRasterizerState(d, out);
            },
            "GR_D3D_Device->CreateRasterizerState", created);
        context->RSSetState(m_rasterizer);
    }
    if (m_dirty & DIRTY_SAMPLERS) {
        int highest = -1;
        for (int stage = 0; stage < DEVICE_SAMPLER_COUNT; ++stage) {
            const uint32_t bit = DIRTY_SAMPLER0 << stage;
            if (!(m_dirty & bit)) continue;
            const GpuSamplerDesc desc = SamplerDesc(stage);
            const std::array<uint32_t, 8> key = {desc.Filter,          desc.AddressU,   desc.AddressV,
                                                 desc.AddressW,        Bits(desc.MipLODBias),
                                                 desc.MaxAnisotropy,   Bits(desc.MinLOD),
                                                 Bits(desc.MaxLOD)};
            m_samplers[stage] = FindOrCreate<GpuSamplerState>(
                m_samplerCache, key, desc,
                [&](const GpuSamplerDesc& d, std::unique_ptr<GpuSamplerState>* out) {
                    return m_device->CreateSamplerState(d, out);
                },
                "", created);
            m_dirty &= ~bit;
            highest = stage;
        }
        if (highest >= 0) context->PSSetSamplers(0, static_cast<uint32_t>(highest + 1), m_samplers);
    }

    // The user shader's own buffers sit in the built-in slots: keep the
    // buffer bits so the built-in buffers go out again with the next built-in draw.
    m_dirty = builtIn ? 0 : (m_dirty & DIRTY_CONSTANT_BUFFERS);
}

void StateManagerM::ReleaseObjects()
{
    m_blend = nullptr;
    m_depthStencil = nullptr;
    m_rasterizer = nullptr;
    for (GpuSamplerState*& sampler : m_samplers) sampler = nullptr;
    m_blendCache.clear();
    m_depthStencilCache.clear();
    m_rasterizerCache.clear();
    m_samplerCache.clear();
    for (std::unique_ptr<GpuBuffer>& buffer : m_buffers) buffer.reset();
    // Re-created on demand: the next Apply sends everything again.
    m_dirty = DIRTY_BLEND | DIRTY_DEPTH_STENCIL | DIRTY_RASTERIZER | DIRTY_SAMPLERS |
              DIRTY_CONSTANT_BUFFERS;
}
