// Value types of the GPU device layer: result codes, formats, flags, enums and
// the descriptor structs that the creation and binding calls take. Every
// numeric value equals Direct3D 11's, the interface the renderer
// was designed against, so its tables of factors, functions and
// formats carry over unchanged; only the names differ (GPU_ prefix). Plain
// data only: nothing here owns anything or touches GL, any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>

// Negative results are failures, as Direct3D's result codes; GpuFailed tests it.
using GpuResult = int32_t;
constexpr GpuResult GPU_OK = 0;
constexpr GpuResult GPU_E_FAIL = int32_t(0x80004005u);
constexpr GpuResult GPU_E_INVALIDARG = int32_t(0x80070057u);
constexpr GpuResult GPU_E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr GpuResult GPU_ERROR_INVALID_CALL = int32_t(0x887A0001u);
// Never returned by this layer (a GL context here is not lost); kept so that
// the renderer's device-loss recovery reads and compiles as designed.
constexpr GpuResult GPU_ERROR_DEVICE_REMOVED = int32_t(0x887A0005u);
constexpr GpuResult GPU_ERROR_DEVICE_RESET = int32_t(0x887A0007u);
constexpr GpuResult GPU_ERROR_NOT_CURRENTLY_AVAILABLE = int32_t(0x887A0022u);
constexpr GpuResult GPU_STATUS_OCCLUDED = 0x087A0001;
inline bool GpuFailed(GpuResult result)
{
    return result < 0;
}

enum GpuFeatureLevel : uint32_t {
    GPU_FEATURE_LEVEL_9_1 = 0x9100,
    GPU_FEATURE_LEVEL_9_2 = 0x9200,
    GPU_FEATURE_LEVEL_9_3 = 0x9300,
    GPU_FEATURE_LEVEL_10_0 = 0xA000,
    GPU_FEATURE_LEVEL_10_1 = 0xA100,
    GPU_FEATURE_LEVEL_11_0 = 0xB000,
    GPU_FEATURE_LEVEL_11_1 = 0xB100,
};

enum GpuDriverType : uint32_t {
    GPU_DRIVER_TYPE_HARDWARE = 1,
    GPU_DRIVER_TYPE_WARP = 5,  // a software rasterizer
};

// The formats the renderer names. Vertex-only: the four float formats and
// R8G8B8A8_UINT. Texture-only: the depth, 16-bit and block-compressed ones.
enum GpuFormat : uint32_t {
    GPU_FORMAT_UNKNOWN = 0,
    GPU_FORMAT_R32G32B32A32_FLOAT = 2,
    GPU_FORMAT_R32G32B32_FLOAT = 6,
    GPU_FORMAT_R32G32_FLOAT = 16,
    GPU_FORMAT_R8G8B8A8_UNORM = 28,
    GPU_FORMAT_R8G8B8A8_UINT = 30,
    GPU_FORMAT_R32_FLOAT = 41,
    GPU_FORMAT_D24_UNORM_S8_UINT = 45,
    GPU_FORMAT_R16_FLOAT = 54,
    GPU_FORMAT_BC1_UNORM = 71,
    GPU_FORMAT_BC2_UNORM = 74,
    GPU_FORMAT_BC3_UNORM = 77,
    GPU_FORMAT_B5G6R5_UNORM = 85,
    GPU_FORMAT_B8G8R8A8_UNORM = 87,
};

enum GpuUsage : uint32_t {
    GPU_USAGE_DEFAULT = 0,
    GPU_USAGE_IMMUTABLE = 1,
    GPU_USAGE_DYNAMIC = 2,
    GPU_USAGE_STAGING = 3,
};

enum GpuBindFlag : uint32_t {
    GPU_BIND_VERTEX_BUFFER = 0x1,
    GPU_BIND_CONSTANT_BUFFER = 0x4,
    GPU_BIND_SHADER_RESOURCE = 0x8,
    GPU_BIND_RENDER_TARGET = 0x20,
    GPU_BIND_DEPTH_STENCIL = 0x40,
};

enum GpuCpuAccessFlag : uint32_t {
    GPU_CPU_ACCESS_WRITE = 0x10000,
    GPU_CPU_ACCESS_READ = 0x20000,
};

enum GpuMap : uint32_t {
    GPU_MAP_READ = 1,
    GPU_MAP_WRITE = 2,
    GPU_MAP_READ_WRITE = 3,
    GPU_MAP_WRITE_DISCARD = 4,
    GPU_MAP_WRITE_NO_OVERWRITE = 5,
};

