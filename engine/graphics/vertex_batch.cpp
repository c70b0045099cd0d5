#include "engine/graphics/vertex_batch.h"

#include "platform/system/assert.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/shell_utilities.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MAX_VERTS = 16384;
constexpr uint32_t MIN_BUFFER_BYTES = 0x90000;

struct Batch {
    GpuDevice* device = nullptr;
    int type = -1; // -1: nothing queued
    CTexture* texture = nullptr;
    int format = 0;
    int stride = 1;
    bool connected = false;
    uint8_t* staging = nullptr; // memory-manager block
    int64_t stagingBytes = 0;
    int stagingVerts = 0;
    int queued = 0;
    int textureStage = 0;
    uint64_t frame = 0;
    std::vector<std::unique_ptr<GRVertexBuffer>> ring;
    int current = -1; // ring index; -1 none
    BatchStatistics stats;
};

Batch g_Batch;
VertexFormatLookup g_FormatLookup = nullptr;
#ifdef ENGINE_TESTING_HOOKS
BatchTestView g_TestView;
#endif

bool IsConnected(int type)
{
    return type == PR_LINESTRIP || type == PR_TRIANGLESTRIP || type == PR_TRIANGLEFAN;
}

// The vertices a flush draws of `queued`: whole primitives only; a fan
// becomes a list of 3 (n - 2); too few for one primitive draw nothing.
int DrawableCount(int type, int queued)
{
    switch (type) {
    case PR_LINELIST: return queued - queued % 2;
    case PR_LINESTRIP: return queued >= 2 ? queued : 0;
    case PR_TRIANGLELIST: return queued - queued % 3;
    case PR_TRIANGLESTRIP: return queued >= 3 ? queued : 0;
    case PR_TRIANGLEFAN: return queued >= 3 ? 3 * (queued - 2) : 0;
    default: return queued;
    }
}

GpuPrimitiveTopology TopologyOf(int type)
{
    switch (type) {
    case PR_LINELIST: return GPU_PRIMITIVE_TOPOLOGY_LINELIST;
    case PR_LINESTRIP: return GPU_PRIMITIVE_TOPOLOGY_LINESTRIP;
    case PR_TRIANGLELIST: return GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    case PR_TRIANGLESTRIP: return GPU_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    default: return GPU_PRIMITIVE_TOPOLOGY_POINTLIST;
    }
}

// A ring buffer that takes `bytes`: the current one when they fit behind its
// write offset, else the first one not used this frame (walking once around
// from the one after the current, the current last), else a new one.
GRVertexBuffer* ChooseRingBuffer(Batch& b, uint32_t bytes)
{
    if (b.current >= 0) {
        GRVertexBuffer& current = *b.ring[static_cast<size_t>(b.current)];
        const uint32_t stride = static_cast<uint32_t>(b.stride);
        const uint64_t offset = (uint64_t{current.writeOffset} + stride - 1) / stride * stride;
        if (offset + bytes <= current.capacity) {
            current.writeOffset = static_cast<uint32_t>(offset);
            return &current;
        }
    }
    const int size = static_cast<int>(b.ring.size());
    int searched = 0;
    for (int step = 1; step <= size; ++step) {
        const int index = b.current < 0 ? step - 1 : (b.current + step) % size;
        ++searched;
        GRVertexBuffer& candidate = *b.ring[static_cast<size_t>(index)];
        if (candidate.capacity >= bytes && candidate.lastUse < b.frame) {
            b.stats.longestRingSearch = std::max(b.stats.longestRingSearch, searched);
            candidate.writeOffset = 0;
            b.current = index;
            return &candidate;
        }
    }
    b.stats.longestRingSearch = std::max(b.stats.longestRingSearch, searched);
    const int count = static_cast<int>(std::max(bytes, MIN_BUFFER_BYTES) / static_cast<uint32_t>(b.stride));
    std::unique_ptr<GRVertexBuffer> made = GRVertexBuffer::Create(b.format, count, GRVertexBuffer::FLAG_DYNAMIC);
    if (!made || !made->buffer) return nullptr;
    b.ring.push_back(std::move(made));
    b.current = size;
    b.stats.ringSize = static_cast<int32_t>(b.ring.size());
    return b.ring.back().get();
}

