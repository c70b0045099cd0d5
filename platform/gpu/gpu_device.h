// GpuDevice: the GPU device of the renderer, shaped like the Direct3D 11 device
// it was designed against (descriptor structs, Create* calls that
// return a result word and hand out the object, an immediate context, a swap
// chain) and implemented over an OpenGL 3.3 core context made through SDL2.
// The device owns the GL context, the immediate context and the caches
// behind them (GL state shadow, linked programs, framebuffers, shared sampler
// objects); every object it creates must be destroyed before it (checked).
// All calls run on the thread that created the device, with its context current.
//
// Where GL and Direct3D differ the layer hides it (details beside each item):
// - clip space: y up, depth 0..1; every vertex shader gets a wrapper main that
//   maps depth 0..1 to GL's -1..1 and flips y when drawing into a texture, so
//   row 0 of every render target is its top row, as uploads and reads see it;
//   front-face winding follows the flip;
// - clears ignore the scissor rectangle and all write masks;
// - constant buffers are std140 uniform blocks (packing rule in gpu_context.h);
// - shaders are GLSL 330 source with a table that binds names to slots and
//   semantics (GpuShaderDesc), where Direct3D reads them from bytecode.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/gpu/gpu_objects.h"
#include "platform/gpu/gpu_types.h"

struct SDL_Window;
class GpuContext;
class GpuSwapChain;
struct GpuSwapChainDesc;
class GpuGlState;
struct GpuProgram;

struct GpuDeviceDesc {
    // The window whose drawable the context is made for; null makes a hidden
    // one (tests, start-up before the game window exists). A given window must
    // have been created after GpuDevice_SetWindowAttributes, with SDL_WINDOW_OPENGL.
    SDL_Window* window = nullptr;
};

struct GpuAdapterDesc {
    std::string Description;  // the GL renderer string
    std::string Vendor;
    std::string Version;
};

// Sets the SDL GL attributes (3.3 core, double-buffered RGBA8, no depth) that
// windows meant for a swap chain must be created under.
void GpuDevice_SetWindowAttributes();

class GpuDevice {
public:
    // Starts SDL video when needed, makes the context and loads GL; GPU_E_FAIL
    // when no 3.3 core context can be had (the reason is in SDL_GetError).
    static GpuResult Create(const GpuDeviceDesc& desc, std::unique_ptr<GpuDevice>* device);
    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    GpuContext* GetImmediateContext() { return m_immediate.get(); }
    // The level whose guaranteed texture size the GL device meets (16384: 11_0).
    GpuFeatureLevel GetFeatureLevel() const { return m_featureLevel; }
    // The largest width and height of a 2-D texture (and so of a surface).
    int32_t GetMaxTextureSize() const { return m_maxTextureSize; }
    GpuDriverType GetDriverType() const { return m_driverType; }
    const GpuAdapterDesc& GetAdapterDesc() const { return m_adapter; }

    // *qualityLevels = 1 when the format renders with that many samples, else 0.
    GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                            uint32_t* qualityLevels) const;

    // initialData: one entry per mip level, or null (contents undefined). Staging
    // textures live in CPU memory; DYNAMIC textures and arrays are refused.
    GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initialData,
                              std::unique_ptr<GpuTexture2D>* texture);
    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initialData,
                           std::unique_ptr<GpuBuffer>* buffer);
    GpuResult CreateShaderResourceView(GpuResource* resource, const GpuShaderResourceViewDesc* desc,
                                       std::unique_ptr<GpuShaderResourceView>* view);
    GpuResult CreateRenderTargetView(GpuResource* resource, const GpuRenderTargetViewDesc* desc,
                                     std::unique_ptr<GpuRenderTargetView>* view);
    GpuResult CreateDepthStencilView(GpuResource* resource, const GpuDepthStencilViewDesc* desc,
                                     std::unique_ptr<GpuDepthStencilView>* view);
    // Compiles the stage; GPU_E_INVALIDARG with the compiler's log in GetShaderLog.
    GpuResult CreateVertexShader(const GpuShaderDesc& desc, std::unique_ptr<GpuVertexShader>* shader);
    GpuResult CreatePixelShader(const GpuShaderDesc& desc, std::unique_ptr<GpuPixelShader>* shader);
    // Checked against the shader's inputs as Direct3D checks it against the
    // bytecode's signature: every input needs an element of its semantic.
    GpuResult CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                const GpuVertexShader* shader, std::unique_ptr<GpuInputLayout>* layout);
    GpuResult CreateBlendState(const GpuBlendDesc& desc, std::unique_ptr<GpuBlendState>* state);
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                      std::unique_ptr<GpuDepthStencilState>* state);
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc,
                                    std::unique_ptr<GpuRasterizerState>* state);
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, std::unique_ptr<GpuSamplerState>* state);
    // The swap chain presents to desc.OutputWindow; the context is made current on it.
    GpuResult CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<GpuSwapChain>* swapChain);

    // Compiler or linker log of the last failed shader creation or program link.
    const std::string& GetShaderLog() const { return m_shaderLog; }

