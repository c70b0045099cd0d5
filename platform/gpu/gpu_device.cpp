#include "platform/gpu/gpu_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/system/assert.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_gl_state.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/gpu_swap_chain.h"

using gpu_gl::gl;

namespace {

// clang-format off
constexpr GpuFormatInfo kFormats[] = {
    // format, internal, pixel format, pixel type, bytes, block bytes, depth,
    // vertex components, component type, normalised, integer
    {GPU_FORMAT_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 0, false, 4, GL_FLOAT, false, false},
    {GPU_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0, 0, false, 3, GL_FLOAT, false, false},
    {GPU_FORMAT_R32G32_FLOAT, 0, 0, 0, 0, 0, false, 2, GL_FLOAT, false, false},
    {GPU_FORMAT_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0, false, 4, GL_UNSIGNED_BYTE, true, false},
    {GPU_FORMAT_R8G8B8A8_UINT, 0, 0, 0, 0, 0, false, 4, GL_UNSIGNED_BYTE, false, true},
    {GPU_FORMAT_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, 0, false, 1, GL_FLOAT, false, false},
    {GPU_FORMAT_D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0, true, 0, 0, false, false},
    {GPU_FORMAT_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 0, false, 0, 0, false, false},
    {GPU_FORMAT_BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8, false, 0, 0, false, false},
    {GPU_FORMAT_BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16, false, 0, 0, false, false},
    {GPU_FORMAT_BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16, false, 0, 0, false, false},
    // Blue in the low 5 bits, red in the high 5, in both APIs.
    {GPU_FORMAT_B5G6R5_UNORM, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0, false, 0, 0, false, false},
    {GPU_FORMAT_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0, false, 0, 0, false, false},
};
// clang-format on

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool IsColourFactor(uint32_t factor)
{
    return (factor >= GPU_BLEND_ZERO && factor <= GPU_BLEND_SRC_ALPHA_SAT) ||
           factor == GPU_BLEND_BLEND_FACTOR || factor == GPU_BLEND_INV_BLEND_FACTOR;
}

// Direct3D refuses colour factors for the alpha channel.
bool IsAlphaFactor(uint32_t factor)
{
    return IsColourFactor(factor) && factor != GPU_BLEND_SRC_COLOR && factor != GPU_BLEND_INV_SRC_COLOR &&
           factor != GPU_BLEND_DEST_COLOR && factor != GPU_BLEND_INV_DEST_COLOR;
}

bool IsBlendOp(uint32_t op)
{
    return op >= GPU_BLEND_OP_ADD && op <= GPU_BLEND_OP_MAX;
}
bool IsComparison(uint32_t func)
{
    return func >= GPU_COMPARISON_NEVER && func <= GPU_COMPARISON_ALWAYS;
}
bool IsStencilOp(uint32_t op)
{
    return op >= GPU_STENCIL_OP_KEEP && op <= GPU_STENCIL_OP_DECR;
}

bool IsStencilFace(const GpuDepthStencilOpDesc& face)
{
    return IsStencilOp(face.StencilFailOp) && IsStencilOp(face.StencilDepthFailOp) &&
           IsStencilOp(face.StencilPassOp) && IsComparison(face.StencilFunc);
}

GLenum AddressMode(GpuTextureAddressMode mode)
{
    switch (mode) {
    case GPU_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case GPU_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GPU_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GPU_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    }
    return 0;
}

bool IsFilter(uint32_t filter)
{
    return filter == GPU_FILTER_ANISOTROPIC || (filter & ~0x15u) == 0;
}

GpuResult ResultOfGlError()
{
    const GLenum error = gl.GetError();
    if (error == GL_NO_ERROR) return GPU_OK;
    while (gl.GetError() != GL_NO_ERROR) {}
    return error == GL_OUT_OF_MEMORY ? GPU_E_OUTOFMEMORY : GPU_E_FAIL;
}

bool HasExtension(const char* name)
{
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

std::string GlString(GLenum name)
{
    const char* text = reinterpret_cast<const char*>(gl.GetString(name));
    return text != nullptr ? text : "";
}

}  // namespace

const GpuFormatInfo* GpuFormat_Find(GpuFormat format)
{
    for (const GpuFormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

uint32_t GpuFormat_RowBytes(const GpuFormatInfo& info, uint32_t width)
{
    if (info.blockBytes != 0) return (width + 3) / 4 * info.blockBytes;
    return width * info.bytesPerPixel;
}

uint32_t GpuFormat_Rows(const GpuFormatInfo& info, uint32_t height)
{
    return info.blockBytes != 0 ? (height + 3) / 4 : height;
}

std::string GpuUpperCase(const char* text)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

void GpuDevice_SetWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// ---- object lifetimes ----------------------------------------------------

GpuObject::GpuObject(GpuDevice* device) : m_device(device)
{
    ++m_device->m_liveObjects;
}

GpuObject::~GpuObject()
{
    --m_device->m_liveObjects;
}

GpuTexture2D::~GpuTexture2D()
{
    m_device->ForgetTexture(this);
}

GpuBuffer::~GpuBuffer()
{
    m_device->ForgetBuffer(this);
}

GpuShaderResourceView::GpuShaderResourceView(GpuDevice* device, GpuTexture2D* texture)
    : GpuObject(device), m_texture(texture)
{
    ++m_texture->m_views;
}

GpuShaderResourceView::~GpuShaderResourceView()
{
    m_device->Unbind(this);
    --m_texture->m_views;
}

GpuRenderTargetView::GpuRenderTargetView(GpuDevice* device, GpuTexture2D* texture, uint32_t mipSlice)
    : GpuObject(device), m_texture(texture), m_mipSlice(mipSlice)
{
    ++m_texture->m_views;
}

GpuRenderTargetView::~GpuRenderTargetView()
{
    m_device->Unbind(this);
    --m_texture->m_views;
}

GpuDepthStencilView::GpuDepthStencilView(GpuDevice* device, GpuTexture2D* texture, uint32_t mipSlice)
    : GpuObject(device), m_texture(texture), m_mipSlice(mipSlice)
{
    ++m_texture->m_views;
}

GpuDepthStencilView::~GpuDepthStencilView()
{
    m_device->Unbind(this);
    --m_texture->m_views;
}

GpuInputLayout::~GpuInputLayout()
{
    m_device->Unbind(this);
}

// The context copies state descriptions when they are bound; nothing to unbind.
GpuBlendState::~GpuBlendState() = default;
GpuDepthStencilState::~GpuDepthStencilState() = default;
GpuRasterizerState::~GpuRasterizerState() = default;

GpuSamplerState::~GpuSamplerState()
{
    m_device->ReleaseSampler(m_name);
}

void GpuDevice::ForgetTexture(GpuTexture2D* texture)
{
    // Direct3D's views hold their texture; here a view must die first.
    ENGINE_ASSERT(texture->m_views == 0);
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        const FramebufferKey& key = it->first;
        const bool uses = key.depth == texture || std::find(std::begin(key.colour), std::end(key.colour),
                                                            texture) != std::end(key.colour);
        if (!uses) {
            ++it;
            continue;
        }
        GLuint name = it->second;
        m_state->ForgetFramebuffer(name);
        gl.DeleteFramebuffers(1, &name);
        it = m_framebuffers.erase(it);
    }
    if (texture->m_name != 0) {
        GLuint name = texture->m_name;
        m_state->ForgetTexture(name);
        gl.DeleteTextures(1, &name);
    }
}

void GpuDevice::Unbind(const GpuObject* object)
{
    m_immediate->Forget(object);
}

void GpuDevice::ForgetBuffer(GpuBuffer* buffer)
{
    m_immediate->Forget(buffer);
    GLuint name = buffer->m_name;
    m_state->ForgetBuffer(name);
    gl.DeleteBuffers(1, &name);
}

// ---- creation ------------------------------------------------------------

GpuResult GpuDevice::Create(const GpuDeviceDesc& desc, std::unique_ptr<GpuDevice>* device)
{
    ENGINE_ASSERT(device != nullptr);
    device->reset();
    std::unique_ptr<GpuDevice> made(new GpuDevice());
    const GpuResult result = made->Init(desc);
    if (GpuFailed(result)) return result;
    *device = std::move(made);
    return GPU_OK;
}

GpuResult GpuDevice::Init(const GpuDeviceDesc& desc)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return GPU_E_FAIL;
    m_startedVideo = true;
    GpuDevice_SetWindowAttributes();
    SDL_Window* window = desc.window;
    if (window == nullptr) {
        m_ownWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_ownWindow == nullptr) return GPU_E_FAIL;
        window = m_ownWindow;
    }
    m_glContext = SDL_GL_CreateContext(window);
    if (m_glContext == nullptr) return GPU_E_FAIL;
    if (SDL_GL_MakeCurrent(window, m_glContext) != 0) return GPU_E_FAIL;
    m_window = window;

