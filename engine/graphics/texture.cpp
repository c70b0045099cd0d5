#include "engine/graphics/texture.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture_decode_ahead.h"
#include "engine/graphics/texture_group.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_swap_chain.h"

int32_t g_TextureSwapCount = 0;
int32_t g_TextureDebugLevel = 0;

namespace {

constexpr const char* kSourceName = "Files\\Graphics_API\\WinMetro\\TexturesM";

struct TargetLevel {
    CTexture* colour[TEXTURE_COLOUR_TARGETS] = {};
    CTexture* depth = nullptr;
};

struct TextureModule {
    GpuDevice* device = nullptr;
    uint32_t sampleCount = 0;
    int32_t maxDimension = 2048;
    GpuRenderTargetView* backBufferView = nullptr;
    GpuDepthStencilView* defaultDepthView = nullptr;
    TextureCallbacks callbacks;
    CTexture* list = nullptr;
    CTexture* stages[TEXTURE_STAGE_COUNT] = {};
    TargetLevel levels[TEXTURE_TARGET_LEVELS];
    int level = 0;
    CTexture* defaultTexture = nullptr;
    CTexture* screenTarget = nullptr;
};

TextureModule g_textures;

GpuContext* Context()
{
    return g_textures.device->GetImmediateContext();
}

bool Check(GpuResult result, const char* call, int line)
{
    if (!GpuFailed(result)) return true;
    if (g_textures.callbacks.checkResult != nullptr) {
        g_textures.callbacks.checkResult(result, call, kSourceName, line);
    } else {
        g_ErrorConsole.Output("Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s\n",
                              uint32_t(result), call, line, kSourceName);
    }
    return false;
}

void FlushBatch()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->FlushBatch();
}

void ForgetBatchTexture(const CTexture* texture)
{
    if (g_textures.callbacks.forgetBatchTexture != nullptr) g_textures.callbacks.forgetBatchTexture(texture);
}

int32_t RoundUpPow2(int32_t value)
{
    int32_t size = 1;
    while (size < value && size < g_textures.maxDimension) size <<= 1;
    return size;
}

uint32_t ReadLe32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool IsRawBlob(const uint8_t* blob, uint32_t size)
{
    return blob != nullptr && size >= 4 && std::memcmp(blob, "RAW ", 4) == 0;
}

bool IsPngBlob(const uint8_t* blob, uint32_t size)
{
    return blob != nullptr && size >= 4 && std::memcmp(blob, "\x89PNG", 4) == 0;
}

GpuFormat FormatFor(int32_t code)
{
    switch (code) {
    case 1:
    case 2: return GPU_FORMAT_BC1_UNORM;
    case 3:
    case 4: return GPU_FORMAT_BC2_UNORM;
    case 5: return GPU_FORMAT_BC3_UNORM;
    case TEXFMT_RGBA8: return GPU_FORMAT_R8G8B8A8_UNORM;
    case TEXFMT_R16F: return GPU_FORMAT_R16_FLOAT;
    case TEXFMT_R32F: return GPU_FORMAT_R32_FLOAT;
    case TEXFMT_B5G6R5: return GPU_FORMAT_B5G6R5_UNORM;
    default: return GPU_FORMAT_UNKNOWN;
    }
}

uint32_t BytesPerPixel(GpuFormat format)
{
    switch (format) {
    case GPU_FORMAT_R8G8B8A8_UNORM:
    case GPU_FORMAT_R32_FLOAT: return 4;
    case GPU_FORMAT_R16_FLOAT:
    case GPU_FORMAT_B5G6R5_UNORM: return 2;
    default: return 1;
    }
}

CTexture* NewRecord()
{
    CTexture* texture = new CTexture;
    texture->next = g_textures.list;
    g_textures.list = texture;
    return texture;
}

