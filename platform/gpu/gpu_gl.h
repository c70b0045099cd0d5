// GL entry points of the GPU device layer, loaded through SDL_GL_GetProcAddress
// into one table (gpu_gl::gl) so that no loader library is needed and no
// symbol clashes with the system GL library. Types and enums come from Mesa's
// <GL/glcorearb.h>. Internal to platform/gpu: only the layer's .cpp files
// include it. The table is filled by GpuGl_Load once a context is current and
// is read on the main thread only.
#pragma once

#include <GL/glcorearb.h>

// Block-compressed formats (EXT_texture_compression_s3tc), absent from the core header.
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

// clang-format off
#define GPU_GL_FUNCTIONS(X)                                                 \
    X(PFNGLGETERRORPROC, GetError)                                          \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                    \
    X(PFNGLGETSTRINGPROC, GetString)                                        \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                      \
    X(PFNGLENABLEPROC, Enable)                                              \
    X(PFNGLDISABLEPROC, Disable)                                            \
    X(PFNGLFLUSHPROC, Flush)                                                \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                        \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                \
    X(PFNGLBLENDCOLORPROC, BlendColor)                                      \
    X(PFNGLCOLORMASKPROC, ColorMask)                                        \
    X(PFNGLSAMPLEMASKIPROC, SampleMaski)                                    \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                        \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                        \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                      \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)                    \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)                        \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)                    \
    X(PFNGLCULLFACEPROC, CullFace)                                          \
    X(PFNGLFRONTFACEPROC, FrontFace)                                        \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                    \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                \
    X(PFNGLVIEWPORTPROC, Viewport)                                          \
    X(PFNGLSCISSORPROC, Scissor)                                            \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                      \
    X(PFNGLCLEARPROC, Clear)                                                \
    X(PFNGLCLEARBUFFERFVPROC, ClearBufferfv)                                \
    X(PFNGLCLEARBUFFERIVPROC, ClearBufferiv)                                \
    X(PFNGLCLEARBUFFERFIPROC, ClearBufferfi)                                \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                    \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                      \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                      \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                    \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                              \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                      \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                  \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)            \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, TexImage2DMultisample)                \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)                        \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                    \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                              \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                    \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                        \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                        \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                      \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                      \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                      \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                              \
    X(PFNGLBUFFERDATAPROC, BufferData)                                      \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                              \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)            \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                    \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                  \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)              \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                            \
    X(PFNGLCREATESHADERPROC, CreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                    \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                  \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                      \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                      \
    X(PFNGLGETACTIVEATTRIBPROC, GetActiveAttrib)                            \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                          \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                        \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                        \
    X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, GetActiveUniformBlockiv)            \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, GetActiveUniformBlockName)        \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding)                    \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex)                  \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)
// clang-format on

namespace gpu_gl {

struct Functions {
#define GPU_GL_MEMBER(type, name) type name = nullptr;
    GPU_GL_FUNCTIONS(GPU_GL_MEMBER)
#undef GPU_GL_MEMBER
};

extern Functions gl;

// Fills the table from the current context; false (with the missing name in
// *missing) when an entry point is absent.
bool Load(const char** missing);

}  // namespace gpu_gl