    const char* missing = nullptr;
    if (!gpu_gl::Load(&missing)) {
        SDL_SetError("GL entry point %s is missing", missing);
        return GPU_E_FAIL;
    }
    m_loaded = true;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        SDL_SetError("GL %d.%d is below 3.3", major, minor);
        return GPU_E_FAIL;
    }

    m_state = std::make_unique<GpuGlState>();
    m_state->Init();
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    GLint maxSamples = 1;
    gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    gl.GetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &m_maxColourSamples);
    gl.GetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &m_maxDepthSamples);
    m_maxColourSamples = std::min(m_maxColourSamples, maxSamples);
    m_maxDepthSamples = std::min(m_maxDepthSamples, maxSamples);
    gl.GetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &m_maxUniformBlockSize);
    m_anisotropy = HasExtension("GL_EXT_texture_filter_anisotropic") ||
                   HasExtension("GL_ARB_texture_filter_anisotropic");
    m_blockCompression = HasExtension("GL_EXT_texture_compression_s3tc");

    m_adapter.Description = GlString(GL_RENDERER);
    m_adapter.Vendor = GlString(GL_VENDOR);
    m_adapter.Version = GlString(GL_VERSION);
    const std::string& renderer = m_adapter.Description;
    const bool software = renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("swrast") != std::string::npos;
    m_driverType = software ? GPU_DRIVER_TYPE_WARP : GPU_DRIVER_TYPE_HARDWARE;
    m_featureLevel = m_maxTextureSize >= 16384  ? GPU_FEATURE_LEVEL_11_0
                     : m_maxTextureSize >= 8192 ? GPU_FEATURE_LEVEL_10_0
                                                : GPU_FEATURE_LEVEL_9_3;

    // Core profiles draw only with a vertex array object bound; one serves all.
    gl.GenVertexArrays(1, &m_vertexArray);
    gl.BindVertexArray(m_vertexArray);
    gl.GenFramebuffers(1, &m_readFramebuffer);
    gl.GenFramebuffers(1, &m_writeFramebuffer);
    m_defaultSampler = AcquireSampler(GpuSamplerDesc{});
    m_immediate.reset(new GpuContext(this));
    return ResultOfGlError();
}

