// Textures: a CTexture keeps its pixel source on the CPU (a "RAW " or PNG
// blob, or a pixel buffer) and, from first use on, the device texture built
// from it; a flush drops the device objects and keeps the source. Also here:
// the 8 stage bindings, the 9-level render-target stack, the default white
// texture and the screen render target. Every CTexture is in one list and is
// deleted only by Texture_Free; it owns its device record and pixel buffer,
// and its blob only when it copied it. Device objects exist only while a
// device is attached. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/gpu_objects.h"
#include "platform/gpu/gpu_types.h"

class GpuDevice;

// Format codes.
constexpr int32_t TEXFMT_RGBA8 = 6;
constexpr int32_t TEXFMT_R16F = 9;
constexpr int32_t TEXFMT_R32F = 10;
constexpr int32_t TEXFMT_B5G6R5 = 11;

// CTexture::flags.
constexpr uint32_t TEX_NO_SCALE = 0x2;        // a PNG blob keeps its full size
constexpr uint32_t TEX_DEPTH = 0x9;           // a render target with a depth buffer
constexpr uint32_t TEX_WANTS_MIPS = 0x10;
constexpr uint32_t TEX_RESIDENT = 0x80;       // uploaded at least once and not flushed since
constexpr uint32_t TEX_KEEP_ON_FLUSH = 0x100; // a blanket flush passes it by

// Creation flags of Texture_Create.
constexpr uint32_t TEXCREATE_TARGET = 0x2;
constexpr uint32_t TEXCREATE_DEPTH = 0x4;
constexpr uint32_t TEXCREATE_MIPS = 0x20;
constexpr uint32_t TEXCREATE_KEEP = 0x40;

// TextureDeviceRecord::flags.
constexpr uint32_t TEXDEV_UNRESOLVED = 0x1;
constexpr uint32_t TEXDEV_MULTISAMPLED = 0x2;
constexpr uint32_t TEXDEV_MIPPABLE = 0x4; // four bytes per pixel, not a render target
constexpr uint32_t TEXDEV_HAS_MIPS = 0x8;

constexpr int TEXTURE_STAGE_COUNT = 8;
constexpr int TEXTURE_TARGET_LEVELS = 9;
constexpr int TEXTURE_COLOUR_TARGETS = 4;
// Sides above this are never uploaded.
constexpr int32_t TEXTURE_MAX_UPLOAD_SIDE = 16384;

// The device objects of one uploaded texture. Members are declared so that
// views are destroyed before the textures they view.
struct TextureDeviceRecord {
    GpuTexture2DDesc desc;
    std::unique_ptr<GpuTexture2D> texture;
    std::unique_ptr<GpuTexture2D> multisampled;
    std::unique_ptr<GpuTexture2D> depth;
    std::unique_ptr<GpuShaderResourceView> view;
    std::unique_ptr<GpuRenderTargetView> targetView;
    std::unique_ptr<GpuDepthStencilView> depthView;
    uint32_t flags = 0;
};

struct CTexture {
    int32_t formatCode = TEXFMT_RGBA8;
    int32_t width = 0;  // texture size: power of two for pixel-buffer textures
    int32_t height = 0;
    int32_t mipCap = 0; // 0 none, n > 0 at most n + 1 levels
    int32_t slot = -1;  // the owning texture slot
    uint32_t flags = 0;
    std::unique_ptr<TextureDeviceRecord> device; // null while not uploaded
    const uint8_t* source = nullptr;             // "RAW " or PNG blob
    uint32_t sourceSize = 0;
    bool ownsSource = false;    // the blob is a memory-manager block of this texture
    uint32_t* pixels = nullptr; // width x height (+16 bytes); memory manager
    CTexture* next = nullptr;
};

// What Texture_CreateFromBlob and Texture_CreateFromPixels report.
struct TextureDesc {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t formatCode = 0;
};

// Calls into the layers around the table; a null member is skipped.
struct TextureCallbacks {
    // The texture is being flushed or freed: the batch forgets it if current.
    void (*forgetBatchTexture)(const CTexture* texture) = nullptr;
    // A texture was bound to an empty stage: its sampler states are stale.
    void (*markSamplerDirty)(int stage) = nullptr;
    // The single reporter of failed device calls; by default a line on the
    // error console.
    void (*checkResult)(GpuResult result, const char* call, const char* file, int line) = nullptr;
    // Texture_FreeAll clears the surface table.
    void (*clearSurfaces)() = nullptr;
};

// ---- Device --------------------------------------------------------------------

