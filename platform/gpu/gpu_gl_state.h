// Shadow copy of the GL context state that the GPU device layer sets. Every
// setter compares with the shadow and calls GL only when the value changes,
// so re-binding equal state costs no driver work (much of Mesa's software
// rasterizer's cost is state validation). Invariant: the shadow equals the
// real context state; only this class changes the state it shadows, and
// objects about to be deleted are first forgotten here (GL drops deleted
// names from its bindings on its own). Owned by the device; main thread only.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu_gl.h"

class GpuGlState {
public:
    enum Cap {
        kBlend,
        kDepthTest,
        kStencilTest,
        kCullFace,
        kScissorTest,
        kPolygonOffsetFill,
        kPolygonOffsetLine,
        kDepthClamp,
        kMultisample,
        kAlphaToCoverage,
        kLineSmooth,
        kSampleMask,
        kCapCount
    };
    // Units 0..15 are the pixel-stage slots; the last one is for uploads.
    static constexpr unsigned kTextureUnits = 17;
    static constexpr unsigned kUploadUnit = kTextureUnits - 1;
    static constexpr unsigned kUniformBufferBindings = 28;
    static constexpr unsigned kVertexAttribs = 16;

    // Makes the context agree with the shadow's initial values (GL defaults
    // plus pack/unpack alignment 1 and dithering off).
    void Init();

    void SetEnabled(Cap cap, bool on);
    void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void BlendEquation(GLenum rgb, GLenum alpha);
    void BlendColor(const float colour[4]);
    void ColorMask(uint8_t mask);  // bit 0 red .. bit 3 alpha
    void SampleMask(GLbitfield mask);
    void DepthFunc(GLenum func);
    void DepthMask(bool write);
    void DepthRange(float nearZ, float farZ);
    // face 0 front, 1 back
    void StencilFunc(int face, GLenum func, GLint ref, GLuint readMask);
    void StencilOp(int face, GLenum fail, GLenum depthFail, GLenum pass);
    void StencilWriteMask(int face, GLuint mask);
    void CullFace(GLenum face);
    void FrontFace(GLenum winding);
    void PolygonMode(GLenum mode);
    void PolygonOffset(float factor, float units);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);

    void UseProgram(GLuint program);
    void BindDrawFramebuffer(GLuint framebuffer);
    void BindReadFramebuffer(GLuint framebuffer);
    void BindTexture(unsigned unit, GLenum target, GLuint texture);  // GL_TEXTURE_2D or _MULTISAMPLE
    void BindSampler(unsigned unit, GLuint sampler);
    void BindUniformBuffer(unsigned binding, GLuint buffer);
    void BindArrayBuffer(GLuint buffer);
    void BindCopyWriteBuffer(GLuint buffer);
    void SetVertexAttribEnabled(unsigned location, bool on);
    void UnpackRowLength(GLint pixels);
    void PackRowLength(GLint pixels);

    void ForgetTexture(GLuint texture);
    void ForgetSampler(GLuint sampler);
    void ForgetBuffer(GLuint buffer);
    void ForgetFramebuffer(GLuint framebuffer);
    void ForgetProgram(GLuint program);

#ifdef ENGINE_TESTING_HOOKS
    // GL calls made by the setters since creation.
    uint64_t Changes() const
    {
        return m_changes;
    }
#endif

private:
    void Count()
    {
#ifdef ENGINE_TESTING_HOOKS
        ++m_changes;
#endif
    }
    void ActiveUnit(unsigned unit);

    bool m_caps[kCapCount] = {};
    GLenum m_blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLenum m_blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    float m_blendColour[4] = {};
    uint8_t m_colourMask = 15;
    GLbitfield m_sampleMask = ~0u;
    GLenum m_depthFunc = GL_LESS;
    bool m_depthMask = true;
    float m_depthRange[2] = {0.0f, 1.0f};
    GLenum m_stencilFunc[2] = {GL_ALWAYS, GL_ALWAYS};
    GLint m_stencilRef[2] = {};
    GLuint m_stencilReadMask[2] = {~0u, ~0u};
    GLenum m_stencilOp[2][3] = {{GL_KEEP, GL_KEEP, GL_KEEP}, {GL_KEEP, GL_KEEP, GL_KEEP}};
    GLuint m_stencilWriteMask[2] = {~0u, ~0u};
    GLenum m_cullFace = GL_BACK;
    GLenum m_frontFace = GL_CCW;
    GLenum m_polygonMode = GL_FILL;
    float m_polygonOffset[2] = {};
    // The first viewport and scissor always reach GL: their defaults depend on the window.
    GLint m_viewport[4] = {-1, -1, -1, -1};
    GLint m_scissor[4] = {-1, -1, -1, -1};

    GLuint m_program = 0;
    GLuint m_drawFramebuffer = 0;
    GLuint m_readFramebuffer = 0;
    unsigned m_activeUnit = 0;
    GLuint m_texture2D[kTextureUnits] = {};
    GLuint m_textureMultisample[kTextureUnits] = {};
    GLuint m_sampler[kTextureUnits] = {};
    GLuint m_uniformBuffer[kUniformBufferBindings] = {};
    GLuint m_arrayBuffer = 0;
    GLuint m_copyWriteBuffer = 0;
    bool m_attribEnabled[kVertexAttribs] = {};
    GLint m_unpackRowLength = 0;
    GLint m_packRowLength = 0;
#ifdef ENGINE_TESTING_HOOKS
    uint64_t m_changes = 0;
#endif
};