// Copies what is queued into a ring buffer and draws it.
void DrawQueued(Batch& b)
{
    const int count = DrawableCount(b.type, b.queued);
    if (count == 0 || !b.device) return;
    const uint32_t stride = static_cast<uint32_t>(b.stride);
    const uint32_t bytes = static_cast<uint32_t>(count) * stride;
    GRVertexBuffer* target = ChooseRingBuffer(b, bytes);
    if (!target) return;

    GpuContext* context = b.device->GetImmediateContext();
    const bool discard = target->writeOffset == 0;
    GpuMappedSubresource mapped;
    const GpuResult result = context->Map(target->buffer.get(), 0,
                                          discard ? GPU_MAP_WRITE_DISCARD : GPU_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    GR_D3D_CheckHResult(result, "GR_D3D_Context->Map", __FILE__, __LINE__);
    if (GpuFailed(result)) return;
    target->lastUse = b.frame;
    uint8_t* out = static_cast<uint8_t*>(mapped.pData) + target->writeOffset;
    if (b.type == PR_TRIANGLEFAN) {
        // Triangles (0, i, i + 1).
        for (int i = 1; i + 1 < b.queued; ++i) {
            std::memcpy(out, b.staging, stride);
            std::memcpy(out + stride, b.staging + static_cast<size_t>(i) * stride, 2 * size_t{stride});
            out += 3 * size_t{stride};
        }
    } else {
        std::memcpy(out, b.staging, bytes);
    }
    context->Unmap(target->buffer.get(), 0);
#ifdef ENGINE_TESTING_HOOKS
    g_TestView.lastRingIndex = b.current;
    g_TestView.lastOffset = target->writeOffset;
    g_TestView.lastDiscard = discard;
#endif

    if (b.textureStage >= 0) Texture_SetStage(b.textureStage, b.texture, false);
    const int drawType = b.type == PR_TRIANGLEFAN ? PR_TRIANGLELIST : b.type;
    GR_DrawBuffer(drawType, count, target->writeOffset, b.format, target->buffer.get());
    target->writeOffset += bytes;
    b.stats.verticesThisFrame += count;
    b.stats.batchesDrawn += 1;
}

} // namespace

void GR_SetVertexFormatLookup(VertexFormatLookup lookup) { g_FormatLookup = lookup; }

const VertexFormatInfo* GR_FindVertexFormat(int format)
{
    return g_FormatLookup ? g_FormatLookup(format) : nullptr;
}

std::vector<VertexInputElement> GR_BuildInputDescription(const FormatElement* elements, int count)
{
    std::vector<VertexInputElement> inputs;
    for (int i = 0; i < count; ++i) {
        const FormatElement& e = elements[i];
        VertexInputElement input;
        input.usage = e.usage;
        for (int j = 0; j < i; ++j) input.semanticIndex += elements[j].usage == e.usage ? 1 : 0;
        switch (e.type) {
        case 1: input.format = GPU_FORMAT_R32_FLOAT; break;
        case 2: input.format = GPU_FORMAT_R32G32_FLOAT; break;
        case 3: input.format = GPU_FORMAT_R32G32B32_FLOAT; break;
        case 5: input.format = GPU_FORMAT_R8G8B8A8_UNORM; break;
        case 6: input.format = GPU_FORMAT_R8G8B8A8_UINT; break;
        default: input.format = GPU_FORMAT_R32G32B32A32_FLOAT; break;
        }
        input.offset = static_cast<uint32_t>(e.offset);
        inputs.push_back(input);
    }
    return inputs;
}

int GR_VertexStride(int format)
{
    if (!(format & VERTEX_FORMAT_CUSTOM)) return format;
    const VertexFormatInfo* info = GR_FindVertexFormat(format);
    if (!info) {
        g_OutputConsole.Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(format));
        return 1;
    }
    return static_cast<int>(info->byteSize);
}

