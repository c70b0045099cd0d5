// GpuContext: the device's immediate context. Bind calls only record what is
// asked (as Direct3D's deferred state); Draw and the clears bring the GL
// state up to date through the device's state shadow, so a GL call is made
// only for a value that really changed and re-binding the same or an equal
// state object costs nothing. Owned by the GpuDevice (GetImmediateContext);
// it holds bound objects by pointer without owning them: an object destroyed
// while bound is unbound first. Main thread only.
//
// Conventions kept from Direct3D (the layer converts for GL):
// - render targets: row 0 is the top row; viewports and scissor rectangles
//   count from the top-left; clip-space y points up, depth runs 0 (near) to 1;
// - clears ignore the scissor rectangle, the colour write mask and the depth
//   and stencil write masks;
// - textures sample with v = 0 at row 0 of their data; a texture with one
//   mip level samples with any mip filter;
// - Map of a DYNAMIC buffer: WRITE_DISCARD gives fresh storage, WRITE_NO_OVERWRITE
//   keeps the contents (the caller writes only where no pending draw reads);
//   Map of a STAGING texture reads what the last copy into it brought.
//
// Constant buffers are std140 uniform blocks. Offsets agree with Direct3D's
// packing when every vector starts on its own alignment (vec2: 8 bytes,
// vec3/vec4: 16) and every array or struct member starts and ends on a
// 16-byte boundary; std140 never packs a vec2/vec3 after a scalar into the
// same 16 bytes and never packs a member into the tail of an array's last
// element, where Direct3D's packing does. Arrays of scalars or vectors keep
// a 16-byte element stride in both. Matrices are column-major unless declared
// layout(row_major), as in Direct3D's shaders. Slots: each stage has 14
// (vertex slot n and pixel slot n are distinct bindings). Members of blocks
// without an instance name share one name space across both stages (a GL
// rule): per-stage blocks with equal member names need instance names.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu_objects.h"
#include "platform/gpu/gpu_types.h"

class GpuDevice;
struct GpuProgram;

class GpuContext {
public:
    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    void IASetInputLayout(GpuInputLayout* layout);
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                            const uint32_t* strides, const uint32_t* offsets);
    void IASetPrimitiveTopology(GpuPrimitiveTopology topology);

    void VSSetShader(GpuVertexShader* shader);
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers);
    void PSSetShader(GpuPixelShader* shader);
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers);
    // Slot n is texture unit n and sampler n (Direct3D's t and s registers
    // coincide); a null sampler means the default description.
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views);
    void PSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers);

    // Null binds the default description. Only viewport 0 and rectangle 0 are used.
    void RSSetState(GpuRasterizerState* state);
    void RSSetViewports(uint32_t count, const GpuViewport* viewports);
    void RSSetScissorRects(uint32_t count, const GpuRect* rects);

    // A null blendFactor means (1, 1, 1, 1).
    void OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef);
    // Up to 8 colour views (null entries allowed) and a depth view. The back
    // buffer's view can only be bound alone, without a depth view (it is the
    // window's own framebuffer). Views of textures bound here are unbound from
    // the pixel stage, as Direct3D does.
    void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views,
                            GpuDepthStencilView* depthView);

    void ClearRenderTargetView(GpuRenderTargetView* view, const float colour[4]);
    void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil);
    // Draws nothing without both shaders, a bound target, or an input layout
    // that feeds every vertex input (a linking failure is printed once).
    void Draw(uint32_t vertexCount, uint32_t startVertex);

    GpuResult Map(GpuResource* resource, uint32_t subresource, GpuMap mapType, uint32_t mapFlags,
                  GpuMappedSubresource* mapped);
    void Unmap(GpuResource* resource, uint32_t subresource);
    // DEFAULT resources only; a null box is the whole subresource (buffers: bytes).
    void UpdateSubresource(GpuResource* resource, uint32_t subresource, const GpuBox* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch);
    // Texture to texture of equal pixel size (either may be STAGING; the source
    // or, from a DEFAULT texture, the target may be the back buffer); buffers
    // are not copied. dstZ must be 0.
    void CopySubresourceRegion(GpuResource* dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                               uint32_t dstZ, GpuResource* src, uint32_t srcSubresource,
                               const GpuBox* srcBox);
    // Multisampled source into a single-sampled texture of the same size.
    void ResolveSubresource(GpuResource* dst, uint32_t dstSubresource, GpuResource* src,
                            uint32_t srcSubresource, GpuFormat format);
    void Flush();