GpuDevice::~GpuDevice()
{
    m_immediate.reset();
    if (m_loaded && m_state) {
        if (m_defaultSampler != 0) ReleaseSampler(m_defaultSampler);
        // Every object is gone, so every program and framebuffer is too.
        ENGINE_ASSERT(m_liveObjects == 0);
        for (auto& [key, name] : m_framebuffers)
            gl.DeleteFramebuffers(1, &name);
        gl.DeleteFramebuffers(1, &m_readFramebuffer);
        gl.DeleteFramebuffers(1, &m_writeFramebuffer);
        gl.BindVertexArray(0);
        gl.DeleteVertexArrays(1, &m_vertexArray);
    }
    if (m_glContext != nullptr) SDL_GL_DeleteContext(m_glContext);
    if (m_ownWindow != nullptr) SDL_DestroyWindow(m_ownWindow);
    if (m_startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GpuDevice::MakeCurrent(SDL_Window* window)
{
    if (m_window == window) return;
    if (SDL_GL_MakeCurrent(window, m_glContext) == 0) m_window = window;
}

#ifdef ENGINE_TESTING_HOOKS
uint64_t GpuDevice::TestGlStateChanges() const
{
    return m_state->Changes();
}

uint32_t GpuDevice::TestTakeGlError()
{
    const GLenum first = gl.GetError();
    while (gl.GetError() != GL_NO_ERROR) {}
    return first;
}
#endif

GpuResult GpuDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                                   uint32_t* qualityLevels) const
{
    ENGINE_ASSERT(qualityLevels != nullptr);
    *qualityLevels = 0;
    const GpuFormatInfo* info = GpuFormat_Find(format);
    if (info == nullptr || info->internalFormat == 0 || sampleCount == 0) return GPU_E_INVALIDARG;
    if (sampleCount == 1) {
        *qualityLevels = 1;
        return GPU_OK;
    }
    const int32_t most = info->depth ? m_maxDepthSamples : m_maxColourSamples;
    const bool powerOfTwo = (sampleCount & (sampleCount - 1)) == 0;
    if (info->blockBytes == 0 && powerOfTwo && int32_t(sampleCount) <= most) *qualityLevels = 1;
    return GPU_OK;
}

namespace {

// Uploads rows of `pitch` bytes (0: tightly packed) into a level or part of one.
void UploadPixels(GpuGlState& state, const GpuFormatInfo& info, bool allocate, uint32_t level, uint32_t x,
                  uint32_t y, uint32_t width, uint32_t height, const void* data, uint32_t pitch)
{
    const uint32_t rowBytes = GpuFormat_RowBytes(info, width);
    const uint32_t rows = GpuFormat_Rows(info, height);
    std::vector<uint8_t> packed;
    if (data != nullptr && pitch != 0 && pitch != rowBytes) {
        if (info.blockBytes == 0 && pitch % info.bytesPerPixel == 0) {
            state.UnpackRowLength(GLint(pitch / info.bytesPerPixel));
        } else {
            packed.resize(size_t(rowBytes) * rows);
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(&packed[size_t(row) * rowBytes],
                            static_cast<const uint8_t*>(data) + size_t(row) * pitch, rowBytes);
            data = packed.data();
            state.UnpackRowLength(0);
        }
    } else {
        state.UnpackRowLength(0);
    }
    const GLsizei size = GLsizei(rowBytes * rows);
    if (info.blockBytes != 0) {
        if (allocate)
            gl.CompressedTexImage2D(GL_TEXTURE_2D, GLint(level), info.internalFormat, GLsizei(width),
                                    GLsizei(height), 0, size, data);
        else
            gl.CompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), GLint(x), GLint(y), GLsizei(width),
                                       GLsizei(height), info.internalFormat, size, data);
    } else if (allocate) {
        gl.TexImage2D(GL_TEXTURE_2D, GLint(level), GLint(info.internalFormat), GLsizei(width),
                      GLsizei(height), 0, info.pixelFormat, info.pixelType, data);
    } else {
        gl.TexSubImage2D(GL_TEXTURE_2D, GLint(level), GLint(x), GLint(y), GLsizei(width), GLsizei(height),
                         info.pixelFormat, info.pixelType, data);
    }
}

}  // namespace