enum GpuClearFlag : uint32_t {
    GPU_CLEAR_DEPTH = 0x1,
    GPU_CLEAR_STENCIL = 0x2,
};

enum GpuBlend : uint32_t {
    GPU_BLEND_ZERO = 1,
    GPU_BLEND_ONE = 2,
    GPU_BLEND_SRC_COLOR = 3,
    GPU_BLEND_INV_SRC_COLOR = 4,
    GPU_BLEND_SRC_ALPHA = 5,
    GPU_BLEND_INV_SRC_ALPHA = 6,
    GPU_BLEND_DEST_ALPHA = 7,
    GPU_BLEND_INV_DEST_ALPHA = 8,
    GPU_BLEND_DEST_COLOR = 9,
    GPU_BLEND_INV_DEST_COLOR = 10,
    GPU_BLEND_SRC_ALPHA_SAT = 11,
    GPU_BLEND_BLEND_FACTOR = 14,
    GPU_BLEND_INV_BLEND_FACTOR = 15,
};

enum GpuBlendOp : uint32_t {
    GPU_BLEND_OP_ADD = 1,
    GPU_BLEND_OP_SUBTRACT = 2,
    GPU_BLEND_OP_REV_SUBTRACT = 3,
    GPU_BLEND_OP_MIN = 4,
    GPU_BLEND_OP_MAX = 5,
};

enum GpuColorWriteEnable : uint8_t {
    GPU_COLOR_WRITE_ENABLE_RED = 1,
    GPU_COLOR_WRITE_ENABLE_GREEN = 2,
    GPU_COLOR_WRITE_ENABLE_BLUE = 4,
    GPU_COLOR_WRITE_ENABLE_ALPHA = 8,
    GPU_COLOR_WRITE_ENABLE_ALL = 15,
};

enum GpuComparisonFunc : uint32_t {
    GPU_COMPARISON_NEVER = 1,
    GPU_COMPARISON_LESS = 2,
    GPU_COMPARISON_EQUAL = 3,
    GPU_COMPARISON_LESS_EQUAL = 4,
    GPU_COMPARISON_GREATER = 5,
    GPU_COMPARISON_NOT_EQUAL = 6,
    GPU_COMPARISON_GREATER_EQUAL = 7,
    GPU_COMPARISON_ALWAYS = 8,
};

enum GpuStencilOp : uint32_t {
    GPU_STENCIL_OP_KEEP = 1,
    GPU_STENCIL_OP_ZERO = 2,
    GPU_STENCIL_OP_REPLACE = 3,
    GPU_STENCIL_OP_INCR_SAT = 4,
    GPU_STENCIL_OP_DECR_SAT = 5,
    GPU_STENCIL_OP_INVERT = 6,
    GPU_STENCIL_OP_INCR = 7,
    GPU_STENCIL_OP_DECR = 8,
};

enum GpuDepthWriteMask : uint32_t {
    GPU_DEPTH_WRITE_MASK_ZERO = 0,
    GPU_DEPTH_WRITE_MASK_ALL = 1,
};

enum GpuFillMode : uint32_t {
    GPU_FILL_WIREFRAME = 2,
    GPU_FILL_SOLID = 3,
};

enum GpuCullMode : uint32_t {
    GPU_CULL_NONE = 1,
    GPU_CULL_FRONT = 2,
    GPU_CULL_BACK = 3,
};

// Bit 0x1 linear mip, 0x4 linear magnification, 0x10 linear minification.
enum GpuFilter : uint32_t {
    GPU_FILTER_MIN_MAG_MIP_POINT = 0x00,
    GPU_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    GPU_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    GPU_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    GPU_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    GPU_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    GPU_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    GPU_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    GPU_FILTER_ANISOTROPIC = 0x55,
};

enum GpuTextureAddressMode : uint32_t {
    GPU_TEXTURE_ADDRESS_WRAP = 1,
    GPU_TEXTURE_ADDRESS_MIRROR = 2,
    GPU_TEXTURE_ADDRESS_CLAMP = 3,
    GPU_TEXTURE_ADDRESS_BORDER = 4,
};

enum GpuPrimitiveTopology : uint32_t {
    GPU_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    GPU_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    GPU_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    GPU_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    GPU_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};

enum GpuInputClassification : uint32_t {
    GPU_INPUT_PER_VERTEX_DATA = 0,
    GPU_INPUT_PER_INSTANCE_DATA = 1,  // refused: no instanced drawing here
};
constexpr uint32_t GPU_APPEND_ALIGNED_ELEMENT = 0xFFFFFFFFu;

