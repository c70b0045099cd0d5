#include "platform/gpu/gpu_gl_state.h"

#include <cstring>

using gpu_gl::gl;

namespace {

constexpr GLenum kCapNames[GpuGlState::kCapCount] = {
    GL_BLEND,
    GL_DEPTH_TEST,
    GL_STENCIL_TEST,
    GL_CULL_FACE,
    GL_SCISSOR_TEST,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,
    GL_DEPTH_CLAMP,
    GL_MULTISAMPLE,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_LINE_SMOOTH,
    GL_SAMPLE_MASK,
};
constexpr GLenum kFaces[2] = {GL_FRONT, GL_BACK};

}  // namespace

void GpuGlState::Init()
{
    m_caps[kMultisample] = true;  // the only capability GL starts with enabled
    gl.Disable(GL_DITHER);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
}

void GpuGlState::SetEnabled(Cap cap, bool on)
{
    if (m_caps[cap] == on) return;
    m_caps[cap] = on;
    on ? gl.Enable(kCapNames[cap]) : gl.Disable(kCapNames[cap]);
    Count();
}

void GpuGlState::BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha)
{
    const GLenum wanted[4] = {srcRgb, dstRgb, srcAlpha, dstAlpha};
    if (std::memcmp(m_blendFunc, wanted, sizeof wanted) == 0) return;
    std::memcpy(m_blendFunc, wanted, sizeof wanted);
    gl.BlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    Count();
}

void GpuGlState::BlendEquation(GLenum rgb, GLenum alpha)
{
    if (m_blendEquation[0] == rgb && m_blendEquation[1] == alpha) return;
    m_blendEquation[0] = rgb;
    m_blendEquation[1] = alpha;
    gl.BlendEquationSeparate(rgb, alpha);
    Count();
}

void GpuGlState::BlendColor(const float colour[4])
{
    if (std::memcmp(m_blendColour, colour, sizeof m_blendColour) == 0) return;
    std::memcpy(m_blendColour, colour, sizeof m_blendColour);
    gl.BlendColor(colour[0], colour[1], colour[2], colour[3]);
    Count();
}

void GpuGlState::ColorMask(uint8_t mask)
{
    mask &= 15;
    if (m_colourMask == mask) return;
    m_colourMask = mask;
    gl.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    Count();
}

void GpuGlState::SampleMask(GLbitfield mask)
{
    if (m_sampleMask == mask) return;
    m_sampleMask = mask;
    gl.SampleMaski(0, mask);
    Count();
}

void GpuGlState::DepthFunc(GLenum func)
{
    if (m_depthFunc == func) return;
    m_depthFunc = func;
    gl.DepthFunc(func);
    Count();
}

void GpuGlState::DepthMask(bool write)
{
    if (m_depthMask == write) return;
    m_depthMask = write;
    gl.DepthMask(write ? GL_TRUE : GL_FALSE);
    Count();
}

void GpuGlState::DepthRange(float nearZ, float farZ)
{
    if (m_depthRange[0] == nearZ && m_depthRange[1] == farZ) return;
    m_depthRange[0] = nearZ;
    m_depthRange[1] = farZ;
    gl.DepthRange(nearZ, farZ);
    Count();
}

void GpuGlState::StencilFunc(int face, GLenum func, GLint ref, GLuint readMask)
{
    if (m_stencilFunc[face] == func && m_stencilRef[face] == ref && m_stencilReadMask[face] == readMask)
        return;
    m_stencilFunc[face] = func;
    m_stencilRef[face] = ref;
    m_stencilReadMask[face] = readMask;
    gl.StencilFuncSeparate(kFaces[face], func, ref, readMask);
    Count();
}

void GpuGlState::StencilOp(int face, GLenum fail, GLenum depthFail, GLenum pass)
{
    GLenum* ops = m_stencilOp[face];
    if (ops[0] == fail && ops[1] == depthFail && ops[2] == pass) return;
    ops[0] = fail;
    ops[1] = depthFail;
    ops[2] = pass;
    gl.StencilOpSeparate(kFaces[face], fail, depthFail, pass);
    Count();
}

void GpuGlState::StencilWriteMask(int face, GLuint mask)
{
    if (m_stencilWriteMask[face] == mask) return;
    m_stencilWriteMask[face] = mask;
    gl.StencilMaskSeparate(kFaces[face], mask);
    Count();
}

void GpuGlState::CullFace(GLenum face)
{
    if (m_cullFace == face) return;
    m_cullFace = face;
    gl.CullFace(face);
    Count();
}

void GpuGlState::FrontFace(GLenum winding)
{
    if (m_frontFace == winding) return;
    m_frontFace = winding;
    gl.FrontFace(winding);
    Count();
}

void GpuGlState::PolygonMode(GLenum mode)
{
    if (m_polygonMode == mode) return;
    m_polygonMode = mode;
    gl.PolygonMode(GL_FRONT_AND_BACK, mode);
    Count();
}

