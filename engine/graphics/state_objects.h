// StateManagerM, the device side of the render states: the values the numbered
// render and sampler states mean for the device, the lights and the built-in
// constant buffers. Changes set dirty bits; Apply, just before each draw, binds
// state objects for the dirty groups and, for built-in shaders, uploads the
// dirty buffers. Objects are cached by description while the device lives, so
// equal states share one object. The values survive ReleaseObjects (device
// loss, shutdown). One global instance, g_StateManager; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/graphics/matrix.h"
#include "platform/gpu/gpu_objects.h"

class GpuDevice;

// Dirty flags: what Apply must still send.
enum StateDirty : uint32_t {
    DIRTY_TRANSFORM = 0x1,
    DIRTY_BLEND = 0x2,
    DIRTY_DEPTH_STENCIL = 0x4,
    DIRTY_RASTERIZER = 0x8,
    DIRTY_SAMPLER0 = 0x10, // << stage, stages 0..7
    DIRTY_SAMPLERS = 0xFF0,
    DIRTY_PIXEL = 0x1000,
    DIRTY_MATERIAL = 0x2000,
    DIRTY_LIGHTING = 0x4000,
    DIRTY_CONSTANT_BUFFERS = DIRTY_TRANSFORM | DIRTY_PIXEL | DIRTY_MATERIAL | DIRTY_LIGHTING,
};

constexpr int DEVICE_SAMPLER_COUNT = 8;
constexpr int LIGHT_COUNT = 8;

// The values SaveBlock copies: blend, depth, rasterizer, lighting, samplers,
// pixel, fog and stencil. Factors, comparisons and operations use the render
// states' numbering (which is the device layer's).
struct DeviceStateValues {
    struct Sampler {
        int32_t magFilter = 0, minFilter = 0, mipFilter = 0;
        int32_t addressU = 0, addressV = 0;
        float minLevel = 0.0f, maxLevel = 0.0f, levelBias = 0.0f;
        int32_t maxAnisotropy = 0;
    };
    int32_t colourSource = 2, colourDestination = 1;
    int32_t alphaSource = 0, alphaDestination = 0;
    int32_t writeMask = 0;
    bool blendEnable = false;
    bool depthEnable = true;
    int32_t depthFunc = 0;
    bool depthWrite = false;
    int32_t fillMode = 3;
    int32_t cullMode = 0;
    bool lightingEnable = true;
    Sampler samplers[DEVICE_SAMPLER_COUNT];
    bool alphaTestEnable = false;
    int32_t alphaRef = 0;
    bool fogEnable = false;
    int32_t fogColour = 0;
    float fogStart = 0.0f, fogEnd = 0.0f;
    bool stencilEnable = false;
    int32_t stencilRef = 0, stencilReadMask = 0, stencilWriteMask = 0;
    int32_t stencilFunc = 0, stencilFail = 0, stencilDepthFail = 0, stencilPass = 0;
};

struct DeviceLight {
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t kind = 0; // 0 directional, 1 point
    bool enabled = false;
    float position[3] = {}; // or the direction of a directional light
    float range = 0.0f;
};

// Contents of the built-in constant buffers, byte for byte.
struct TransformConstants {
    Matrix world, worldView, worldViewProjection;
};
struct VertexMaterialConstants {
    int32_t lightingEnable, fogEnable;
    float fogStart, rcpFogRange;
};
struct LightingConstants {
    float ambient[4];
    float directional[LIGHT_COUNT][8]; // {x, y, z, range, r, g, b, 1}
    float point[LIGHT_COUNT][8];
};
struct PixelConstants {
    int32_t fogEnable;
    float fogColour[3];
    int32_t alphaTestEnable;
    float alphaRef;
    int32_t pad[2];
};
static_assert(sizeof(TransformConstants) == 192 && sizeof(VertexMaterialConstants) == 16);
static_assert(sizeof(LightingConstants) == 528 && sizeof(PixelConstants) == 32);

class StateManagerM {
public:
    StateManagerM();
    ~StateManagerM();
    StateManagerM(const StateManagerM&) = delete;
    StateManagerM& operator=(const StateManagerM&) = delete;

    // The device objects are made on; null releases them first.
    void SetDevice(GpuDevice* device);