void Unlink(CTexture* texture)
{
    for (CTexture** link = &g_textures.list; *link != nullptr; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

// The per-byte truncated mean of n pixels read from unaligned bytes.
uint32_t MeanOf(const uint8_t* const* pixels, int n)
{
    uint32_t result = 0;
    for (int byte = 0; byte < 4; ++byte) {
        uint32_t sum = 0;
        for (int k = 0; k < n; ++k) sum += pixels[k][byte];
        result |= (sum / uint32_t(n)) << (8 * byte);
    }
    return result;
}

// Builds and uploads levels 1..levels-1 from the level-0 pixels.
void BuildMipChain(GpuTexture2D* target, const uint8_t* base, int32_t width, int32_t height, uint32_t levels)
{
    std::vector<uint32_t> scratch[2];
    const uint8_t* previous = base;
    int32_t w = width;
    int32_t h = height;
    for (uint32_t level = 1; level < levels && (w > 1 || h > 1); ++level) {
        const int32_t nw = std::max(1, w / 2);
        const int32_t nh = std::max(1, h / 2);
        std::vector<uint32_t>& out = scratch[level & 1];
        out.assign(size_t(nw) * size_t(nh), 0);
        auto at = [&](int32_t x, int32_t y) { return previous + (size_t(y) * size_t(w) + size_t(x)) * 4; };
        for (int32_t y = 0; y < nh; ++y) {
            for (int32_t x = 0; x < nw; ++x) {
                uint32_t& pixel = out[size_t(y) * size_t(nw) + size_t(x)];
                if (w > 1 && h > 1) {
                    const uint8_t* block[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                               at(2 * x + 1, 2 * y + 1)};
                    pixel = MeanOf(block, 4);
                } else if (w == 1) {
                    const uint8_t* pair[2] = {at(0, 2 * y), at(0, 2 * y + 1)};
                    pixel = MeanOf(pair, 2);
                } else {
                    const uint8_t* pair[2] = {at(2 * x, 0), at(2 * x + 1, 0)};
                    pixel = MeanOf(pair, 2);
                }
            }
        }
        Context()->UpdateSubresource(target, level, nullptr, out.data(), uint32_t(nw) * 4, 0);
        previous = reinterpret_cast<const uint8_t*>(out.data());
        w = nw;
        h = nh;
    }
}

void ReleaseDevice(CTexture* texture)
{
    if ((texture->flags & TEX_RESIDENT) != 0) {
        texture->flags &= ~TEX_RESIDENT;
        if (g_TextureDebugLevel != 0) Texture_LogFlushed(texture);
    }
    texture->device.reset();
}

void RemoveFromTargets(const CTexture* texture)
{
    for (TargetLevel& level : g_textures.levels) {
        for (CTexture*& colour : level.colour) {
            if (colour == texture) colour = nullptr;
        }
        if (level.depth == texture) level.depth = nullptr;
    }
}

GpuShaderResourceView* DefaultView()
{
    CTexture* fallback = g_textures.defaultTexture;
    if (fallback == nullptr) return nullptr;
    Texture_EnsureUploaded(fallback, true, -1);
    return fallback->device != nullptr ? fallback->device->view.get() : nullptr;
}

void BindView(int stage, GpuShaderResourceView* view)
{
    Context()->PSSetShaderResources(uint32_t(stage), 1, &view);
    ++g_TextureSwapCount;
}

// Every stage holding the texture forgets it and shows the default texture.
void UnbindFromStages(const CTexture* texture)
{
    for (int stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
        if (g_textures.stages[stage] != texture) continue;
        g_textures.stages[stage] = nullptr;
        if (g_textures.device != nullptr) BindView(stage, DefaultView());
    }
}

void LogResidency(const char* what, const CTexture* texture)
{
    const TextureGroup* group = texture->slot >= 0 ? TextureGroup_FindByTexture(texture->slot) : nullptr;
    if (group == nullptr && g_TextureDebugLevel < 2) return;
    g_OutputConsole.Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                           group != nullptr && group->name != nullptr ? group->name : "None", texture->slot,
                           texture->width, texture->height);
}

} // namespace

// ---- Device ----------------------------------------------------------------------