enum GpuResourceDimension : uint32_t {
    GPU_RESOURCE_DIMENSION_BUFFER = 1,
    GPU_RESOURCE_DIMENSION_TEXTURE2D = 3,
};

enum GpuSrvDimension : uint32_t {
    GPU_SRV_DIMENSION_TEXTURE2D = 4,
    GPU_SRV_DIMENSION_TEXTURE2DMS = 6,
};
enum GpuRtvDimension : uint32_t {
    GPU_RTV_DIMENSION_TEXTURE2D = 4,
    GPU_RTV_DIMENSION_TEXTURE2DMS = 6,
};
enum GpuDsvDimension : uint32_t {
    GPU_DSV_DIMENSION_TEXTURE2D = 3,
    GPU_DSV_DIMENSION_TEXTURE2DMS = 5,
};

// Binding limits of the context.
constexpr uint32_t GPU_VERTEX_INPUT_SLOT_COUNT = 16;
constexpr uint32_t GPU_CONSTANT_BUFFER_SLOT_COUNT = 14;  // per stage
constexpr uint32_t GPU_SHADER_RESOURCE_SLOT_COUNT = 16;  // pixel stage; samplers alike
constexpr uint32_t GPU_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;

struct GpuSampleDesc {
    uint32_t Count = 1;
    uint32_t Quality = 0;
};

struct GpuTexture2DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MipLevels = 1;  // 0: the full chain down to 1 x 1
    uint32_t ArraySize = 1;  // must be 1
    GpuFormat Format = GPU_FORMAT_UNKNOWN;
    GpuSampleDesc SampleDesc;
    GpuUsage Usage = GPU_USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;  // must be 0
};

struct GpuBufferDesc {
    uint32_t ByteWidth = 0;
    GpuUsage Usage = GPU_USAGE_DEFAULT;
    uint32_t BindFlags = 0;  // exactly one of VERTEX_BUFFER and CONSTANT_BUFFER
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
    uint32_t StructureByteStride = 0;
};

struct GpuSubresourceData {
    const void* pSysMem = nullptr;
    uint32_t SysMemPitch = 0;  // bytes per row (per row of 4 x 4 blocks when compressed)
    uint32_t SysMemSlicePitch = 0;
};

struct GpuMappedSubresource {
    void* pData = nullptr;
    uint32_t RowPitch = 0;
    uint32_t DepthPitch = 0;
};

// Pixel (or byte, for buffers) ranges; right, bottom and back are exclusive.
struct GpuBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 1;
};

// Origin at the top-left pixel of the render target; depth 0 near, 1 far.
struct GpuViewport {
    float TopLeftX = 0.0f;
    float TopLeftY = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float MinDepth = 0.0f;
    float MaxDepth = 1.0f;
};

struct GpuRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct GpuInputElementDesc {
    const char* SemanticName = nullptr;  // compared without regard to case
    uint32_t SemanticIndex = 0;
    GpuFormat Format = GPU_FORMAT_UNKNOWN;
    uint32_t InputSlot = 0;
    uint32_t AlignedByteOffset = 0;  // or GPU_APPEND_ALIGNED_ELEMENT
    GpuInputClassification InputSlotClass = GPU_INPUT_PER_VERTEX_DATA;
    uint32_t InstanceDataStepRate = 0;
};

struct GpuRenderTargetBlendDesc {
    bool BlendEnable = false;
    GpuBlend SrcBlend = GPU_BLEND_ONE;
    GpuBlend DestBlend = GPU_BLEND_ZERO;
    GpuBlendOp BlendOp = GPU_BLEND_OP_ADD;
    GpuBlend SrcBlendAlpha = GPU_BLEND_ONE;
    GpuBlend DestBlendAlpha = GPU_BLEND_ZERO;
    GpuBlendOp BlendOpAlpha = GPU_BLEND_OP_ADD;
    uint8_t RenderTargetWriteMask = GPU_COLOR_WRITE_ENABLE_ALL;
};

// RenderTarget[0] applies to every bound target; IndependentBlendEnable is
// refused (GL 3.3 has one blend function for all draw buffers).
struct GpuBlendDesc {
    bool AlphaToCoverageEnable = false;
    bool IndependentBlendEnable = false;
    GpuRenderTargetBlendDesc RenderTarget[GPU_SIMULTANEOUS_RENDER_TARGET_COUNT];
};