void GpuGlState::PolygonOffset(float factor, float units)
{
    if (m_polygonOffset[0] == factor && m_polygonOffset[1] == units) return;
    m_polygonOffset[0] = factor;
    m_polygonOffset[1] = units;
    gl.PolygonOffset(factor, units);
    Count();
}

void GpuGlState::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint wanted[4] = {x, y, width, height};
    if (std::memcmp(m_viewport, wanted, sizeof wanted) == 0) return;
    std::memcpy(m_viewport, wanted, sizeof wanted);
    gl.Viewport(x, y, width, height);
    Count();
}

void GpuGlState::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint wanted[4] = {x, y, width, height};
    if (std::memcmp(m_scissor, wanted, sizeof wanted) == 0) return;
    std::memcpy(m_scissor, wanted, sizeof wanted);
    gl.Scissor(x, y, width, height);
    Count();
}

void GpuGlState::UseProgram(GLuint program)
{
    if (m_program == program) return;
    m_program = program;
    gl.UseProgram(program);
    Count();
}

void GpuGlState::BindDrawFramebuffer(GLuint framebuffer)
{
    if (m_drawFramebuffer == framebuffer) return;
    m_drawFramebuffer = framebuffer;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    Count();
}

void GpuGlState::BindReadFramebuffer(GLuint framebuffer)
{
    if (m_readFramebuffer == framebuffer) return;
    m_readFramebuffer = framebuffer;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    Count();
}

void GpuGlState::ActiveUnit(unsigned unit)
{
    if (m_activeUnit == unit) return;
    m_activeUnit = unit;
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    Count();
}

void GpuGlState::BindTexture(unsigned unit, GLenum target, GLuint texture)
{
    GLuint& bound = target == GL_TEXTURE_2D ? m_texture2D[unit] : m_textureMultisample[unit];
    if (bound == texture) return;
    bound = texture;
    ActiveUnit(unit);
    gl.BindTexture(target, texture);
    Count();
}

void GpuGlState::BindSampler(unsigned unit, GLuint sampler)
{
    if (m_sampler[unit] == sampler) return;
    m_sampler[unit] = sampler;
    gl.BindSampler(unit, sampler);
    Count();
}

void GpuGlState::BindUniformBuffer(unsigned binding, GLuint buffer)
{
    if (m_uniformBuffer[binding] == buffer) return;
    m_uniformBuffer[binding] = buffer;
    gl.BindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
    Count();
}

void GpuGlState::BindArrayBuffer(GLuint buffer)
{
    if (m_arrayBuffer == buffer) return;
    m_arrayBuffer = buffer;
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    Count();
}

void GpuGlState::BindCopyWriteBuffer(GLuint buffer)
{
    if (m_copyWriteBuffer == buffer) return;
    m_copyWriteBuffer = buffer;
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    Count();
}

void GpuGlState::SetVertexAttribEnabled(unsigned location, bool on)
{
    if (m_attribEnabled[location] == on) return;
    m_attribEnabled[location] = on;
    on ? gl.EnableVertexAttribArray(location) : gl.DisableVertexAttribArray(location);
    Count();
}

void GpuGlState::UnpackRowLength(GLint pixels)
{
    if (m_unpackRowLength == pixels) return;
    m_unpackRowLength = pixels;
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
    Count();
}

void GpuGlState::PackRowLength(GLint pixels)
{
    if (m_packRowLength == pixels) return;
    m_packRowLength = pixels;
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pixels);
    Count();
}

void GpuGlState::ForgetTexture(GLuint texture)
{
    for (unsigned unit = 0; unit < kTextureUnits; ++unit) {
        if (m_texture2D[unit] == texture) m_texture2D[unit] = 0;
        if (m_textureMultisample[unit] == texture) m_textureMultisample[unit] = 0;
    }
}

void GpuGlState::ForgetSampler(GLuint sampler)
{
    for (GLuint& bound : m_sampler)
        if (bound == sampler) bound = 0;
}

void GpuGlState::ForgetBuffer(GLuint buffer)
{
    for (GLuint& bound : m_uniformBuffer)
        if (bound == buffer) bound = 0;
    if (m_arrayBuffer == buffer) m_arrayBuffer = 0;
    if (m_copyWriteBuffer == buffer) m_copyWriteBuffer = 0;
}

void GpuGlState::ForgetFramebuffer(GLuint framebuffer)
{
    if (m_drawFramebuffer == framebuffer) m_drawFramebuffer = 0;
    if (m_readFramebuffer == framebuffer) m_readFramebuffer = 0;
}

void GpuGlState::ForgetProgram(GLuint program)
{
    // A deleted program stays alive while it is current; unbinding frees it now.
    if (m_program == program) UseProgram(0);
}
