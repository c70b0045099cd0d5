#include "platform/gpu/gpu_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/assert.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_gl_state.h"
#include "platform/gpu/gpu_internal.h"

using gpu_gl::gl;

namespace {

// Fills slots startSlot .. startSlot+count-1 of one stage; null buffers
// unbind them all.
void BindConstantBuffers(GpuBuffer** slots, uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers)
{
    ENGINE_ASSERT(startSlot + count <= GPU_CONSTANT_BUFFER_SLOT_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        GpuBuffer* buffer = buffers != nullptr ? buffers[i] : nullptr;
        ENGINE_ASSERT(buffer == nullptr || buffer->GetDesc().BindFlags == GPU_BIND_CONSTANT_BUFFER);
        slots[startSlot + i] = buffer;
    }
}

constexpr GLenum kBlendFactors[] = {
    0,
    GL_ZERO,
    GL_ONE,
    GL_SRC_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA_SATURATE,
    0,
    0,
    GL_CONSTANT_COLOR,
    GL_ONE_MINUS_CONSTANT_COLOR,
};
constexpr GLenum kBlendOps[] = {0, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum kComparisons[] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Direct3D's saturating increments are GL's plain ones and its wrapping ones GL's _WRAP.
constexpr GLenum kStencilOps[] = {0,       GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// GL_POINTS is 0, the value of GL_NONE: an unknown topology answers this instead.
constexpr GLenum kNoTopology = 0xFFFFFFFFu;

GLenum Topology(GpuPrimitiveTopology topology)
{
    switch (topology) {
    case GPU_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case GPU_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case GPU_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case GPU_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return kNoTopology;
    }
}

bool UsesBlendFactor(const GpuRenderTargetBlendDesc& target)
{
    for (GpuBlend factor : {target.SrcBlend, target.DestBlend, target.SrcBlendAlpha, target.DestBlendAlpha})
        if (factor == GPU_BLEND_BLEND_FACTOR || factor == GPU_BLEND_INV_BLEND_FACTOR) return true;
    return false;
}

GLint Round(float value)
{
    return GLint(std::lround(value));
}

GpuTexture2D* TextureOf(GpuResource* resource)
{
    ENGINE_ASSERT(resource != nullptr && resource->GetType() == GPU_RESOURCE_DIMENSION_TEXTURE2D);
    return static_cast<GpuTexture2D*>(resource);
}

}  // namespace

GpuContext::GpuContext(GpuDevice* device) : m_device(device) {}

GpuContext::~GpuContext()
{
    for (uint32_t& sampler : m_samplers) {
        if (sampler != 0) m_device->ReleaseSampler(sampler);
        sampler = 0;
    }
}

// ---- binding ---------------------------------------------------------------

void GpuContext::IASetInputLayout(GpuInputLayout* layout)
{
    if (m_layout == layout) return;
    m_layout = layout;
    m_dirty |= kVertices;
}

void GpuContext::IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                    const uint32_t* strides, const uint32_t* offsets)
{
    ENGINE_ASSERT(startSlot + count <= GPU_VERTEX_INPUT_SLOT_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        VertexBinding& binding = m_vertexBuffers[startSlot + i];
        binding.buffer = buffers != nullptr ? buffers[i] : nullptr;
        binding.stride = strides != nullptr ? strides[i] : 0;
        binding.offset = offsets != nullptr ? offsets[i] : 0;
        ENGINE_ASSERT(binding.buffer == nullptr ||
                      binding.buffer->m_desc.BindFlags == GPU_BIND_VERTEX_BUFFER);
    }
    m_dirty |= kVertices;
}

void GpuContext::IASetPrimitiveTopology(GpuPrimitiveTopology topology)
{
    m_topology = topology;
}

void GpuContext::VSSetShader(GpuVertexShader* shader)
{
    if (m_vertexShader == shader) return;
    m_vertexShader = shader;
    m_dirty |= kProgram;
}

void GpuContext::PSSetShader(GpuPixelShader* shader)
{
    if (m_pixelShader == shader) return;
    m_pixelShader = shader;
    m_dirty |= kProgram;
}

void GpuContext::VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers)
{
    BindConstantBuffers(m_vertexConstants, startSlot, count, buffers);
    m_dirty |= kConstants;
}

void GpuContext::PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers)
{
    BindConstantBuffers(m_pixelConstants, startSlot, count, buffers);
    m_dirty |= kConstants;
}

void GpuContext::PSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views)
{
    ENGINE_ASSERT(startSlot + count <= GPU_SHADER_RESOURCE_SLOT_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        GpuShaderResourceView* view = views != nullptr ? views[i] : nullptr;
        // As in Direct3D, a texture bound as a render target reads as unbound.
        if (view != nullptr)
            for (GpuRenderTargetView* target : m_targets)
                if (target != nullptr && target->m_texture == view->m_texture) view = nullptr;
        m_resources[startSlot + i] = view;
    }
    m_dirty |= kTextures;
}