#ifdef ENGINE_TESTING_HOOKS
    uint64_t TestGlStateChanges() const;
    // The first pending GL error (0 when none), clearing all pending ones.
    uint32_t TestTakeGlError();
#endif

private:
    friend class GpuObject;
    friend class GpuTexture2D;
    friend class GpuBuffer;
    friend class GpuShaderResourceView;
    friend class GpuRenderTargetView;
    friend class GpuDepthStencilView;
    friend class GpuVertexShader;
    friend class GpuPixelShader;
    friend class GpuInputLayout;
    friend class GpuSamplerState;
    friend class GpuContext;
    friend class GpuSwapChain;

    // The attachments of a framebuffer; mip levels beside their textures.
    struct FramebufferKey {
        const GpuTexture2D* colour[GPU_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
        uint32_t colourMip[GPU_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
        const GpuTexture2D* depth = nullptr;
        uint32_t depthMip = 0;
        auto operator<=>(const FramebufferKey&) const = default;
    };
    struct SamplerKey {
        uint32_t words[12];
        auto operator<=>(const SamplerKey&) const = default;
    };
    struct SamplerRecord {
        uint32_t name = 0;
        uint32_t references = 0;
    };

    GpuDevice() = default;
    GpuResult Init(const GpuDeviceDesc& desc);
    GpuResult CreateStagingTexture(const GpuTexture2DDesc& desc, const GpuSubresourceData* initialData,
                                   std::unique_ptr<GpuTexture2D>* texture);

    // Programs: one per pair of stages, linked on first draw.
    GpuProgram* ProgramFor(const GpuVertexShader* vs, const GpuPixelShader* ps);
    // Framebuffers: one per set of attachments, made on first use.
    // 0 when the attachments do not make a complete framebuffer.
    uint32_t FramebufferFor(const FramebufferKey& key);
    void MakeCurrent(SDL_Window* window);
    // Writes rows of `pitch` bytes (0: packed) into a region of a texture level.
    void UploadRegion(GpuTexture2D* texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                      uint32_t height, const void* data, uint32_t pitch);

    // Reference-counted shared sampler objects; GPU state records hold one each.
    uint32_t AcquireSampler(const GpuSamplerDesc& desc);
    void RetainSampler(uint32_t name);
    void ReleaseSampler(uint32_t name);

    // Called by the object destructors.
    void Unbind(const GpuObject* object);
    template <typename Match>
    void DropPrograms(Match match);
    void ForgetTexture(GpuTexture2D* texture);
    void ForgetBuffer(GpuBuffer* buffer);
    void ForgetVertexShader(GpuVertexShader* shader);
    void ForgetPixelShader(GpuPixelShader* shader);

    SDL_Window* m_ownWindow = nullptr;
    SDL_Window* m_window = nullptr;  // the window the context is current on
    void* m_glContext = nullptr;
    bool m_startedVideo = false;
    bool m_loaded = false;  // the GL table is filled
    std::unique_ptr<GpuGlState> m_state;
    std::unique_ptr<GpuContext> m_immediate;
    GpuFeatureLevel m_featureLevel = GPU_FEATURE_LEVEL_10_0;
    GpuDriverType m_driverType = GPU_DRIVER_TYPE_HARDWARE;
    GpuAdapterDesc m_adapter;
    int32_t m_maxTextureSize = 0;
    int32_t m_maxColourSamples = 1;
    int32_t m_maxDepthSamples = 1;
    int32_t m_maxUniformBlockSize = 16384;
    bool m_anisotropy = false;
    bool m_blockCompression = false;
    uint32_t m_vertexArray = 0;
    uint32_t m_readFramebuffer = 0;   // scratch, for reads, copies and resolves
    uint32_t m_writeFramebuffer = 0;  // scratch, for resolves
    uint32_t m_defaultSampler = 0;
    std::map<SamplerKey, SamplerRecord> m_samplers;
    std::map<uint32_t, SamplerKey> m_samplerKeys;
    std::map<std::pair<const GpuVertexShader*, const GpuPixelShader*>, std::unique_ptr<GpuProgram>>
        m_programs;
    std::map<FramebufferKey, uint32_t> m_framebuffers;
    uint32_t m_liveObjects = 0;
    std::string m_shaderLog;
};
