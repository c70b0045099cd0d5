// The vertex batch: every primitive is queued here. Requests with equal type,
// texture and format and no render-state change between them share one draw
// call; any change, a full staging block or the frame's end flushes. A flush
// copies the vertices into a ring of dynamic buffers (fans become lists) and
// draws them. Invariants: a flush leaves nothing queued and draws only whole
// primitives; a strip or fan batch is one primitive; a ring buffer is refilled
// from its start only in a later frame than its last use. One process-wide
// batch owns its staging block and ring; textures are held, not owned. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/shader_manager.h"
#include "platform/gpu/gpu_objects.h"

class GpuDevice;
struct CTexture;

enum PrimitiveType : int {
    PR_POINTLIST = 1,
    PR_LINELIST = 2,
    PR_LINESTRIP = 3,
    PR_TRIANGLELIST = 4,
    PR_TRIANGLESTRIP = 5,
    PR_TRIANGLEFAN = 6,
};

// Built-in formats are named by their stride; script-built formats carry
// VERTEX_FORMAT_CUSTOM and are looked up.
enum BuiltinVertexFormat : int {
    VF_POSITION_COLOUR = 16, // x, y, z float; colour uint32
    VF_TEXTURED = 24,        // u, v float; colour uint32; x, y, z float
    VF_MODEL = 36,           // x, y, z; normal x, y, z; colour; u, v
};
constexpr int VERTEX_FORMAT_CUSTOM = 0x1000000;

struct VertexPositionColour {
    float x, y, z;
    uint32_t colour; // red in the low byte, alpha on top
};
struct VertexTextured {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct VertexModel {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexPositionColour) == VF_POSITION_COLOUR && sizeof(VertexTextured) == VF_TEXTURED &&
              sizeof(VertexModel) == VF_MODEL);

// What the batch and the shader manager need of a script-built format.
struct VertexFormatInfo {
    uint32_t byteSize = 0;
    uint32_t usageMask = 0; // bit u for each element usage u
    std::vector<VertexInputElement> inputs;
};
using VertexFormatLookup = const VertexFormatInfo* (*)(int format);
// Installed by the vertex-format module; without one no custom format exists.
void GR_SetVertexFormatLookup(VertexFormatLookup lookup);
const VertexFormatInfo* GR_FindVertexFormat(int format);

// One element of a script-built format: element type 1..4 float1..float4,
// 5 colour, 6 ubyte4; usage code; byte offset.
struct FormatElement {
    int32_t type;
    int32_t usage;
    int32_t offset;
};
// The input description of a format: one entry per element in order, its
// semantic index the number of earlier elements of the same usage.
std::vector<VertexInputElement> GR_BuildInputDescription(const FormatElement* elements, int count);

// A vertex buffer on the device (shared with the script vertex buffers).
struct GRVertexBuffer {
    static constexpr uint32_t FLAG_DYNAMIC = 0x2;

    // count vertices of the format; dynamic with CPU writes when flags has
    // FLAG_DYNAMIC. Null without a device or when creation fails.
    static std::unique_ptr<GRVertexBuffer> Create(int format, int count, uint32_t flags);
    // Non-dynamic buffers: copies min(bytes, capacity) bytes from the start.
    void Update(const void* data, uint32_t bytes);

    uint32_t flags = 0;
    std::unique_ptr<GpuBuffer> buffer;
    int format = 0;
    int stride = 0;
    uint32_t writeOffset = 0; // bytes
    uint32_t capacity = 0;    // bytes
    uint64_t lastUse = 0;     // frame stamp
};

// Read by the debug overlay.
struct BatchStatistics {
    int32_t requests = 0;
    int32_t batchesDrawn = 0;
    int32_t verticesThisFrame = 0;
    int32_t mostVerticesInAFrame = 0;
    int32_t largestBatch = 0;
    int32_t ringSize = 0;
    int32_t longestRingSearch = 0;
};

// The device the ring is made on. Starts the batch over: ring released,
// staging block freed, nothing queued, statistics cleared.
void GR_Batch_SetDevice(GpuDevice* device);

// Room for n vertices of the format's stride, valid until the next batch
// operation. n >= 0; format > 0.
void* GR_Batch_AllocVerts(int type, CTexture* texture, int format, int n);
// Draws what is queued, then hands dirty render states to the device-state block.
void GR_Batch_Flush();
// Gives back n reserved vertices that were not written (n <= queued).
void GR_Batch_Unreserve(int n);
int GR_Batch_MaxVerts();       // 16384: the largest batch a drawer asks for
int GR_Batch_MinBufferBytes(); // 0x90000: the smallest ring buffer
// Frame-end upkeep, right after the frame's last flush.
void GR_Batch_EndFrame();
// Flushes, then draws a whole vertex buffer directly.
void GR_Batch_SubmitBuffer(int type, int count, uint32_t byteOffset, int format, CTexture* texture,
                           GRVertexBuffer* record);
bool GR_FormatHasPositionAndColour(uint32_t usageMask);
bool GR_TypeCanBeSubmitted(int type);
bool GR_CanUseFrozenBuffers();
// The engine's one draw call: shaders and layout for the format, device
// states applied, then the draw. Prints and draws nothing without a layout.
void GR_DrawBuffer(int type, int count, uint32_t byteOffset, int format, GpuBuffer* buffer);
// Releases the ring and the built-in shader set.
void GR_Batch_Release();

// Stride of a format; an unknown custom format prints and gives 1.
int GR_VertexStride(int format);

// Pixel stage the batch binds its texture to: the current game shader's
// dk_BaseTexture, else 0; -1 binds no texture. Null textures bind the
// default texture.
void GR_Batch_SetTextureStage(int stage);
int GR_Batch_GetTextureStage();
// The texture table forgets a texture it flushes or frees: when it is the
// batch's current texture it becomes none, without a flush.
void GR_Batch_ForgetTexture(const CTexture* texture);
const CTexture* GR_Batch_CurrentTexture();
int GR_Batch_Queued();

const BatchStatistics& GR_Batch_Statistics();

#ifdef ENGINE_TESTING_HOOKS
// White-box view of the last flushes, for tests.
struct BatchTestView {
    uint64_t drawCalls = 0; // device draws issued
    int lastTopology = 0;
    int lastCount = 0;
    int lastRingIndex = -1; // ring buffer of the last flush
    uint32_t lastOffset = 0;
    bool lastDiscard = false;
    uint64_t frame = 0;
};
const BatchTestView& GR_Batch_TestView();
// Capacity and last-use stamp of ring buffer i.
uint32_t GR_Batch_TestRingCapacity(int i);
#endif