void GpuContext::PSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers)
{
    ENGINE_ASSERT(startSlot + count <= GPU_SHADER_RESOURCE_SLOT_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = samplers != nullptr && samplers[i] != nullptr ? samplers[i]->m_name : 0;
        uint32_t& bound = m_samplers[startSlot + i];
        if (bound == name) continue;
        // The context keeps the GL sampler alive while bound, as Direct3D keeps the object.
        if (name != 0) m_device->RetainSampler(name);
        if (bound != 0) m_device->ReleaseSampler(bound);
        bound = name;
    }
    m_dirty |= kSamplers;
}

void GpuContext::RSSetState(GpuRasterizerState* state)
{
    m_rasterizer = state != nullptr ? state->m_desc : GpuRasterizerDesc{};
    m_dirty |= kRasterizer | kScissor;
}

void GpuContext::RSSetViewports(uint32_t count, const GpuViewport* viewports)
{
    if (count == 0) return;
    m_viewport = viewports[0];
    m_dirty |= kViewport;
}

void GpuContext::RSSetScissorRects(uint32_t count, const GpuRect* rects)
{
    if (count == 0) return;
    m_scissor = rects[0];
    m_dirty |= kScissor;
}

void GpuContext::OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask)
{
    m_blend = state != nullptr ? state->m_desc : GpuBlendDesc{};
    static constexpr float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(m_blendFactor, blendFactor != nullptr ? blendFactor : kOnes, sizeof m_blendFactor);
    m_sampleMask = sampleMask;
    m_dirty |= kBlend;
}

void GpuContext::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef)
{
    m_depthStencil = state != nullptr ? state->m_desc : GpuDepthStencilDesc{};
    m_stencilRef = stencilRef;
    m_dirty |= kDepthStencil;
}