    // Render state n (numbering of render_state.h); others are ignored. In
    // old-format data files depth enable also sets depth write.
    void SetRenderState(int n, int32_t value);
    // k 0 mag, 1 min filter, 2 address u, 3 address v, 4 mip filter, 5 min
    // level, 6 max level, 7 level bias (float bits), 8 max anisotropy; k 9 and
    // stages above 7 are ignored. Marks the stage only while it has a texture.
    void SetSamplerState(int stage, int k, int32_t value);
    void SetDefaults();
    void SaveBlock();
    void RestoreBlock();

    // Lights 0..7 (others ignored by the two defines; EnableLight's caller
    // checks). Colours are engine colours: red in the low byte, alpha 1.0.
    void SetDirectionalLight(int light, float dx, float dy, float dz, uint32_t colour);
    void SetPointLight(int light, float x, float y, float z, float range, uint32_t colour);
    void EnableLight(int light, bool on);
    void SetAmbient(uint32_t colour);

    void MarkTransformDirty() { m_dirty |= DIRTY_TRANSFORM; }
    // A user shader drew over the built-in buffers' slots: send them again.
    void MarkConstantBuffersDirty() { m_dirty |= DIRTY_CONSTANT_BUFFERS; }
    // The texture table bound a texture to an empty stage: its sampler
    // states may be stale.
    void MarkSamplerDirty(int stage);

    // Brings the device up to date just before a draw: dirty state objects
    // (cached, then bound), and with a built-in shader the dirty constant
    // buffers. Nothing without a device or with nothing dirty.
    void Apply(bool builtIn);
    // Releases the constant buffers and every cached state object.
    void ReleaseObjects();

    // What the current values mean for the device.
    GpuBlendDesc BlendDesc() const;
    GpuDepthStencilDesc DepthStencilDesc() const;
    GpuRasterizerDesc RasterizerDesc() const;
    GpuSamplerDesc SamplerDesc(int stage) const;
    TransformConstants BuildTransformConstants() const;
    VertexMaterialConstants BuildVertexMaterialConstants() const;
    LightingConstants BuildLightingConstants() const;
    PixelConstants BuildPixelConstants() const;

    const DeviceStateValues& Values() const { return m_values; }
    const DeviceLight& Light(int light) const { return m_lights[light]; }
    // The ambient colour word as given (0xFFFFFFFF until set).
    uint32_t AmbientWord() const { return m_ambientWord; }
    uint32_t Dirty() const { return m_dirty; }

    // The objects bound by the last Apply (null before one).
    const GpuBlendState* CurrentBlendState() const { return m_blend; }
    const GpuDepthStencilState* CurrentDepthStencilState() const { return m_depthStencil; }
    const GpuRasterizerState* CurrentRasterizerState() const { return m_rasterizer; }
    const GpuSamplerState* CurrentSamplerState(int stage) const { return m_samplers[stage]; }

#ifdef ENGINE_TESTING_HOOKS
    struct TestCounters {
        uint32_t objectsCreated = 0;  // state objects of any kind
        uint32_t bufferUploads = 0;   // constant-buffer uploads
    };
    TestCounters testCounters;
#endif

private:
    template <class Object, size_t N>
    using Cache = std::map<std::array<uint32_t, N>, std::unique_ptr<Object>>;

    GpuBuffer* ConstantBuffer(int index, uint32_t bytes);
    void Upload(int index, const void* data, uint32_t bytes);

    GpuDevice* m_device = nullptr;
    DeviceStateValues m_values;
    DeviceStateValues m_saved;
    DeviceLight m_lights[LIGHT_COUNT];
    float m_ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_ambientWord = 0xFFFFFFFFu;
    uint32_t m_dirty = 0;

    // Not bounded: descriptions come from small value sets, the float levels
    // of the samplers being the only open-ended field.
    Cache<GpuBlendState, 6> m_blendCache;
    Cache<GpuDepthStencilState, 10> m_depthStencilCache;
    Cache<GpuRasterizerState, 2> m_rasterizerCache;
    Cache<GpuSamplerState, 8> m_samplerCache;
    GpuBlendState* m_blend = nullptr;
    GpuDepthStencilState* m_depthStencil = nullptr;
    GpuRasterizerState* m_rasterizer = nullptr;
    GpuSamplerState* m_samplers[DEVICE_SAMPLER_COUNT] = {};
    // Transform, vertex material, lighting, pixel material.
    std::unique_ptr<GpuBuffer> m_buffers[4];
};

extern StateManagerM g_StateManager;