void Texture_AttachDevice(GpuDevice* device, uint32_t sampleCount)
{
    if (device == nullptr) {
        Texture_FlushAll(true);
        for (CTexture*& stage : g_textures.stages) stage = nullptr;
        g_textures.backBufferView = nullptr;
        g_textures.defaultDepthView = nullptr;
        g_textures.device = nullptr;
        return;
    }
    g_textures.device = device;
    g_textures.sampleCount = sampleCount;
    switch (device->GetFeatureLevel()) {
    case GPU_FEATURE_LEVEL_9_3: g_textures.maxDimension = 4096; break;
    case GPU_FEATURE_LEVEL_10_0:
    case GPU_FEATURE_LEVEL_10_1: g_textures.maxDimension = 8192; break;
    case GPU_FEATURE_LEVEL_11_0:
    case GPU_FEATURE_LEVEL_11_1: g_textures.maxDimension = 16384; break;
    default: g_textures.maxDimension = 2048; break;
    }
}

GpuDevice* Texture_GetDevice()
{
    return g_textures.device;
}

void Texture_SetSampleCount(uint32_t sampleCount)
{
    g_textures.sampleCount = sampleCount;
}

void Texture_SetDisplayTargets(GpuRenderTargetView* backBuffer, GpuDepthStencilView* depth)
{
    g_textures.backBufferView = backBuffer;
    g_textures.defaultDepthView = depth;
}

void Texture_SetCallbacks(const TextureCallbacks& callbacks)
{
    g_textures.callbacks = callbacks;
}

const TextureCallbacks& Texture_GetCallbacks()
{
    return g_textures.callbacks;
}

int32_t Texture_GetMaxDimension()
{
    return g_textures.maxDimension;
}

// ---- Textures --------------------------------------------------------------------

CTexture* Texture_Create(int32_t width, int32_t height, int32_t mipCap, uint32_t createFlags, int32_t formatCode)
{
    CTexture* texture = NewRecord();
    texture->formatCode = formatCode;
    texture->mipCap = mipCap;
    if ((createFlags & TEXCREATE_MIPS) != 0) texture->flags |= TEX_WANTS_MIPS;
    if ((createFlags & TEXCREATE_KEEP) != 0) texture->flags |= TEX_KEEP_ON_FLUSH;
    if (width <= 0 || height <= 0) return texture;
    if ((createFlags & TEXCREATE_TARGET) != 0) {
        texture->width = width;
        texture->height = height;
        texture->mipCap = 0;
        if ((createFlags & TEXCREATE_DEPTH) != 0) texture->flags |= TEX_DEPTH;
        return texture;
    }
    texture->width = RoundUpPow2(width);
    texture->height = RoundUpPow2(height);
    texture->pixels = static_cast<uint32_t*>(MemoryManager::Alloc(
        size_t(texture->width) * size_t(texture->height) * 4 + 16, __FILE__, __LINE__, false));
    return texture;
}

CTexture* Texture_CreateFromBlob(const uint8_t* blob, uint32_t size, TextureDesc* desc, bool allowScale)
{
    CTexture* texture = nullptr;
    int32_t bits = 32;
    if (IsRawBlob(blob, size)) {
        const uint32_t width = size >= 16 ? ReadLe32(blob + 4) : 0;
        const uint32_t height = size >= 16 ? ReadLe32(blob + 8) : 0;
        const uint32_t format = size >= 16 ? ReadLe32(blob + 12) : 0;
        bits = format == 1 ? 16 : 32;
        const uint64_t needed = 16 + uint64_t(width) * height * uint64_t(bits / 8);
        if (size < 16 || needed > size) {
            g_ErrorConsole.Output("RAW texture of %u x %u needs %llu bytes, the blob has %u\n", width, height,
                                  static_cast<unsigned long long>(needed), size);
            return nullptr;
        }
        texture = NewRecord();
        texture->width = int32_t(width);
        texture->height = int32_t(height);
        texture->formatCode = format == 1 ? TEXFMT_B5G6R5 : TEXFMT_RGBA8;
    } else if (IsPngBlob(blob, size)) {
        texture = NewRecord();
        if (!allowScale) texture->flags |= TEX_NO_SCALE;
        int32_t width = 0;
        int32_t height = 0;
        if (PNG_ReadHeader(blob, size, &width, &height)) {
            texture->width = width;
            texture->height = height;
        } else {
            g_ErrorConsole.Output("an error occured");
            texture->width = 1;
            texture->height = 1;
        }
    } else {
        return nullptr;
    }
    texture->source = blob;
    texture->sourceSize = size;
    if (desc != nullptr) *desc = TextureDesc{texture->width, texture->height, bits, texture->formatCode};
    return texture;
}