void GpuDevice::UploadRegion(GpuTexture2D* texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height, const void* data, uint32_t pitch)
{
    const GpuFormatInfo* info = GpuFormat_Find(texture->m_desc.Format);
    m_state->BindTexture(GpuGlState::kUploadUnit, GL_TEXTURE_2D, texture->m_name);
    UploadPixels(*m_state, *info, false, level, x, y, width, height, data, pitch);
}

GpuResult GpuDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initialData,
                                     std::unique_ptr<GpuTexture2D>* texture)
{
    ENGINE_ASSERT(texture != nullptr);
    texture->reset();
    const GpuFormatInfo* info = GpuFormat_Find(desc.Format);
    if (info == nullptr || info->internalFormat == 0) return GPU_E_INVALIDARG;
    const uint32_t largest = uint32_t(m_maxTextureSize);
    if (desc.Width == 0 || desc.Height == 0 || desc.Width > largest || desc.Height > largest ||
        desc.ArraySize != 1 || desc.MiscFlags != 0 || desc.SampleDesc.Count == 0)
        return GPU_E_INVALIDARG;
    uint32_t fullChain = 1;
    while ((std::max(desc.Width, desc.Height) >> fullChain) != 0)
        ++fullChain;
    GpuTexture2DDesc made = desc;
    if (made.MipLevels == 0) made.MipLevels = fullChain;
    if (made.MipLevels > fullChain) return GPU_E_INVALIDARG;
    if (info->blockBytes != 0 && (!m_blockCompression || made.Width % 4 != 0 || made.Height % 4 != 0))
        return GPU_E_INVALIDARG;
    if (made.Usage == GPU_USAGE_STAGING) return CreateStagingTexture(made, initialData, texture);

    const bool multisampled = made.SampleDesc.Count > 1;
    const uint32_t binds = made.BindFlags;
    const bool depthBind = (binds & GPU_BIND_DEPTH_STENCIL) != 0;
    const bool renderBind = (binds & GPU_BIND_RENDER_TARGET) != 0;
    if (made.Usage != GPU_USAGE_DEFAULT && made.Usage != GPU_USAGE_IMMUTABLE) return GPU_E_INVALIDARG;
    if (made.Usage == GPU_USAGE_IMMUTABLE && initialData == nullptr) return GPU_E_INVALIDARG;
    if (made.CPUAccessFlags != 0) return GPU_E_INVALIDARG;
    if ((binds & ~uint32_t(GPU_BIND_SHADER_RESOURCE | GPU_BIND_RENDER_TARGET | GPU_BIND_DEPTH_STENCIL)) != 0)
        return GPU_E_INVALIDARG;
    // Depth textures are depth targets only: sampling them needs typeless formats the layer lacks.
    if (info->depth != depthBind || (depthBind && binds != GPU_BIND_DEPTH_STENCIL)) return GPU_E_INVALIDARG;
    if (info->depth && initialData != nullptr) return GPU_E_INVALIDARG;
    if (renderBind && info->blockBytes != 0) return GPU_E_INVALIDARG;
    if (multisampled) {
        uint32_t levels = 0;
        CheckMultisampleQualityLevels(made.Format, made.SampleDesc.Count, &levels);
        if (levels == 0 || made.SampleDesc.Quality != 0 || made.MipLevels != 1 || initialData != nullptr)
            return GPU_E_INVALIDARG;
    }

    std::unique_ptr<GpuTexture2D> made2(new GpuTexture2D(this, made));
    GLuint name = 0;
    gl.GenTextures(1, &name);
    made2->m_name = name;
    made2->m_target = multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    m_state->BindTexture(GpuGlState::kUploadUnit, made2->m_target, name);
    if (multisampled) {
        gl.TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(made.SampleDesc.Count),
                                 info->internalFormat, GLsizei(made.Width), GLsizei(made.Height), GL_TRUE);
    } else {
        // Sampling reads only the levels that exist, whatever the mip filter.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(made.MipLevels - 1));
        for (uint32_t level = 0; level < made.MipLevels; ++level) {
            const GpuSubresourceData* data = initialData != nullptr ? &initialData[level] : nullptr;
            UploadPixels(*m_state, *info, true, level, 0, 0, GpuMipSize(made.Width, level),
                         GpuMipSize(made.Height, level), data != nullptr ? data->pSysMem : nullptr,
                         data != nullptr ? data->SysMemPitch : 0);
        }
    }
    const GpuResult result = ResultOfGlError();
    if (GpuFailed(result)) return result;
    *texture = std::move(made2);
    return GPU_OK;
}