std::unique_ptr<GRVertexBuffer> GRVertexBuffer::Create(int format, int count, uint32_t flags)
{
    GpuDevice* device = g_Batch.device;
    if (!device) return nullptr;
    auto record = std::make_unique<GRVertexBuffer>();
    record->format = format;
    record->stride = GR_VertexStride(format);
    record->flags = flags;
    record->capacity = static_cast<uint32_t>(count) * static_cast<uint32_t>(record->stride);
    GpuBufferDesc desc;
    desc.ByteWidth = record->capacity;
    desc.BindFlags = GPU_BIND_VERTEX_BUFFER;
    if (flags & FLAG_DYNAMIC) {
        desc.Usage = GPU_USAGE_DYNAMIC;
        desc.CPUAccessFlags = GPU_CPU_ACCESS_WRITE;
    } else {
        desc.Usage = GPU_USAGE_DEFAULT;
    }
    GR_D3D_CheckHResult(device->CreateBuffer(desc, nullptr, &record->buffer), "GR_D3D_Device->CreateBuffer",
                        __FILE__, __LINE__);
    return record;
}

void GRVertexBuffer::Update(const void* data, uint32_t bytes)
{
    if (!buffer || !g_Batch.device) return;
    GpuBox box;
    box.right = std::min(bytes, capacity);
    if (box.right == 0) return;
    g_Batch.device->GetImmediateContext()->UpdateSubresource(buffer.get(), 0, &box, data, 0, 0);
}

void GR_Batch_SetDevice(GpuDevice* device)
{
    Batch& b = g_Batch;
    if (device != b.device) GR_Batch_Release();
    MemoryManager::Free(b.staging);
    b = Batch{};
    b.device = device;
#ifdef ENGINE_TESTING_HOOKS
    g_TestView = BatchTestView{};
#endif
}

void* GR_Batch_AllocVerts(int type, CTexture* texture, int format, int n)
{
    ENGINE_ASSERT(n >= 0 && format > 0);
    Batch& b = g_Batch;
    ++b.stats.requests;
    int64_t keep = b.queued;
    if (texture != b.texture || type != b.type || format != b.format || g_RenderStateManager.AnyDirty() != 0 ||
        b.connected || b.queued + n > b.stagingVerts) {
        const int queued = b.queued;
        GR_Batch_Flush();
        b.type = type;
        b.texture = texture;
        if (format != b.format) {
            b.format = format;
            b.stride = GR_VertexStride(format);
            b.stagingVerts = static_cast<int>(b.stagingBytes / b.stride);
        }
        b.connected = IsConnected(type);
        // A batch that had to be split grows the staging block to hold both parts.
        keep = (queued + n > b.stagingVerts && queued + n <= MAX_VERTS) ? queued : 0;
    }
    const int64_t needed = int64_t{b.stride} * (keep + n);
    if (needed > b.stagingBytes) {
        const uint64_t bytes = NextPowerOfTwo(static_cast<uint64_t>(needed));
        b.staging = static_cast<uint8_t*>(MemoryManager::ReAlloc(b.staging, bytes, __FILE__, __LINE__));
        b.stagingBytes = static_cast<int64_t>(bytes);
        b.stagingVerts = static_cast<int>(b.stagingBytes / b.stride);
    }
    uint8_t* room = b.staging + static_cast<size_t>(b.stride) * static_cast<size_t>(b.queued);
    b.queued += n;
    return room;
}

void GR_Batch_Flush()
{
    Batch& b = g_Batch;
    if (b.type != -1) {
        b.stats.largestBatch = std::max(b.stats.largestBatch, b.queued);
        DrawQueued(b);
        b.type = -1;
        b.queued = 0;
    }
    // After the draw that still needed the old states.
    g_RenderStateManager.ApplyDirty();
}

void GR_Batch_Unreserve(int n)
{
    ENGINE_ASSERT(n >= 0 && n <= g_Batch.queued);
    g_Batch.queued -= n;
}

int GR_Batch_MaxVerts() { return MAX_VERTS; }