CTexture* Texture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureDesc* desc)
{
    const int32_t textureWidth = RoundUpPow2(width);
    const int32_t textureHeight = RoundUpPow2(height);
    if (desc != nullptr) *desc = TextureDesc{textureWidth, textureHeight, 32, TEXFMT_RGBA8};
    CTexture* texture = Texture_Create(textureWidth, textureHeight, 0, 0, TEXFMT_RGBA8);
    Texture_UpdatePixels(texture, width, height, pixels);
    return texture;
}

bool Texture_UpdatePixels(CTexture* texture, int32_t width, int32_t height, const uint32_t* pixels)
{
    if (texture->formatCode == TEXFMT_B5G6R5 || texture->pixels == nullptr || pixels == nullptr || width <= 0 ||
        height <= 0) {
        return true;
    }
    const int32_t stride = texture->width;
    const int32_t columns = std::min(width, texture->width);
    const int32_t rows = std::min(height, texture->height);
    const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels);
    uint32_t* buffer = texture->pixels;
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row = buffer + size_t(y) * size_t(stride);
        const uint8_t* source = from + size_t(y) * size_t(width) * 4;
        std::memcpy(row, source, size_t(columns) * 4);
        if (columns < stride) std::memcpy(row + columns, source + size_t(columns - 1) * 4, 4);
    }
    // The padding row repeats the last row, its padding column included, so
    // the pixel diagonally past the corner is the image's last pixel.
    if (rows < texture->height) {
        const size_t count = size_t(std::min(columns + 1, stride));
        std::memcpy(buffer + size_t(rows) * size_t(stride), buffer + size_t(rows - 1) * size_t(stride), count * 4);
    }
    if (texture->device != nullptr && texture->device->texture != nullptr && g_textures.device != nullptr) {
        Context()->UpdateSubresource(texture->device->texture.get(), 0, nullptr, buffer, uint32_t(stride) * 4, 0);
    }
    return true;
}

bool Texture_UpdateRect(CTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture->pixels == nullptr) return false;
    if (texture->device == nullptr || texture->device->texture == nullptr || g_textures.device == nullptr)
        return true;
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width, texture->width));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height, texture->height));
    if (right <= left || bottom <= top) return true;
    const GpuBox box{uint32_t(left), uint32_t(top), 0, uint32_t(right), uint32_t(bottom), 1};
    const uint32_t* first = texture->pixels + size_t(top) * size_t(texture->width) + size_t(left);
    Context()->UpdateSubresource(texture->device->texture.get(), 0, &box, first, uint32_t(texture->width) * 4, 0);
    return true;
}