GpuResult GpuDevice::CreateStagingTexture(const GpuTexture2DDesc& desc, const GpuSubresourceData* initialData,
                                          std::unique_ptr<GpuTexture2D>* texture)
{
    const GpuFormatInfo* info = GpuFormat_Find(desc.Format);
    const uint32_t access = GPU_CPU_ACCESS_READ | GPU_CPU_ACCESS_WRITE;
    if (desc.BindFlags != 0 || desc.SampleDesc.Count != 1 || (desc.CPUAccessFlags & access) == 0 ||
        (desc.CPUAccessFlags & ~access) != 0 || info->blockBytes != 0 || info->depth)
        return GPU_E_INVALIDARG;
    std::unique_ptr<GpuTexture2D> made(new GpuTexture2D(this, desc));
    made->m_staging.resize(desc.MipLevels);
    for (uint32_t level = 0; level < desc.MipLevels; ++level) {
        const uint32_t rowBytes = GpuFormat_RowBytes(*info, GpuMipSize(desc.Width, level));
        const uint32_t rows = GpuFormat_Rows(*info, GpuMipSize(desc.Height, level));
        std::vector<uint8_t>& block = made->m_staging[level];
        block.assign(size_t(rowBytes) * rows, 0);
        if (initialData == nullptr || initialData[level].pSysMem == nullptr) continue;
        const uint32_t pitch =
            initialData[level].SysMemPitch != 0 ? initialData[level].SysMemPitch : rowBytes;
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(&block[size_t(row) * rowBytes],
                        static_cast<const uint8_t*>(initialData[level].pSysMem) + size_t(row) * pitch,
                        rowBytes);
    }
    *texture = std::move(made);
    return GPU_OK;
}