struct GpuDepthStencilOpDesc {
    GpuStencilOp StencilFailOp = GPU_STENCIL_OP_KEEP;
    GpuStencilOp StencilDepthFailOp = GPU_STENCIL_OP_KEEP;
    GpuStencilOp StencilPassOp = GPU_STENCIL_OP_KEEP;
    GpuComparisonFunc StencilFunc = GPU_COMPARISON_ALWAYS;
};

struct GpuDepthStencilDesc {
    bool DepthEnable = true;
    GpuDepthWriteMask DepthWriteMask = GPU_DEPTH_WRITE_MASK_ALL;
    GpuComparisonFunc DepthFunc = GPU_COMPARISON_LESS;
    bool StencilEnable = false;
    uint8_t StencilReadMask = 0xFF;
    uint8_t StencilWriteMask = 0xFF;
    GpuDepthStencilOpDesc FrontFace;
    GpuDepthStencilOpDesc BackFace;
};

// Front faces are clockwise on screen unless FrontCounterClockwise. DepthBias
// maps to a polygon offset in units of the depth format's resolution and
// DepthBiasClamp must be 0 (GL 3.3 has no clamp).
struct GpuRasterizerDesc {
    GpuFillMode FillMode = GPU_FILL_SOLID;
    GpuCullMode CullMode = GPU_CULL_BACK;
    bool FrontCounterClockwise = false;
    int32_t DepthBias = 0;
    float DepthBiasClamp = 0.0f;
    float SlopeScaledDepthBias = 0.0f;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
    bool MultisampleEnable = false;
    bool AntialiasedLineEnable = false;
};

struct GpuSamplerDesc {
    GpuFilter Filter = GPU_FILTER_MIN_MAG_MIP_LINEAR;
    GpuTextureAddressMode AddressU = GPU_TEXTURE_ADDRESS_CLAMP;
    GpuTextureAddressMode AddressV = GPU_TEXTURE_ADDRESS_CLAMP;
    GpuTextureAddressMode AddressW = GPU_TEXTURE_ADDRESS_CLAMP;
    float MipLODBias = 0.0f;
    uint32_t MaxAnisotropy = 1;                               // clamped to 1..16
    GpuComparisonFunc ComparisonFunc = GPU_COMPARISON_NEVER;  // unused: no comparison filters
    float BorderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float MinLOD = -3.402823466e38f;
    float MaxLOD = 3.402823466e38f;
};

// View descriptions; a null description views the whole resource in its format.
struct GpuShaderResourceViewDesc {
    GpuFormat Format = GPU_FORMAT_UNKNOWN;
    GpuSrvDimension ViewDimension = GPU_SRV_DIMENSION_TEXTURE2D;
    struct {
        uint32_t MostDetailedMip = 0;      // must be 0
        uint32_t MipLevels = 0xFFFFFFFFu;  // must cover every level
    } Texture2D;
};

struct GpuRenderTargetViewDesc {
    GpuFormat Format = GPU_FORMAT_UNKNOWN;
    GpuRtvDimension ViewDimension = GPU_RTV_DIMENSION_TEXTURE2D;
    struct {
        uint32_t MipSlice = 0;
    } Texture2D;
};

struct GpuDepthStencilViewDesc {
    GpuFormat Format = GPU_FORMAT_UNKNOWN;
    GpuDsvDimension ViewDimension = GPU_DSV_DIMENSION_TEXTURE2D;
    uint32_t Flags = 0;  // must be 0 (no read-only depth)
    struct {
        uint32_t MipSlice = 0;
    } Texture2D;
};

// Names a GLSL identifier and says what Direct3D's compiled bytecode
// would have said about it: a uniform block's constant-buffer slot, a sampler
// uniform's texture-and-sampler slot, or a vertex input's semantic.
struct GpuShaderBinding {
    const char* Name = nullptr;
    const char* SemanticName = nullptr;  // vertex inputs only; null for blocks and samplers
    uint32_t Slot = 0;                   // block or sampler slot; semantic index for inputs
};

// GLSL 330 source of one stage (a "#version" line is optional) and the
// bindings of its names. Uniform blocks and sampler uniforms need an entry.
// A vertex input without one takes its own name as semantic, trailing digits
// as the index ("TEXCOORD1" is TEXCOORD, 1).
struct GpuShaderDesc {
    const char* Source = nullptr;
    size_t SourceLength = 0;  // 0: NUL-terminated
    const GpuShaderBinding* Bindings = nullptr;
    uint32_t BindingCount = 0;
};