void GpuContext::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views,
                                    GpuDepthStencilView* depthView)
{
    ENGINE_ASSERT(count <= GPU_SIMULTANEOUS_RENDER_TARGET_COUNT);
    for (uint32_t i = 0; i < GPU_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        m_targets[i] = i < count && views != nullptr ? views[i] : nullptr;
    m_depthTarget = depthView;
    for (GpuShaderResourceView*& resource : m_resources) {
        if (resource == nullptr) continue;
        for (GpuRenderTargetView* target : m_targets)
            if (target != nullptr && target->m_texture == resource->m_texture) {
                resource = nullptr;
                m_dirty |= kTextures;
                break;
            }
    }
    UpdateTargets();
}

void GpuContext::UpdateTargets()
{
    GpuDevice::FramebufferKey key;
    GpuTexture2D* backBuffer = nullptr;
    bool any = false;
    for (uint32_t i = 0; i < GPU_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        if (m_targets[i] == nullptr) continue;
        any = true;
        if (m_targets[i]->m_texture->m_backBuffer) backBuffer = m_targets[i]->m_texture;
        key.colour[i] = m_targets[i]->m_texture;
        key.colourMip[i] = m_targets[i]->m_mipSlice;
    }
    if (m_depthTarget != nullptr) {
        any = true;
        key.depth = m_depthTarget->m_texture;
        key.depthMip = m_depthTarget->m_mipSlice;
    }
    m_hasTarget = false;
    if (!any) return;
    if (backBuffer != nullptr) {
        // The window's framebuffer takes no other attachment.
        ENGINE_ASSERT(key.colour[0] == backBuffer && m_depthTarget == nullptr &&
                      std::count(std::begin(key.colour), std::end(key.colour), nullptr) ==
                          GPU_SIMULTANEOUS_RENDER_TARGET_COUNT - 1);
        m_framebuffer = 0;
        m_flipped = false;
        m_targetHeight = backBuffer->m_desc.Height;
        m_hasTarget = true;
    } else {
        m_framebuffer = m_device->FramebufferFor(key);
        m_flipped = true;
        m_hasTarget = m_framebuffer != 0;
        if (!m_hasTarget) std::fprintf(stderr, "GPU: render targets that make no complete framebuffer\n");
    }
    // Winding, viewport and scissor rows depend on the target's orientation.
    m_dirty |= kRasterizer | kViewport | kScissor;
}

void GpuContext::Forget(const GpuObject* object)
{
    if (m_layout == object) m_layout = nullptr;
    if (m_vertexShader == object) m_vertexShader = nullptr;
    if (m_pixelShader == object) m_pixelShader = nullptr;
    for (VertexBinding& binding : m_vertexBuffers)
        if (binding.buffer == object) binding.buffer = nullptr;
    for (GpuBuffer*& buffer : m_vertexConstants)
        if (buffer == object) buffer = nullptr;
    for (GpuBuffer*& buffer : m_pixelConstants)
        if (buffer == object) buffer = nullptr;
    for (GpuShaderResourceView*& view : m_resources)
        if (view == object) view = nullptr;
    bool targetsChanged = false;
    for (GpuRenderTargetView*& view : m_targets)
        if (view == object) {
            view = nullptr;
            targetsChanged = true;
        }
    if (m_depthTarget == object) {
        m_depthTarget = nullptr;
        targetsChanged = true;
    }
    if (targetsChanged) UpdateTargets();
    // A new object may reuse a dead one's address or GL name: set everything up anew.
    ForgetVertexSetup();
    m_dirty |= kAll;
}

void GpuContext::ForgetProgram(const GpuProgram* program)
{
    if (m_program == program) m_program = nullptr;
    ForgetVertexSetup();
    m_dirty |= kProgram;
}

// ---- applying state at draw time ----------------------------------------

void GpuContext::ApplyBlend()
{
    GpuGlState& state = *m_device->m_state;
    const GpuRenderTargetBlendDesc& target = m_blend.RenderTarget[0];
    state.SetEnabled(GpuGlState::kBlend, target.BlendEnable);
    if (target.BlendEnable) {
        state.BlendFunc(kBlendFactors[target.SrcBlend], kBlendFactors[target.DestBlend],
                        kBlendFactors[target.SrcBlendAlpha], kBlendFactors[target.DestBlendAlpha]);
        state.BlendEquation(kBlendOps[target.BlendOp], kBlendOps[target.BlendOpAlpha]);
        if (UsesBlendFactor(target)) state.BlendColor(m_blendFactor);
    }
    state.ColorMask(target.RenderTargetWriteMask);
    state.SetEnabled(GpuGlState::kAlphaToCoverage, m_blend.AlphaToCoverageEnable);
    const bool masked = m_sampleMask != 0xFFFFFFFFu;
    state.SetEnabled(GpuGlState::kSampleMask, masked);
    if (masked) state.SampleMask(m_sampleMask);
}

void GpuContext::ApplyDepthStencil()
{
    GpuGlState& state = *m_device->m_state;
    const GpuDepthStencilDesc& desc = m_depthStencil;
    state.SetEnabled(GpuGlState::kDepthTest, desc.DepthEnable);
    if (desc.DepthEnable) {
        state.DepthFunc(kComparisons[desc.DepthFunc]);
        state.DepthMask(desc.DepthWriteMask == GPU_DEPTH_WRITE_MASK_ALL);
    }
    state.SetEnabled(GpuGlState::kStencilTest, desc.StencilEnable);
    if (desc.StencilEnable) {
        // GL's front faces are Direct3D's: the winding is chosen to match (ApplyRasterizer).
        const GpuDepthStencilOpDesc* faces[2] = {&desc.FrontFace, &desc.BackFace};
        for (int face = 0; face < 2; ++face) {
            const GpuDepthStencilOpDesc& op = *faces[face];
            state.StencilFunc(face, kComparisons[op.StencilFunc], GLint(m_stencilRef & 0xFF),
                              desc.StencilReadMask);
            state.StencilOp(face, kStencilOps[op.StencilFailOp], kStencilOps[op.StencilDepthFailOp],
                            kStencilOps[op.StencilPassOp]);
            state.StencilWriteMask(face, desc.StencilWriteMask);
        }
    }
}

void GpuContext::ApplyRasterizer()
{
    GpuGlState& state = *m_device->m_state;
    const GpuRasterizerDesc& desc = m_rasterizer;
    state.PolygonMode(desc.FillMode == GPU_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    state.SetEnabled(GpuGlState::kCullFace, desc.CullMode != GPU_CULL_NONE);
    if (desc.CullMode != GPU_CULL_NONE) state.CullFace(desc.CullMode == GPU_CULL_FRONT ? GL_FRONT : GL_BACK);
    // Direct3D's clockwise is clockwise on screen; a flipped target mirrors GL's view of it.
    state.FrontFace(desc.FrontCounterClockwise != m_flipped ? GL_CCW : GL_CW);
    const bool offset = desc.DepthBias != 0 || desc.SlopeScaledDepthBias != 0.0f;
    state.SetEnabled(GpuGlState::kPolygonOffsetFill, offset);
    state.SetEnabled(GpuGlState::kPolygonOffsetLine, offset);
    if (offset) state.PolygonOffset(desc.SlopeScaledDepthBias, float(desc.DepthBias));
    state.SetEnabled(GpuGlState::kDepthClamp, !desc.DepthClipEnable);
    state.SetEnabled(GpuGlState::kScissorTest, desc.ScissorEnable);
    // Triangles on multisampled targets are always multisampled, as in Direct3D;
    // the flag only picks the line algorithm.
    state.SetEnabled(GpuGlState::kLineSmooth, desc.AntialiasedLineEnable && !desc.MultisampleEnable);
}

void GpuContext::ApplyViewport()
{
    const GLint x = Round(m_viewport.TopLeftX);
    const GLint width = Round(m_viewport.Width);
    const GLint height = Round(m_viewport.Height);
    GLint y = Round(m_viewport.TopLeftY);
    if (!m_flipped) y = GLint(m_targetHeight) - y - height;
    GpuGlState& state = *m_device->m_state;
    state.Viewport(x, y, std::max(width, 0), std::max(height, 0));
    state.DepthRange(m_viewport.MinDepth, m_viewport.MaxDepth);
}

void GpuContext::ApplyScissor()
{
    const GLint width = std::max(m_scissor.right - m_scissor.left, 0);
    const GLint height = std::max(m_scissor.bottom - m_scissor.top, 0);
    const GLint y = m_flipped ? m_scissor.top : GLint(m_targetHeight) - m_scissor.bottom;
    m_device->m_state->Scissor(m_scissor.left, y, width, height);
}

void GpuContext::ApplyBindings()
{
    GpuGlState& state = *m_device->m_state;
    if (m_dirty & kTextures) {
        for (unsigned slot = 0; slot < GPU_SHADER_RESOURCE_SLOT_COUNT; ++slot) {
            const GpuShaderResourceView* view = m_resources[slot];
            if (view != nullptr)
                state.BindTexture(slot, view->m_texture->m_target, view->m_texture->m_name);
            else
                state.BindTexture(slot, GL_TEXTURE_2D, 0);
        }
    }
    if (m_dirty & kSamplers) {
        for (unsigned slot = 0; slot < GPU_SHADER_RESOURCE_SLOT_COUNT; ++slot)
            state.BindSampler(slot, m_samplers[slot] != 0 ? m_samplers[slot] : m_device->m_defaultSampler);
    }
    if (m_dirty & kConstants) {
        for (unsigned slot = 0; slot < GPU_CONSTANT_BUFFER_SLOT_COUNT; ++slot) {
            const GpuBuffer* vertex = m_vertexConstants[slot];
            const GpuBuffer* pixel = m_pixelConstants[slot];
            state.BindUniformBuffer(slot, vertex != nullptr ? vertex->m_name : 0);
            state.BindUniformBuffer(GPU_CONSTANT_BUFFER_SLOT_COUNT + slot,
                                    pixel != nullptr ? pixel->m_name : 0);
        }
    }
    m_dirty &= ~(kTextures | kSamplers | kConstants);
}

bool GpuContext::ApplyVertices(uint32_t* firstVertex)
{
    GpuGlState& state = *m_device->m_state;
    GpuProgram& program = *m_program;
    *firstVertex = 0;
    const GpuInputLayout::Element* matched[GpuGlState::kVertexAttribs] = {};
    bool oneSlot = true;
    for (size_t i = 0; i < program.inputs.size(); ++i) {
        const GpuProgram::Input& input = program.inputs[i];
        if (m_layout != nullptr)
            for (const GpuInputLayout::Element& element : m_layout->m_elements)
                if (element.semantic == input.semantic && element.index == input.index) matched[i] = &element;
        const VertexBinding* binding = matched[i] != nullptr ? &m_vertexBuffers[matched[i]->slot] : nullptr;
        if (binding == nullptr || binding->buffer == nullptr || binding->stride == 0) {
            if (!program.reported)
                std::fprintf(stderr,
                             "GPU: vertex input %s%u is not fed by the bound layout and buffers; "
                             "draws are skipped\n",
                             input.semantic.c_str(), input.index);
            program.reported = true;
            return false;
        }
        if (matched[i]->slot != matched[0]->slot) oneSlot = false;
    }

    AppliedVertices wanted;
    wanted.layout = m_layout;
    wanted.program = m_program;
    for (size_t i = 0; i < program.inputs.size(); ++i) {
        const uint32_t slot = matched[i]->slot;
        wanted.buffer[slot] = m_vertexBuffers[slot].buffer->m_name;
        wanted.stride[slot] = m_vertexBuffers[slot].stride;
        wanted.pointerOffset[slot] = m_vertexBuffers[slot].offset;
    }
    // A buffer offset of whole vertices becomes a first-vertex bias, so a ring
    // buffer filled at growing offsets needs no new attribute pointers.
    if (!program.inputs.empty() && oneSlot) {
        const uint32_t slot = matched[0]->slot;
        if (wanted.pointerOffset[slot] % wanted.stride[slot] == 0) {
            *firstVertex = wanted.pointerOffset[slot] / wanted.stride[slot];
            wanted.pointerOffset[slot] = 0;
        }
    }
    if (wanted == m_applied) return true;

    for (size_t i = 0; i < program.inputs.size(); ++i) {
        const GpuInputLayout::Element& element = *matched[i];
        const GpuFormatInfo& info = *GpuFormat_Find(element.format);
        const GLsizei stride = GLsizei(wanted.stride[element.slot]);
        const void* pointer =
            reinterpret_cast<const void*>(uintptr_t(wanted.pointerOffset[element.slot] + element.offset));
        state.BindArrayBuffer(wanted.buffer[element.slot]);
        if (program.inputs[i].integer)
            gl.VertexAttribIPointer(GLuint(i), info.components, info.componentType, stride, pointer);
        else
            gl.VertexAttribPointer(GLuint(i), info.components, info.componentType,
                                   info.normalized ? GL_TRUE : GL_FALSE, stride, pointer);
        state.SetVertexAttribEnabled(unsigned(i), true);
    }
    for (unsigned location = unsigned(program.inputs.size()); location < GpuGlState::kVertexAttribs;
         ++location)
        state.SetVertexAttribEnabled(location, false);
    m_applied = wanted;
    return true;
}

void GpuContext::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    const GLenum mode = Topology(m_topology);
    if (vertexCount == 0 || mode == kNoTopology || !m_hasTarget || m_vertexShader == nullptr ||
        m_pixelShader == nullptr)
        return;
    GpuGlState& state = *m_device->m_state;
    if ((m_dirty & kProgram) || m_program == nullptr) {
        m_program = m_device->ProgramFor(m_vertexShader, m_pixelShader);
        m_dirty &= ~kProgram;
    }
    if (m_program->failed) return;
    state.BindDrawFramebuffer(m_framebuffer);
    state.UseProgram(m_program->name);
    const float flip = m_flipped ? -1.0f : 1.0f;
    if (m_program->flip != flip) {
        gl.Uniform1f(m_program->flipLocation, flip);
        m_program->flip = flip;
    }
    if (m_dirty & kBlend) ApplyBlend();
    if (m_dirty & kDepthStencil) ApplyDepthStencil();
    if (m_dirty & kRasterizer) ApplyRasterizer();
    if (m_dirty & kViewport) ApplyViewport();
    if ((m_dirty & kScissor) && m_rasterizer.ScissorEnable) {
        ApplyScissor();
        m_dirty &= ~kScissor;
    }
    m_dirty &= ~(kBlend | kDepthStencil | kRasterizer | kViewport);
    ApplyBindings();
    uint32_t firstVertex = 0;
    if (!ApplyVertices(&firstVertex)) return;
    m_dirty &= ~kVertices;
    gl.DrawArrays(mode, GLint(firstVertex + startVertex), GLsizei(vertexCount));
}

// ---- clears ----------------------------------------------------------------

void GpuContext::PrepareForClear()
{
    // Clears ignore the scissor rectangle and every write mask; the next draw restores them.
    GpuGlState& state = *m_device->m_state;
    state.SetEnabled(GpuGlState::kScissorTest, false);
    state.ColorMask(15);
    state.DepthMask(true);
    state.StencilWriteMask(0, 0xFF);
    state.StencilWriteMask(1, 0xFF);
    m_dirty |= kRasterizer | kBlend | kDepthStencil;
}

void GpuContext::ClearRenderTargetView(GpuRenderTargetView* view, const float colour[4])
{
    ENGINE_ASSERT(view != nullptr && colour != nullptr);
    GLint drawBuffer = 0;
    GLuint framebuffer = 0;
    if (!view->m_texture->m_backBuffer) {
        GpuDevice::FramebufferKey key;
        key.colour[0] = view->m_texture;
        key.colourMip[0] = view->m_mipSlice;
        framebuffer = GLuint(-1);
        if (m_hasTarget)
            for (uint32_t i = 0; i < GPU_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
                if (m_targets[i] != nullptr && m_targets[i]->m_texture == view->m_texture &&
                    m_targets[i]->m_mipSlice == view->m_mipSlice) {
                    framebuffer = m_framebuffer;
                    drawBuffer = GLint(i);
                    break;
                }
        if (framebuffer == GLuint(-1)) framebuffer = m_device->FramebufferFor(key);
        if (framebuffer == 0) return;
    }
    m_device->m_state->BindDrawFramebuffer(framebuffer);
    PrepareForClear();
    if (framebuffer != 0) {
        gl.ClearBufferfv(GL_COLOR, drawBuffer, colour);
    } else {
        // Mesa's offscreen window surfaces ignore ClearBuffer on the default framebuffer.
        gl.ClearColor(colour[0], colour[1], colour[2], colour[3]);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
}

void GpuContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth,
                                       uint8_t stencil)
{
    ENGINE_ASSERT(view != nullptr);
    if ((clearFlags & (GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL)) == 0) return;
    GLuint framebuffer = 0;
    if (m_hasTarget && m_depthTarget != nullptr && m_depthTarget->m_texture == view->m_texture &&
        m_depthTarget->m_mipSlice == view->m_mipSlice) {
        framebuffer = m_framebuffer;
    } else {
        GpuDevice::FramebufferKey key;
        key.depth = view->m_texture;
        key.depthMip = view->m_mipSlice;
        framebuffer = m_device->FramebufferFor(key);
        if (framebuffer == 0) return;
    }
    m_device->m_state->BindDrawFramebuffer(framebuffer);
    PrepareForClear();
    const GLint stencilValue = stencil;
    if ((clearFlags & GPU_CLEAR_DEPTH) && (clearFlags & GPU_CLEAR_STENCIL))
        gl.ClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencilValue);
    else if (clearFlags & GPU_CLEAR_DEPTH)
        gl.ClearBufferfv(GL_DEPTH, 0, &depth);
    else
        gl.ClearBufferiv(GL_STENCIL, 0, &stencilValue);
}

// ---- resources -------------------------------------------------------------

GpuResult GpuContext::Map(GpuResource* resource, uint32_t subresource, GpuMap mapType, uint32_t mapFlags,
                          GpuMappedSubresource* mapped)
{
    ENGINE_ASSERT(resource != nullptr && mapped != nullptr);
    *mapped = GpuMappedSubresource{};
    if (mapFlags != 0) return GPU_E_INVALIDARG;
    if (resource->GetType() == GPU_RESOURCE_DIMENSION_BUFFER) {
        GpuBuffer* buffer = static_cast<GpuBuffer*>(resource);
        const bool writeMap = mapType == GPU_MAP_WRITE_DISCARD || mapType == GPU_MAP_WRITE_NO_OVERWRITE;
        if (buffer->m_desc.Usage != GPU_USAGE_DYNAMIC || !writeMap || subresource != 0 || buffer->m_mapped)
            return GPU_E_INVALIDARG;
        const GLbitfield keep = mapType == GPU_MAP_WRITE_DISCARD ? GLbitfield(GL_MAP_INVALIDATE_BUFFER_BIT)
                                                                 : GLbitfield(GL_MAP_UNSYNCHRONIZED_BIT);
        const GLbitfield access = GL_MAP_WRITE_BIT | keep;
        m_device->m_state->BindCopyWriteBuffer(buffer->m_name);
        void* data = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(buffer->m_desc.ByteWidth), access);
        if (data == nullptr) return GPU_E_OUTOFMEMORY;
        buffer->m_mapped = true;
        mapped->pData = data;
        mapped->RowPitch = buffer->m_desc.ByteWidth;
        mapped->DepthPitch = buffer->m_desc.ByteWidth;
        return GPU_OK;
    }
    GpuTexture2D* texture = TextureOf(resource);
    const GpuTexture2DDesc& desc = texture->m_desc;
    uint32_t needed = 0;
    if (mapType == GPU_MAP_READ || mapType == GPU_MAP_READ_WRITE) needed |= GPU_CPU_ACCESS_READ;
    if (mapType == GPU_MAP_WRITE || mapType == GPU_MAP_READ_WRITE) needed |= GPU_CPU_ACCESS_WRITE;
    if (desc.Usage != GPU_USAGE_STAGING || needed == 0 || (desc.CPUAccessFlags & needed) != needed ||
        subresource >= desc.MipLevels)
        return GPU_E_INVALIDARG;
    const GpuFormatInfo& info = *GpuFormat_Find(desc.Format);
    const uint32_t rowBytes = GpuFormat_RowBytes(info, GpuMipSize(desc.Width, subresource));
    mapped->pData = texture->m_staging[subresource].data();
    mapped->RowPitch = rowBytes;
    mapped->DepthPitch = uint32_t(texture->m_staging[subresource].size());
    return GPU_OK;
}