void SetupD3DTexture(CTexture* texture, int mipMode)
{
    if (texture == nullptr || g_textures.device == nullptr) return;
    if (texture->device != nullptr) ReleaseDevice(texture);

    const bool fromPng = IsPngBlob(texture->source, texture->sourceSize);
    if (texture->width > TEXTURE_MAX_UPLOAD_SIDE || texture->height > TEXTURE_MAX_UPLOAD_SIDE) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                      "maximum allowable dimension (%d)\n",
                      texture->width, texture->height, TEXTURE_MAX_UPLOAD_SIDE);
        Platform_ShowMessage(message);
        return;
    }

    // A page decoded ahead is freed here once uploaded (or on failure).
    struct AheadBlock {
        uint32_t* pixels = nullptr;
        ~AheadBlock() { MemoryManager::Free(pixels); }
    } ahead;
    // The pixel source: blob pixels, the decoded PNG (decoded ahead or now),
    // the pixel buffer, or nothing for a render target.
    const uint8_t* pixels = nullptr;
    int32_t width = texture->width;
    int32_t height = texture->height;
    bool target = false;
    if (IsRawBlob(texture->source, texture->sourceSize)) {
        pixels = texture->source + 16;
    } else if (fromPng && (ahead.pixels = TextureDecode_Take(texture, &width, &height)) != nullptr) {
        pixels = reinterpret_cast<const uint8_t*>(ahead.pixels);
    } else if (fromPng) {
        const uint32_t* decoded = PNG_LoadFromMemory(texture->source, texture->sourceSize, &width, &height,
                                                     (texture->flags & TEX_NO_SCALE) == 0);
        if (decoded == nullptr) return;
        pixels = reinterpret_cast<const uint8_t*>(decoded);
    } else if (texture->source == nullptr && texture->pixels != nullptr) {
        pixels = reinterpret_cast<const uint8_t*>(texture->pixels);
    } else if (texture->source == nullptr) {
        target = true;
    }

    const GpuFormat format = FormatFor(texture->formatCode);
    const uint32_t bytesPerPixel = BytesPerPixel(format);
    auto record = std::make_unique<TextureDeviceRecord>();
    if (bytesPerPixel == 4 && !target) record->flags |= TEXDEV_MIPPABLE;
    uint32_t levels = 1;
    if ((record->flags & TEXDEV_MIPPABLE) != 0 &&
        (mipMode == 1 || (mipMode == 2 && (texture->flags & TEX_WANTS_MIPS) != 0))) {
        levels = uint32_t(std::bit_width(uint32_t(std::max(std::max(width, height), 1))));
        if (texture->mipCap > 0 && levels >= uint32_t(texture->mipCap) + 1) levels = uint32_t(texture->mipCap) + 1;
    }

    GpuDevice* device = g_textures.device;
    GpuTexture2DDesc& desc = record->desc;
    desc.Width = uint32_t(std::max(width, 0));
    desc.Height = uint32_t(std::max(height, 0));
    desc.MipLevels = levels;
    desc.Format = format;
    desc.BindFlags = GPU_BIND_SHADER_RESOURCE;
    if (target) {
        uint32_t qualityLevels = 0;
        if (g_textures.sampleCount >= 2 &&
            Check(device->CheckMultisampleQualityLevels(format, g_textures.sampleCount, &qualityLevels),
                  "GR_D3D_Device->CheckMultisampleQualityLevels", __LINE__) &&
            qualityLevels >= 1) {
            GpuTexture2DDesc multisampled = desc;
            multisampled.SampleDesc.Count = g_textures.sampleCount;
            multisampled.BindFlags = GPU_BIND_RENDER_TARGET;
            if (Check(device->CreateTexture2D(multisampled, nullptr, &record->multisampled),
                      "GR_D3D_Device->CreateTexture2D", __LINE__)) {
                record->flags |= TEXDEV_MULTISAMPLED;
            }
        }
        if ((record->flags & TEXDEV_MULTISAMPLED) == 0) desc.BindFlags |= GPU_BIND_RENDER_TARGET;
    }

    if (!Check(device->CreateTexture2D(desc, nullptr, &record->texture), "GR_D3D_Device->CreateTexture2D",
               __LINE__)) {
        if (fromPng) PNG_FreeDecoder();
        return;
    }
    if (pixels != nullptr) {
        Context()->UpdateSubresource(record->texture.get(), 0, nullptr, pixels, uint32_t(width) * bytesPerPixel, 0);
        if (levels > 1) {
            BuildMipChain(record->texture.get(), pixels, width, height, levels);
            record->flags |= TEXDEV_HAS_MIPS;
        }
    }
    Check(device->CreateShaderResourceView(record->texture.get(), nullptr, &record->view),
          "GR_D3D_Device->CreateShaderResourceView", __LINE__);
    if (target) {
        GpuTexture2D* drawn = record->multisampled != nullptr ? record->multisampled.get() : record->texture.get();
        Check(device->CreateRenderTargetView(drawn, nullptr, &record->targetView),
              "GR_D3D_Device->CreateRenderTargetView", __LINE__);
        if ((texture->flags & TEX_DEPTH) == TEX_DEPTH) {
            GpuTexture2DDesc depthDesc = desc;
            depthDesc.MipLevels = 1;
            depthDesc.Format = GPU_FORMAT_D24_UNORM_S8_UINT;
            depthDesc.BindFlags = GPU_BIND_DEPTH_STENCIL;
            if ((record->flags & TEXDEV_MULTISAMPLED) != 0) depthDesc.SampleDesc.Count = g_textures.sampleCount;
            if (Check(device->CreateTexture2D(depthDesc, nullptr, &record->depth), "GR_D3D_Device->CreateTexture2D",
                      __LINE__)) {
                Check(device->CreateDepthStencilView(record->depth.get(), nullptr, &record->depthView),
                      "GR_D3D_Device->CreateDepthStencilView", __LINE__);
            }
        }
    }
    texture->device = std::move(record);
    if (fromPng) PNG_FreeDecoder();
    if ((texture->flags & TEX_RESIDENT) == 0) {
        texture->flags |= TEX_RESIDENT;
        if (g_TextureDebugLevel != 0) Texture_LogUnpacked(texture);
    }
}