GpuResult GpuDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initialData,
                                  std::unique_ptr<GpuBuffer>* buffer)
{
    ENGINE_ASSERT(buffer != nullptr);
    buffer->reset();
    if (desc.ByteWidth == 0 || desc.MiscFlags != 0) return GPU_E_INVALIDARG;
    if (desc.BindFlags != GPU_BIND_VERTEX_BUFFER && desc.BindFlags != GPU_BIND_CONSTANT_BUFFER)
        return GPU_E_INVALIDARG;
    if (desc.BindFlags == GPU_BIND_CONSTANT_BUFFER &&
        (desc.ByteWidth % 16 != 0 || desc.ByteWidth > uint32_t(m_maxUniformBlockSize)))
        return GPU_E_INVALIDARG;
    GLenum hint = GL_STATIC_DRAW;
    switch (desc.Usage) {
    case GPU_USAGE_DEFAULT:
        if (desc.CPUAccessFlags != 0) return GPU_E_INVALIDARG;
        if (desc.BindFlags == GPU_BIND_CONSTANT_BUFFER) hint = GL_DYNAMIC_DRAW;
        break;
    case GPU_USAGE_IMMUTABLE:
        if (desc.CPUAccessFlags != 0 || initialData == nullptr) return GPU_E_INVALIDARG;
        break;
    case GPU_USAGE_DYNAMIC:
        if (desc.CPUAccessFlags != GPU_CPU_ACCESS_WRITE) return GPU_E_INVALIDARG;
        hint = GL_STREAM_DRAW;
        break;
    default: return GPU_E_INVALIDARG;
    }
    std::unique_ptr<GpuBuffer> made(new GpuBuffer(this, desc));
    gl.GenBuffers(1, &made->m_name);
    m_state->BindCopyWriteBuffer(made->m_name);
    gl.BufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(desc.ByteWidth),
                  initialData != nullptr ? initialData->pSysMem : nullptr, hint);
    const GpuResult result = ResultOfGlError();
    if (GpuFailed(result)) return result;
    *buffer = std::move(made);
    return GPU_OK;
}

GpuResult GpuDevice::CreateShaderResourceView(GpuResource* resource, const GpuShaderResourceViewDesc* desc,
                                              std::unique_ptr<GpuShaderResourceView>* view)
{
    ENGINE_ASSERT(view != nullptr);
    view->reset();
    if (resource == nullptr || resource->GetType() != GPU_RESOURCE_DIMENSION_TEXTURE2D)
        return GPU_E_INVALIDARG;
    GpuTexture2D* texture = static_cast<GpuTexture2D*>(resource);
    const GpuTexture2DDesc& texDesc = texture->m_desc;
    if ((texDesc.BindFlags & GPU_BIND_SHADER_RESOURCE) == 0 || texture->m_backBuffer) return GPU_E_INVALIDARG;
    if (desc != nullptr) {
        const bool multisampled = texDesc.SampleDesc.Count > 1;
        const GpuSrvDimension dimension =
            multisampled ? GPU_SRV_DIMENSION_TEXTURE2DMS : GPU_SRV_DIMENSION_TEXTURE2D;
        if ((desc->Format != GPU_FORMAT_UNKNOWN && desc->Format != texDesc.Format) ||
            desc->ViewDimension != dimension)
            return GPU_E_INVALIDARG;
        if (!multisampled &&
            (desc->Texture2D.MostDetailedMip != 0 ||
             (desc->Texture2D.MipLevels != 0xFFFFFFFFu && desc->Texture2D.MipLevels != texDesc.MipLevels)))
            return GPU_E_INVALIDARG;
    }
    view->reset(new GpuShaderResourceView(this, texture));
    return GPU_OK;
}

GpuResult GpuDevice::CreateRenderTargetView(GpuResource* resource, const GpuRenderTargetViewDesc* desc,
                                            std::unique_ptr<GpuRenderTargetView>* view)
{
    ENGINE_ASSERT(view != nullptr);
    view->reset();
    if (resource == nullptr || resource->GetType() != GPU_RESOURCE_DIMENSION_TEXTURE2D)
        return GPU_E_INVALIDARG;
    GpuTexture2D* texture = static_cast<GpuTexture2D*>(resource);
    const GpuTexture2DDesc& texDesc = texture->m_desc;
    if ((texDesc.BindFlags & GPU_BIND_RENDER_TARGET) == 0) return GPU_E_INVALIDARG;
    uint32_t mip = 0;
    if (desc != nullptr) {
        const GpuRtvDimension dimension =
            texDesc.SampleDesc.Count > 1 ? GPU_RTV_DIMENSION_TEXTURE2DMS : GPU_RTV_DIMENSION_TEXTURE2D;
        if ((desc->Format != GPU_FORMAT_UNKNOWN && desc->Format != texDesc.Format) ||
            desc->ViewDimension != dimension)
            return GPU_E_INVALIDARG;
        if (dimension == GPU_RTV_DIMENSION_TEXTURE2D) mip = desc->Texture2D.MipSlice;
        if (mip >= texDesc.MipLevels || (mip != 0 && texture->m_backBuffer)) return GPU_E_INVALIDARG;
    }
    view->reset(new GpuRenderTargetView(this, texture, mip));
    return GPU_OK;
}