void GpuContext::Unmap(GpuResource* resource, uint32_t subresource)
{
    ENGINE_ASSERT(resource != nullptr);
    if (resource->GetType() != GPU_RESOURCE_DIMENSION_BUFFER) return;  // staging memory stays where it is
    GpuBuffer* buffer = static_cast<GpuBuffer*>(resource);
    ENGINE_ASSERT(buffer->m_mapped && subresource == 0);
    m_device->m_state->BindCopyWriteBuffer(buffer->m_name);
    gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    buffer->m_mapped = false;
}

void GpuContext::UpdateSubresource(GpuResource* resource, uint32_t subresource, const GpuBox* box,
                                   const void* data, uint32_t rowPitch, uint32_t depthPitch)
{
    ENGINE_ASSERT(resource != nullptr && data != nullptr);
    if (resource->GetType() == GPU_RESOURCE_DIMENSION_BUFFER) {
        GpuBuffer* buffer = static_cast<GpuBuffer*>(resource);
        ENGINE_ASSERT(buffer->m_desc.Usage == GPU_USAGE_DEFAULT && subresource == 0);
        const uint32_t begin = box != nullptr ? box->left : 0;
        const uint32_t end = box != nullptr ? box->right : buffer->m_desc.ByteWidth;
        ENGINE_ASSERT(begin <= end && end <= buffer->m_desc.ByteWidth);
        m_device->m_state->BindCopyWriteBuffer(buffer->m_name);
        gl.BufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(begin), GLsizeiptr(end - begin), data);
        return;
    }
    GpuTexture2D* texture = TextureOf(resource);
    const GpuTexture2DDesc& desc = texture->m_desc;
    ENGINE_ASSERT(desc.Usage == GPU_USAGE_DEFAULT && desc.SampleDesc.Count == 1 && !texture->m_backBuffer &&
                  subresource < desc.MipLevels);
    const uint32_t width = GpuMipSize(desc.Width, subresource);
    const uint32_t height = GpuMipSize(desc.Height, subresource);
    GpuBox region{0, 0, 0, width, height, 1};
    if (box != nullptr) region = *box;
    ENGINE_ASSERT(region.left <= region.right && region.right <= width && region.top <= region.bottom &&
                  region.bottom <= height);
    if (region.left == region.right || region.top == region.bottom) return;
    m_device->UploadRegion(texture, subresource, region.left, region.top, region.right - region.left,
                           region.bottom - region.top, data, rowPitch);
}