void Texture_EnsureUploaded(CTexture* texture, bool resolve, int mipMode)
{
    if (texture == nullptr || g_textures.device == nullptr) return;
    TextureDeviceRecord* record = texture->device.get();
    if (record == nullptr) {
        SetupD3DTexture(texture, mipMode);
    } else if (mipMode != -1) {
        const bool mippable = (record->flags & TEXDEV_MIPPABLE) != 0;
        const bool hasMips = (record->flags & TEXDEV_HAS_MIPS) != 0;
        const bool wantsMips = (texture->flags & TEX_WANTS_MIPS) != 0;
        // Only a mippable texture can gain a chain; others would rebuild on every use.
        const bool stale = (mipMode == 1 && mippable && !hasMips) || (mipMode == 0 && hasMips) ||
                           (mipMode == 2 && ((wantsMips && mippable && !hasMips) || (!wantsMips && hasMips)));
        if (stale) SetupD3DTexture(texture, mipMode);
    }
    record = texture->device.get();
    if (resolve && record != nullptr &&
        (record->flags & (TEXDEV_UNRESOLVED | TEXDEV_MULTISAMPLED)) == (TEXDEV_UNRESOLVED | TEXDEV_MULTISAMPLED)) {
        Context()->ResolveSubresource(record->texture.get(), 0, record->multisampled.get(), 0, record->desc.Format);
        record->flags &= ~TEXDEV_UNRESOLVED;
    }
}

void Texture_Prefetch(CTexture* texture)
{
    Texture_EnsureUploaded(texture, true, g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE));
}

void Texture_Flush(CTexture* texture)
{
    if (texture == nullptr) return;
    ForgetBatchTexture(texture);
    RemoveFromTargets(texture);
    // A stage must not keep a texture whose view is gone: the next bind of
    // it has to upload and bind again.
    for (CTexture*& stage : g_textures.stages) {
        if (stage == texture) stage = nullptr;
    }
    ReleaseDevice(texture);
}

void Texture_FlushAll(bool force)
{
    for (CTexture* texture = g_textures.list; texture != nullptr; texture = texture->next) {
        if (force || (texture->flags & TEX_KEEP_ON_FLUSH) == 0) Texture_Flush(texture);
    }
}