// Attaches the device (its feature level sets the largest power-of-two size:
// 9_3 4096, 10_x 8192, 11_x 16384, other 2048) and the multisample count of
// render targets (below 2: none). Null detaches: every texture's device
// objects and the stage and target bindings are dropped first.
void Texture_AttachDevice(GpuDevice* device, uint32_t sampleCount);
GpuDevice* Texture_GetDevice();
void Texture_SetSampleCount(uint32_t sampleCount);
// The views bound when the current level has no colour and no depth target.
void Texture_SetDisplayTargets(GpuRenderTargetView* backBuffer, GpuDepthStencilView* depth);
void Texture_SetCallbacks(const TextureCallbacks& callbacks);
const TextureCallbacks& Texture_GetCallbacks();
int32_t Texture_GetMaxDimension();

// ---- Textures ------------------------------------------------------------------

// A new texture at the head of the list. Without TEXCREATE_TARGET the size is
// rounded up to a power of two (at most the largest dimension) and a pixel
// buffer is allocated, not cleared; with it the size is exact, there is no
// buffer and the mip cap is 0. A side of 0 gives a size-0 record without buffer.
CTexture* Texture_Create(int32_t width, int32_t height, int32_t mipCap, uint32_t createFlags, int32_t formatCode);
// A texture over a blob, not copied (it must outlive the texture): "RAW " takes
// its header's size; PNG its header's (1 x 1 after "an error occured" when
// unreadable). Null for other data and for a "RAW " blob shorter than its
// pixels. desc (may be null) receives the size, 16 or 32 bits and the format.
CTexture* Texture_CreateFromBlob(const uint8_t* blob, uint32_t size, TextureDesc* desc, bool allowScale);
// A power-of-two texture holding a copy of width x height pixels.
CTexture* Texture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureDesc* desc);
// Copies the pixels into the buffer, repeating the last column and row into
// the first padding column and row (and the last pixel diagonally past the
// corner); sends the whole buffer when uploaded. B5G6R5 textures are left alone.
bool Texture_UpdatePixels(CTexture* texture, int32_t width, int32_t height, const uint32_t* pixels);
// Sends one rectangle of the buffer to the device texture; false only
// without a buffer.
bool Texture_UpdateRect(CTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

// Builds the device objects. mipMode: -1 never mips, 0 off, 1 every
// texture, 2 textures with TEX_WANTS_MIPS.
void SetupD3DTexture(CTexture* texture, int mipMode);
// Uploads, or rebuilds when the mip state does not match mipMode; with
// resolve, resolves unresolved multisampled contents.
void Texture_EnsureUploaded(CTexture* texture, bool resolve, int mipMode);
void Texture_Prefetch(CTexture* texture);
// Drops the device objects; the source stays.
void Texture_Flush(CTexture* texture);
void Texture_FlushAll(bool force);
// Deletes the texture. False (after the runtime error "Cannot free this
// surface - ...") when it is a colour target of a level up to the current one.
bool Texture_Free(CTexture* texture);
// The list of every texture, newest first.
CTexture* Texture_First();

// ---- Stages and targets --------------------------------------------------------

void Texture_SetStage(int stage, CTexture* texture, bool force);
CTexture* Texture_GetStage(int stage);
void Texture_RebindStages();
bool Texture_PushTargets();
void Texture_PopTargets();
bool Texture_SetTarget(int index, CTexture* texture);
void Texture_ApplyTargets();
int Texture_GetTargetLevel();
CTexture* Texture_GetTarget(int level, int index);

// ---- Defaults ------------------------------------------------------------------

// The 16 x 16 opaque white texture and the screen render target of the
// frame-buffer size (render target, keep on flush), each freed and re-made.
void Texture_CreateDefaults(int32_t frameBufferWidth, int32_t frameBufferHeight);
void Texture_RecreateScreenTarget(int32_t frameBufferWidth, int32_t frameBufferHeight);
void Texture_FreeDefaults();
CTexture* Texture_GetDefault();
CTexture* Texture_GetScreenTarget();
// Copies the whole of source onto the top-left corner of destination (null:
// the window's back buffer) on the device, which is what an unscaled,
// opaque, unblended draw of it would leave, without drawing. False, and
// nothing done, unless both are on the device, single-sampled and of equal
// pixel size, and source fits in destination.
bool Texture_CopyWhole(CTexture* destination, CTexture* source);

// ---- Statistics and debug messages ---------------------------------------------

// Stage binds this frame (the overlay prints it); the frame start clears it.
extern int32_t g_TextureSwapCount;
// texture_debug_messages: 0 silent, 1 grouped textures, 2 every texture.
extern int32_t g_TextureDebugLevel;
void Texture_LogUnpacked(const CTexture* texture);
void Texture_LogFlushed(const CTexture* texture);