GpuResult GpuDevice::CreateDepthStencilView(GpuResource* resource, const GpuDepthStencilViewDesc* desc,
                                            std::unique_ptr<GpuDepthStencilView>* view)
{
    ENGINE_ASSERT(view != nullptr);
    view->reset();
    if (resource == nullptr || resource->GetType() != GPU_RESOURCE_DIMENSION_TEXTURE2D)
        return GPU_E_INVALIDARG;
    GpuTexture2D* texture = static_cast<GpuTexture2D*>(resource);
    const GpuTexture2DDesc& texDesc = texture->m_desc;
    if ((texDesc.BindFlags & GPU_BIND_DEPTH_STENCIL) == 0) return GPU_E_INVALIDARG;
    uint32_t mip = 0;
    if (desc != nullptr) {
        const GpuDsvDimension dimension =
            texDesc.SampleDesc.Count > 1 ? GPU_DSV_DIMENSION_TEXTURE2DMS : GPU_DSV_DIMENSION_TEXTURE2D;
        if ((desc->Format != GPU_FORMAT_UNKNOWN && desc->Format != texDesc.Format) ||
            desc->ViewDimension != dimension || desc->Flags != 0)
            return GPU_E_INVALIDARG;
        if (dimension == GPU_DSV_DIMENSION_TEXTURE2D) mip = desc->Texture2D.MipSlice;
        if (mip >= texDesc.MipLevels) return GPU_E_INVALIDARG;
    }
    view->reset(new GpuDepthStencilView(this, texture, mip));
    return GPU_OK;
}

GpuResult GpuDevice::CreateBlendState(const GpuBlendDesc& desc, std::unique_ptr<GpuBlendState>* state)
{
    ENGINE_ASSERT(state != nullptr);
    state->reset();
    const GpuRenderTargetBlendDesc& target = desc.RenderTarget[0];
    if (desc.IndependentBlendEnable) return GPU_E_INVALIDARG;
    if (target.BlendEnable &&
        (!IsColourFactor(target.SrcBlend) || !IsColourFactor(target.DestBlend) ||
         !IsAlphaFactor(target.SrcBlendAlpha) || !IsAlphaFactor(target.DestBlendAlpha) ||
         !IsBlendOp(target.BlendOp) || !IsBlendOp(target.BlendOpAlpha)))
        return GPU_E_INVALIDARG;
    state->reset(new GpuBlendState(this, desc));
    return GPU_OK;
}

GpuResult GpuDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                             std::unique_ptr<GpuDepthStencilState>* state)
{
    ENGINE_ASSERT(state != nullptr);
    state->reset();
    if (desc.DepthWriteMask > GPU_DEPTH_WRITE_MASK_ALL || !IsComparison(desc.DepthFunc) ||
        !IsStencilFace(desc.FrontFace) || !IsStencilFace(desc.BackFace))
        return GPU_E_INVALIDARG;
    state->reset(new GpuDepthStencilState(this, desc));
    return GPU_OK;
}

GpuResult GpuDevice::CreateRasterizerState(const GpuRasterizerDesc& desc,
                                           std::unique_ptr<GpuRasterizerState>* state)
{
    ENGINE_ASSERT(state != nullptr);
    state->reset();
    if ((desc.FillMode != GPU_FILL_SOLID && desc.FillMode != GPU_FILL_WIREFRAME) ||
        desc.CullMode < GPU_CULL_NONE || desc.CullMode > GPU_CULL_BACK || desc.DepthBiasClamp != 0.0f)
        return GPU_E_INVALIDARG;
    state->reset(new GpuRasterizerState(this, desc));
    return GPU_OK;
}