bool Texture_Free(CTexture* texture)
{
    if (texture == nullptr) return true;
    ForgetBatchTexture(texture);
    if (texture != g_textures.screenTarget) {
        for (int level = 0; level <= g_textures.level; ++level) {
            for (const CTexture* colour : g_textures.levels[level].colour) {
                if (colour == texture) {
                    Error_Raise("Cannot free this surface - call surface_reset_target before calling surface_free\n");
                    return false;
                }
            }
        }
    }
    RemoveFromTargets(texture);
    UnbindFromStages(texture);
    ReleaseDevice(texture);
    if (texture->ownsSource) MemoryManager::Free(const_cast<uint8_t*>(texture->source));
    MemoryManager::Free(texture->pixels);
    Unlink(texture);
    if (texture == g_textures.defaultTexture) g_textures.defaultTexture = nullptr;
    if (texture == g_textures.screenTarget) g_textures.screenTarget = nullptr;
    delete texture;
    return true;
}

CTexture* Texture_First()
{
    return g_textures.list;
}

// ---- Stages and targets ----------------------------------------------------------

void Texture_SetStage(int stage, CTexture* texture, bool force)
{
    if (stage < 0 || stage >= TEXTURE_STAGE_COUNT) return;
    if (!force) {
        if (g_textures.stages[stage] == texture) return;
        const TargetLevel& level = g_textures.levels[g_textures.level];
        if (g_textures.level >= 1 && texture != nullptr) {
            if (texture == level.depth) {
                g_ErrorConsole.Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (const CTexture* colour : level.colour) {
                if (colour == texture) {
                    g_ErrorConsole.Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (g_textures.device == nullptr) return;
    if (g_textures.stages[stage] == nullptr && texture != nullptr &&
        g_textures.callbacks.markSamplerDirty != nullptr) {
        g_textures.callbacks.markSamplerDirty(stage);
    }
    g_textures.stages[stage] = texture;
    if (texture == nullptr) {
        BindView(stage, DefaultView());
        return;
    }
    Texture_EnsureUploaded(texture, true, g_RenderStateManager.GetSamplerState(stage, SS_MIPENABLE));
    if (texture->device != nullptr) {
        BindView(stage, texture->device->view.get());
    } else {
        g_textures.stages[stage] = nullptr;
        BindView(stage, DefaultView());
    }
}

CTexture* Texture_GetStage(int stage)
{
    return stage >= 0 && stage < TEXTURE_STAGE_COUNT ? g_textures.stages[stage] : nullptr;
}

void Texture_RebindStages()
{
    for (CTexture*& stage : g_textures.stages) stage = nullptr;
    if (g_textures.device == nullptr) return;
    GpuShaderResourceView* view = DefaultView();
    for (int stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) BindView(stage, view);
}

bool Texture_PushTargets()
{
    if (g_textures.level >= TEXTURE_TARGET_LEVELS - 1) return false;
    g_textures.levels[g_textures.level + 1] = g_textures.levels[g_textures.level];
    ++g_textures.level;
    return true;
}

void Texture_PopTargets()
{
    FlushBatch();
    if (g_textures.level > 0) --g_textures.level;
    Texture_ApplyTargets();
}

bool Texture_SetTarget(int index, CTexture* texture)
{
    FlushBatch();
    if (index < 0 || index >= TEXTURE_COLOUR_TARGETS) return false;
    TargetLevel& level = g_textures.levels[g_textures.level];
    level.colour[index] = texture;
    if (index == 0) level.depth = texture;
    Texture_ApplyTargets();
    return true;
}

void Texture_ApplyTargets()
{
    if (g_textures.device == nullptr) return;
    const TargetLevel& level = g_textures.levels[g_textures.level];
    GpuRenderTargetView* views[TEXTURE_COLOUR_TARGETS] = {};
    bool anyColour = false;
    for (int i = 0; i < TEXTURE_COLOUR_TARGETS; ++i) {
        CTexture* texture = level.colour[i];
        if (texture == nullptr) continue;
        if (texture->device == nullptr) Texture_EnsureUploaded(texture, false, -1);
        TextureDeviceRecord* record = texture->device.get();
        if (record == nullptr) continue;
        if ((record->flags & TEXDEV_MULTISAMPLED) != 0) record->flags |= TEXDEV_UNRESOLVED;
        views[i] = record->targetView.get();
        anyColour = anyColour || views[i] != nullptr;
        for (int stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
            if (g_textures.stages[stage] == texture) Texture_SetStage(stage, nullptr, true);
        }
    }
    GpuDepthStencilView* depthView = nullptr;
    if (level.depth != nullptr && level.depth->device != nullptr) depthView = level.depth->device->depthView.get();
    if (!anyColour && depthView == nullptr) {
        views[0] = g_textures.backBufferView;
        depthView = g_textures.defaultDepthView;
    }
    Context()->OMSetRenderTargets(TEXTURE_COLOUR_TARGETS, views, depthView);
}

int Texture_GetTargetLevel()
{
    return g_textures.level;
}

CTexture* Texture_GetTarget(int level, int index)
{
    if (level < 0 || level >= TEXTURE_TARGET_LEVELS || index < 0 || index >= TEXTURE_COLOUR_TARGETS) return nullptr;
    return g_textures.levels[level].colour[index];
}

// ---- Defaults --------------------------------------------------------------------

void Texture_CreateDefaults(int32_t frameBufferWidth, int32_t frameBufferHeight)
{
    Texture_FreeDefaults();
    CTexture* white = Texture_Create(16, 16, 0, 0, TEXFMT_RGBA8);
    std::memset(white->pixels, 0xFF, size_t(white->width) * size_t(white->height) * 4);
    g_textures.defaultTexture = white;
    Texture_RecreateScreenTarget(frameBufferWidth, frameBufferHeight);
}

void Texture_RecreateScreenTarget(int32_t frameBufferWidth, int32_t frameBufferHeight)
{
    Texture_Free(g_textures.screenTarget);
    g_textures.screenTarget =
        Texture_Create(frameBufferWidth, frameBufferHeight, 0, TEXCREATE_TARGET | TEXCREATE_KEEP, TEXFMT_RGBA8);
}

void Texture_FreeDefaults()
{
    Texture_Free(g_textures.defaultTexture);
    Texture_Free(g_textures.screenTarget);
}

CTexture* Texture_GetDefault()
{
    return g_textures.defaultTexture;
}

CTexture* Texture_GetScreenTarget()
{
    return g_textures.screenTarget;
}

bool Texture_CopyWhole(CTexture* destination, CTexture* source)
{
    GpuDevice* device = g_textures.device;
    if (!device || !source || !source->device || !source->device->texture) return false;
    const TextureDeviceRecord& from = *source->device;
    if (from.flags & TEXDEV_MULTISAMPLED) return false;
    GpuTexture2D* target = nullptr;
    if (destination) {
        if (!destination->device || !destination->device->texture) return false;
        if (destination->device->flags & TEXDEV_MULTISAMPLED) return false;
        target = destination->device->texture.get();
    } else {
        GpuSwapChain* swapChain = GR_D3D_SwapChain();
        if (!swapChain || GpuFailed(swapChain->GetBuffer(0, &target)) || !target) return false;
    }
    const GpuTexture2DDesc& targetDesc = target->GetDesc();
    auto colour8 = [](GpuFormat f) { return f == GPU_FORMAT_R8G8B8A8_UNORM || f == GPU_FORMAT_B8G8R8A8_UNORM; };
    if (!colour8(from.desc.Format) || !colour8(targetDesc.Format)) return false;
    if (targetDesc.SampleDesc.Count != 1) return false;
    if (from.desc.Width > targetDesc.Width || from.desc.Height > targetDesc.Height) return false;
    FlushBatch();
    device->GetImmediateContext()->CopySubresourceRegion(target, 0, 0, 0, 0, from.texture.get(), 0, nullptr);
    return true;
}

// ---- Debug messages --------------------------------------------------------------

void Texture_LogUnpacked(const CTexture* texture)
{
    LogResidency("unpacked", texture);
}

void Texture_LogFlushed(const CTexture* texture)
{
    LogResidency("flushed", texture);
}