int GR_Batch_MinBufferBytes() { return static_cast<int>(MIN_BUFFER_BYTES); }

void GR_Batch_EndFrame()
{
    Batch& b = g_Batch;
    b.frame += 1;
    b.stats.mostVerticesInAFrame = std::max(b.stats.mostVerticesInAFrame, b.stats.verticesThisFrame);
    b.stats.verticesThisFrame = 0;
    b.type = -1;
    b.queued = 0;
#ifdef ENGINE_TESTING_HOOKS
    g_TestView.frame = b.frame;
#endif
}

void GR_Batch_SubmitBuffer(int type, int count, uint32_t byteOffset, int format, CTexture* texture,
                           GRVertexBuffer* record)
{
    if (!record) return;
    GR_Batch_Flush();
    if (g_Batch.textureStage >= 0) Texture_SetStage(g_Batch.textureStage, texture, false);
    GR_DrawBuffer(type, count, byteOffset, format, record->buffer.get());
    g_Batch.stats.batchesDrawn += 1;
}

bool GR_FormatHasPositionAndColour(uint32_t usageMask)
{
    const uint32_t wanted = (1u << USAGE_POSITION) | (1u << USAGE_COLOR);
    return (usageMask & wanted) == wanted;
}

bool GR_TypeCanBeSubmitted(int type) { return type != PR_TRIANGLEFAN; }

bool GR_CanUseFrozenBuffers() { return true; }

void GR_DrawBuffer(int type, int count, uint32_t byteOffset, int format, GpuBuffer* buffer)
{
    GpuDevice* device = g_Batch.device;
    if (!device || !buffer || count <= 0) return;
    GpuVertexShader* vertex = nullptr;
    GpuPixelShader* pixel = nullptr;
    GpuInputLayout* layout = nullptr;
    ShaderDevice* user = Shader_CurrentDevice();
    if (user) {
        vertex = user->vertex.get();
        pixel = user->pixel.get();
        Shader_BindConstants(*user);
        layout = Shader_GetInputLayout(*user, format);
        g_StateManager.MarkConstantBuffersDirty();
    } else {
        Shader_ChooseBuiltin(format, g_StateManager.Values().lightingEnable, &vertex, &pixel, &layout);
    }
    if (!layout || !vertex || !pixel) {
        g_OutputConsole.Output("Draw failed due to invalid input layout\n");
        return;
    }

    GpuContext* context = device->GetImmediateContext();
    const uint32_t stride = static_cast<uint32_t>(GR_VertexStride(format));
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &byteOffset);
    context->IASetPrimitiveTopology(TopologyOf(type));
    context->IASetInputLayout(layout);
    context->VSSetShader(vertex);
    context->PSSetShader(pixel);
    g_StateManager.Apply(user == nullptr);
    context->Draw(static_cast<uint32_t>(count), 0);
#ifdef ENGINE_TESTING_HOOKS
    ++g_TestView.drawCalls;
    g_TestView.lastTopology = TopologyOf(type);
    g_TestView.lastCount = count;
#endif
}

void GR_Batch_Release()
{
    Batch& b = g_Batch;
    b.ring.clear();
    b.current = -1;
    b.stats.ringSize = 0;
    Shader_ReleaseBuiltins();
}

void GR_Batch_SetTextureStage(int stage) { g_Batch.textureStage = stage; }

int GR_Batch_GetTextureStage() { return g_Batch.textureStage; }

void GR_Batch_ForgetTexture(const CTexture* texture)
{
    if (g_Batch.texture == texture) g_Batch.texture = nullptr;
}

const CTexture* GR_Batch_CurrentTexture() { return g_Batch.texture; }

int GR_Batch_Queued() { return g_Batch.queued; }

const BatchStatistics& GR_Batch_Statistics() { return g_Batch.stats; }

#ifdef ENGINE_TESTING_HOOKS
const BatchTestView& GR_Batch_TestView() { return g_TestView; }

uint32_t GR_Batch_TestRingCapacity(int i) { return g_Batch.ring[static_cast<size_t>(i)]->capacity; }
#endif