void GpuContext::CopySubresourceRegion(GpuResource* dst, uint32_t dstSubresource, uint32_t dstX,
                                       uint32_t dstY, uint32_t dstZ, GpuResource* src,
                                       uint32_t srcSubresource, const GpuBox* srcBox)
{
    GpuTexture2D* target = TextureOf(dst);
    GpuTexture2D* source = TextureOf(src);
    const GpuTexture2DDesc& targetDesc = target->m_desc;
    const GpuTexture2DDesc& sourceDesc = source->m_desc;
    const GpuFormatInfo& targetInfo = *GpuFormat_Find(targetDesc.Format);
    [[maybe_unused]] const GpuFormatInfo& sourceInfo = *GpuFormat_Find(sourceDesc.Format);
    ENGINE_ASSERT(dstZ == 0 && dstSubresource < targetDesc.MipLevels &&
                  srcSubresource < sourceDesc.MipLevels);
    ENGINE_ASSERT(targetInfo.bytesPerPixel != 0 && targetInfo.bytesPerPixel == sourceInfo.bytesPerPixel &&
                  !targetInfo.depth && !sourceInfo.depth);
    ENGINE_ASSERT(targetDesc.SampleDesc.Count == 1 && sourceDesc.SampleDesc.Count == 1);
    const uint32_t sourceWidth = GpuMipSize(sourceDesc.Width, srcSubresource);
    const uint32_t sourceHeight = GpuMipSize(sourceDesc.Height, srcSubresource);
    GpuBox box{0, 0, 0, sourceWidth, sourceHeight, 1};
    if (srcBox != nullptr) box = *srcBox;
    ENGINE_ASSERT(box.left <= box.right && box.right <= sourceWidth && box.top <= box.bottom &&
                  box.bottom <= sourceHeight);
    const uint32_t width = box.right - box.left;
    const uint32_t height = box.bottom - box.top;
    ENGINE_ASSERT(dstX + width <= GpuMipSize(targetDesc.Width, dstSubresource) &&
                  dstY + height <= GpuMipSize(targetDesc.Height, dstSubresource));
    if (width == 0 || height == 0) return;

    const uint32_t pixel = targetInfo.bytesPerPixel;
    const bool sourceStaging = sourceDesc.Usage == GPU_USAGE_STAGING;
    const bool targetStaging = targetDesc.Usage == GPU_USAGE_STAGING;
    const uint32_t sourcePitch = sourceWidth * pixel;
    const uint32_t targetPitch = GpuMipSize(targetDesc.Width, dstSubresource) * pixel;
    GpuGlState& state = *m_device->m_state;

    if (sourceStaging) {
        const uint8_t* from =
            source->m_staging[srcSubresource].data() + size_t(box.top) * sourcePitch + box.left * pixel;
        if (targetStaging) {
            uint8_t* to =
                target->m_staging[dstSubresource].data() + size_t(dstY) * targetPitch + dstX * pixel;
            for (uint32_t row = 0; row < height; ++row)
                std::memcpy(to + size_t(row) * targetPitch, from + size_t(row) * sourcePitch,
                            size_t(width) * pixel);
        } else {
            m_device->UploadRegion(target, dstSubresource, dstX, dstY, width, height, from, sourcePitch);
        }
        return;
    }

    if (target->m_backBuffer) {
        // Into the window: one blit from the scratch read framebuffer, rows
        // turned over (the window's run bottom-up).
        ENGINE_ASSERT(!sourceStaging && !source->m_backBuffer && dstSubresource == 0);
        state.BindReadFramebuffer(m_device->m_readFramebuffer);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->m_name,
                                GLint(srcSubresource));
        const GLint top = GLint(targetDesc.Height) - GLint(dstY);
        BlitTo(0, 0, GLint(box.left), GLint(box.top), GLint(box.right), GLint(box.bottom), GLint(dstX), top,
               GLint(dstX + width), top - GLint(height));
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        return;
    }

    // The source is on the GPU: read it through the scratch framebuffer (or the window's).
    if (source->m_backBuffer) {
        state.BindReadFramebuffer(0);
        gl.ReadBuffer(GL_BACK);
    } else {
        state.BindReadFramebuffer(m_device->m_readFramebuffer);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->m_name,
                                GLint(srcSubresource));
    }
    // The window's rows run bottom-up; everything else is stored top row first.
    auto sourceRow = [&](uint32_t row) {
        return source->m_backBuffer ? GLint(sourceHeight - 1 - (box.top + row)) : GLint(box.top + row);
    };
    if (targetStaging) {
        uint8_t* to = target->m_staging[dstSubresource].data() + size_t(dstY) * targetPitch + dstX * pixel;
        state.PackRowLength(GLint(targetPitch / pixel));
        if (source->m_backBuffer) {
            for (uint32_t row = 0; row < height; ++row)
                gl.ReadPixels(GLint(box.left), sourceRow(row), GLsizei(width), 1, targetInfo.pixelFormat,
                              targetInfo.pixelType, to + size_t(row) * targetPitch);
        } else {
            gl.ReadPixels(GLint(box.left), GLint(box.top), GLsizei(width), GLsizei(height),
                          targetInfo.pixelFormat, targetInfo.pixelType, to);
        }
    } else if (!source->m_backBuffer) {
        // Texture to texture: a blit between the scratch framebuffers, which
        // leaves every texture binding as it was.
        BlitTo(target->m_name, dstSubresource, GLint(box.left), GLint(box.top), GLint(box.right), GLint(box.bottom),
               GLint(dstX), GLint(dstY), GLint(dstX + width), GLint(dstY + height));
    } else {
        state.BindTexture(GpuGlState::kUploadUnit, GL_TEXTURE_2D, target->m_name);
        for (uint32_t row = 0; row < height; ++row)
            gl.CopyTexSubImage2D(GL_TEXTURE_2D, GLint(dstSubresource), GLint(dstX), GLint(dstY + row),
                                 GLint(box.left), sourceRow(row), GLsizei(width), 1);
    }
    // Detached so that the scratch framebuffer keeps no deleted texture alive.
    if (!source->m_backBuffer)
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

