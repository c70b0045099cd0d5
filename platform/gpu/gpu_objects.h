// The objects a GpuDevice creates: textures and buffers (both GpuResource),
// the three kinds of texture view, vertex and pixel shaders, input layouts
// and the four immutable state objects. Each is a non-copyable object handed
// out as std::unique_ptr; its destructor releases the GL object and unbinds it
// from the immediate context, so destroying a bound object is safe. Views
// refer to their texture without owning it: a texture must outlive its views
// (checked). Every object must be destroyed before its device. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_types.h"

class GpuDevice;
class GpuContext;
class GpuSwapChain;

class GpuObject {
public:
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;
    virtual ~GpuObject();

protected:
    explicit GpuObject(GpuDevice* device);
    GpuDevice* m_device;
};

// Base of what Map, Unmap, UpdateSubresource and the copies take.
class GpuResource : public GpuObject {
public:
    GpuResourceDimension GetType() const { return m_type; }

protected:
    GpuResource(GpuDevice* device, GpuResourceDimension type) : GpuObject(device), m_type(type) {}

private:
    GpuResourceDimension m_type;
};

class GpuTexture2D final : public GpuResource {
public:
    ~GpuTexture2D() override;
    const GpuTexture2DDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    friend class GpuSwapChain;
    friend class GpuShaderResourceView;
    friend class GpuRenderTargetView;
    friend class GpuDepthStencilView;
    GpuTexture2D(GpuDevice* device, const GpuTexture2DDesc& desc)
        : GpuResource(device, GPU_RESOURCE_DIMENSION_TEXTURE2D), m_desc(desc)
    {
    }

    GpuTexture2DDesc m_desc;
    uint32_t m_name = 0;                          // GL texture; 0 for staging textures and the back buffer
    uint32_t m_target = 0;                        // GL_TEXTURE_2D or GL_TEXTURE_2D_MULTISAMPLE
    bool m_backBuffer = false;                    // stands for the window's default framebuffer
    std::vector<std::vector<uint8_t>> m_staging;  // staging textures: one block per mip level
    uint32_t m_views = 0;
};

class GpuBuffer final : public GpuResource {
public:
    ~GpuBuffer() override;
    const GpuBufferDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuBuffer(GpuDevice* device, const GpuBufferDesc& desc)
        : GpuResource(device, GPU_RESOURCE_DIMENSION_BUFFER), m_desc(desc)
    {
    }

    GpuBufferDesc m_desc;
    uint32_t m_name = 0;
    bool m_mapped = false;
};

class GpuShaderResourceView final : public GpuObject {
public:
    ~GpuShaderResourceView() override;
    GpuTexture2D* GetResource() const { return m_texture; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuShaderResourceView(GpuDevice* device, GpuTexture2D* texture);
    GpuTexture2D* m_texture;
};

class GpuRenderTargetView final : public GpuObject {
public:
    ~GpuRenderTargetView() override;
    GpuTexture2D* GetResource() const { return m_texture; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuRenderTargetView(GpuDevice* device, GpuTexture2D* texture, uint32_t mipSlice);
    GpuTexture2D* m_texture;
    uint32_t m_mipSlice;
};

class GpuDepthStencilView final : public GpuObject {
public:
    ~GpuDepthStencilView() override;
    GpuTexture2D* GetResource() const { return m_texture; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuDepthStencilView(GpuDevice* device, GpuTexture2D* texture, uint32_t mipSlice);
    GpuTexture2D* m_texture;
    uint32_t m_mipSlice;
};

class GpuVertexShader final : public GpuObject {
public:
    ~GpuVertexShader() override;

private:
    friend class GpuDevice;
    friend class GpuContext;
    explicit GpuVertexShader(GpuDevice* device) : GpuObject(device) {}

    struct Input {
        std::string name;
        std::string semantic;  // upper case
        uint32_t index = 0;
        bool integer = false;  // an int or uint vector: fed without conversion
    };
    struct Block {
        std::string name;
        uint32_t slot = 0;
    };
    uint32_t m_name = 0;
    std::vector<Input> m_inputs;  // in attribute-location order
    std::vector<Block> m_blocks;
};

class GpuPixelShader final : public GpuObject {
public:
    ~GpuPixelShader() override;

private:
    friend class GpuDevice;
    friend class GpuContext;
    explicit GpuPixelShader(GpuDevice* device) : GpuObject(device) {}

    struct Binding {
        std::string name;
        uint32_t slot = 0;
    };
    uint32_t m_name = 0;
    std::vector<Binding> m_blocks;  // names as written; compiled with a stage prefix
    std::vector<Binding> m_samplers;
};

class GpuInputLayout final : public GpuObject {
public:
    ~GpuInputLayout() override;

private:
    friend class GpuDevice;
    friend class GpuContext;
    explicit GpuInputLayout(GpuDevice* device) : GpuObject(device) {}

    struct Element {
        std::string semantic;  // upper case
        uint32_t index = 0;
        GpuFormat format = GPU_FORMAT_UNKNOWN;
        uint32_t slot = 0;
        uint32_t offset = 0;
    };
    std::vector<Element> m_elements;
};

class GpuBlendState final : public GpuObject {
public:
    ~GpuBlendState() override;
    const GpuBlendDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuBlendState(GpuDevice* device, const GpuBlendDesc& desc) : GpuObject(device), m_desc(desc) {}
    GpuBlendDesc m_desc;
};

class GpuDepthStencilState final : public GpuObject {
public:
    ~GpuDepthStencilState() override;
    const GpuDepthStencilDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuDepthStencilState(GpuDevice* device, const GpuDepthStencilDesc& desc) : GpuObject(device), m_desc(desc)
    {
    }
    GpuDepthStencilDesc m_desc;
};

class GpuRasterizerState final : public GpuObject {
public:
    ~GpuRasterizerState() override;
    const GpuRasterizerDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuRasterizerState(GpuDevice* device, const GpuRasterizerDesc& desc) : GpuObject(device), m_desc(desc) {}
    GpuRasterizerDesc m_desc;
};

// Equal descriptions share one GL sampler object (reference-counted by the device).
class GpuSamplerState final : public GpuObject {
public:
    ~GpuSamplerState() override;
    const GpuSamplerDesc& GetDesc() const { return m_desc; }

private:
    friend class GpuDevice;
    friend class GpuContext;
    GpuSamplerState(GpuDevice* device, const GpuSamplerDesc& desc) : GpuObject(device), m_desc(desc) {}
    GpuSamplerDesc m_desc;
    uint32_t m_name = 0;
};