GpuResult GpuDevice::CreateSamplerState(const GpuSamplerDesc& desc, std::unique_ptr<GpuSamplerState>* state)
{
    ENGINE_ASSERT(state != nullptr);
    state->reset();
    if (!IsFilter(desc.Filter) || AddressMode(desc.AddressU) == 0 || AddressMode(desc.AddressV) == 0 ||
        AddressMode(desc.AddressW) == 0)
        return GPU_E_INVALIDARG;
    std::unique_ptr<GpuSamplerState> made(new GpuSamplerState(this, desc));
    made->m_name = AcquireSampler(desc);
    *state = std::move(made);
    return GPU_OK;
}

// ---- shared samplers -----------------------------------------------------

uint32_t GpuDevice::AcquireSampler(const GpuSamplerDesc& desc)
{
    const bool anisotropic = desc.Filter == GPU_FILTER_ANISOTROPIC;
    const uint32_t anisotropy = anisotropic ? std::clamp(desc.MaxAnisotropy, 1u, 16u) : 1u;
    const SamplerKey key = {{desc.Filter, desc.AddressU, desc.AddressV, desc.AddressW,
                             FloatBits(desc.MipLODBias), anisotropy, FloatBits(desc.BorderColor[0]),
                             FloatBits(desc.BorderColor[1]), FloatBits(desc.BorderColor[2]),
                             FloatBits(desc.BorderColor[3]), FloatBits(desc.MinLOD), FloatBits(desc.MaxLOD)}};
    auto found = m_samplers.find(key);
    if (found != m_samplers.end()) {
        ++found->second.references;
        return found->second.name;
    }
    GLuint name = 0;
    gl.GenSamplers(1, &name);
    const bool linearMin = anisotropic || (desc.Filter & 0x10) != 0;
    const bool linearMag = anisotropic || (desc.Filter & 0x04) != 0;
    const bool linearMip = anisotropic || (desc.Filter & 0x01) != 0;
    const GLenum minFilter = linearMin ? (linearMip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (linearMip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, GLint(AddressMode(desc.AddressU)));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, GLint(AddressMode(desc.AddressV)));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_R, GLint(AddressMode(desc.AddressW)));
    gl.SamplerParameterf(name, GL_TEXTURE_LOD_BIAS, desc.MipLODBias);
    gl.SamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.MinLOD);
    gl.SamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.MaxLOD);
    gl.SamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc.BorderColor);
    if (m_anisotropy) gl.SamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY, float(anisotropy));
    m_samplers[key] = SamplerRecord{name, 1};
    m_samplerKeys[name] = key;
    return name;
}

void GpuDevice::RetainSampler(uint32_t name)
{
    ++m_samplers.at(m_samplerKeys.at(name)).references;
}

void GpuDevice::ReleaseSampler(uint32_t name)
{
    auto keyIt = m_samplerKeys.find(name);
    ENGINE_ASSERT(keyIt != m_samplerKeys.end());
    auto record = m_samplers.find(keyIt->second);
    if (--record->second.references != 0) return;
    m_state->ForgetSampler(name);
    GLuint glName = name;
    gl.DeleteSamplers(1, &glName);
    m_samplers.erase(record);
    m_samplerKeys.erase(keyIt);
}

// ---- framebuffers --------------------------------------------------------

uint32_t GpuDevice::FramebufferFor(const FramebufferKey& key)
{
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end()) return found->second;
    GLuint name = 0;
    gl.GenFramebuffers(1, &name);
    m_state->BindDrawFramebuffer(name);
    m_state->BindReadFramebuffer(name);
    GLenum drawBuffers[GPU_SIMULTANEOUS_RENDER_TARGET_COUNT];
    GLsizei drawCount = 0;
    for (uint32_t i = 0; i < GPU_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        drawBuffers[i] = GL_NONE;
        if (key.colour[i] == nullptr) continue;
        const GpuTexture2D* texture = key.colour[i];
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, texture->m_target,
                                texture->m_name, GLint(key.colourMip[i]));
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        drawCount = GLsizei(i + 1);
    }
    if (key.depth != nullptr)
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, key.depth->m_target,
                                key.depth->m_name, GLint(key.depthMip));
    gl.DrawBuffers(drawCount > 0 ? drawCount : 1, drawBuffers);
    // A framebuffer without colour attachment 0 is incomplete in 3.3 unless it reads nothing.
    gl.ReadBuffer(key.colour[0] != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        m_state->ForgetFramebuffer(name);
        gl.DeleteFramebuffers(1, &name);
        return 0;
    }
    m_framebuffers[key] = name;
    return name;
}