void GpuContext::ResolveSubresource(GpuResource* dst, uint32_t dstSubresource, GpuResource* src,
                                    uint32_t srcSubresource, GpuFormat format)
{
    GpuTexture2D* target = TextureOf(dst);
    GpuTexture2D* source = TextureOf(src);
    const GpuTexture2DDesc& targetDesc = target->m_desc;
    [[maybe_unused]] const GpuTexture2DDesc& sourceDesc = source->m_desc;
    ENGINE_ASSERT(sourceDesc.SampleDesc.Count > 1 && targetDesc.SampleDesc.Count == 1 &&
                  srcSubresource == 0 && dstSubresource < targetDesc.MipLevels && !target->m_backBuffer &&
                  targetDesc.Usage == GPU_USAGE_DEFAULT);
    ENGINE_ASSERT(format == targetDesc.Format && format == sourceDesc.Format);
    const uint32_t width = GpuMipSize(targetDesc.Width, dstSubresource);
    const uint32_t height = GpuMipSize(targetDesc.Height, dstSubresource);
    ENGINE_ASSERT(width == sourceDesc.Width && height == sourceDesc.Height);
    GpuGlState& state = *m_device->m_state;
    state.BindReadFramebuffer(m_device->m_readFramebuffer);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                            source->m_name, 0);
    BlitTo(target->m_name, dstSubresource, 0, 0, GLint(width), GLint(height), 0, 0, GLint(width), GLint(height));
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, 0, 0);
}

void GpuContext::BlitTo(uint32_t target, uint32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t u0,
                        int32_t v0, int32_t u1, int32_t v1)
{
    GpuGlState& state = *m_device->m_state;
    if (target != 0) {
        state.BindDrawFramebuffer(m_device->m_writeFramebuffer);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, GLint(level));
    } else {
        state.BindDrawFramebuffer(0);
    }
    state.SetEnabled(GpuGlState::kScissorTest, false);
    state.ColorMask(15);
    m_dirty |= kRasterizer | kBlend;
    gl.BlitFramebuffer(x0, y0, x1, y1, u0, v0, u1, v1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (target != 0) gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

void GpuContext::Flush()
{
    gl.Flush();
}