private:
    friend class GpuDevice;
    friend class GpuSwapChain;
    explicit GpuContext(GpuDevice* device);
    // Blits the rectangle (x0, y0)..(x1, y1) of the bound read framebuffer
    // to (u0, v0)..(u1, v1) of the window (target 0) or of the target
    // texture's level through the scratch draw framebuffer, without the
    // scissor test and with every channel written; the next draw restores
    // both.
    void BlitTo(uint32_t target, uint32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t u0,
                int32_t v0, int32_t u1, int32_t v1);

    enum Dirty : uint32_t {
        kBlend = 1u << 0,
        kDepthStencil = 1u << 1,
        kRasterizer = 1u << 2,
        kViewport = 1u << 3,
        kScissor = 1u << 4,
        kTextures = 1u << 5,
        kSamplers = 1u << 6,
        kConstants = 1u << 7,
        kVertices = 1u << 8,
        kProgram = 1u << 9,
        kAll = (1u << 10) - 1,
    };
    struct VertexBinding {
        GpuBuffer* buffer = nullptr;
        uint32_t stride = 0;
        uint32_t offset = 0;
    };
    // The attribute set-up last given to GL, compared before re-issuing it.
    struct AppliedVertices {
        const GpuInputLayout* layout = nullptr;
        const GpuProgram* program = nullptr;
        uint32_t buffer[GPU_VERTEX_INPUT_SLOT_COUNT] = {};
        uint32_t stride[GPU_VERTEX_INPUT_SLOT_COUNT] = {};
        uint32_t pointerOffset[GPU_VERTEX_INPUT_SLOT_COUNT] = {};
        bool operator==(const AppliedVertices&) const = default;
    };

    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRasterizer();
    void ApplyViewport();
    void ApplyScissor();
    void ApplyBindings();
    // False when the layout does not feed the program; *firstVertex receives
    // the whole-vertex part of the buffer offset when it is drawn as a bias.
    bool ApplyVertices(uint32_t* firstVertex);
    void UpdateTargets();
    void PrepareForClear();

    // Called from the device when objects die.
    void Forget(const GpuObject* object);
    void ForgetProgram(const GpuProgram* program);
    void ForgetVertexSetup() { m_applied = AppliedVertices{}; }

    GpuDevice* m_device;
    uint32_t m_dirty = kAll;

    GpuInputLayout* m_layout = nullptr;
    VertexBinding m_vertexBuffers[GPU_VERTEX_INPUT_SLOT_COUNT];
    GpuPrimitiveTopology m_topology = GPU_PRIMITIVE_TOPOLOGY_UNDEFINED;
    GpuVertexShader* m_vertexShader = nullptr;
    GpuPixelShader* m_pixelShader = nullptr;
    GpuProgram* m_program = nullptr;
    GpuBuffer* m_vertexConstants[GPU_CONSTANT_BUFFER_SLOT_COUNT] = {};
    GpuBuffer* m_pixelConstants[GPU_CONSTANT_BUFFER_SLOT_COUNT] = {};
    GpuShaderResourceView* m_resources[GPU_SHADER_RESOURCE_SLOT_COUNT] = {};
    uint32_t m_samplers[GPU_SHADER_RESOURCE_SLOT_COUNT] = {};  // GL names, each retained

    GpuRasterizerDesc m_rasterizer;
    GpuViewport m_viewport;
    GpuRect m_scissor;
    GpuBlendDesc m_blend;
    float m_blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_sampleMask = 0xFFFFFFFFu;
    GpuDepthStencilDesc m_depthStencil;
    uint32_t m_stencilRef = 0;

    GpuRenderTargetView* m_targets[GPU_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    GpuDepthStencilView* m_depthTarget = nullptr;
    uint32_t m_framebuffer = 0;   // GL name for the bound views
    bool m_hasTarget = false;     // a complete framebuffer is bound
    bool m_flipped = true;        // texture targets: y flipped in clip space
    uint32_t m_targetHeight = 0;  // back buffer height, for converting rows
    AppliedVertices m_applied;
    uint32_t m_attribsEnabled = 0;  // locations enabled in GL
};
