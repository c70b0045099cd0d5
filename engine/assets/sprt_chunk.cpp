// The SPRT reader: one sprite record per entry of the chunk's offset list,
// in the legacy layout (a frame count at 56) or the versioned one (-1 at 56,
// then version, kind and the fields the header's major version and the
// layout version add). Every count and offset goes through the bounds-checked
// reader, so a bad record faults the chunk instead of overrunning the file.
// Texture-page entries and texts stay in the file block; the masks are
// expanded into storage the sprite shares with its copies.
#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "engine/assets/sprite_table.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sprite_sequence.h"

namespace {

constexpr int32_t kKindBitmap = 0;
constexpr int32_t kKindVector = 1;
constexpr int32_t kKindSkeleton = 2;
constexpr int32_t kVersionedLayout = -1;
constexpr int32_t kSkeletonFrameCount = 2147483647;
constexpr uint32_t kFirstVectorVersionWithEntries = 8;
// Expanded masks above this are not kept (the sprite then tests as solid).
constexpr uint64_t kMaskByteLimit = 256ull << 20;

// Reads a non-negative int32 count; a negative one faults the reader.
bool ReadEntries(ChunkReader& record, uint32_t count, std::vector<TPageEntry*>* entries)
{
    if (!record.CheckCount(count, 4)) return false;
    entries->resize(count);
    for (TPageEntry*& entry : *entries) entry = TexturePageEntry_At(record, record.ReadU32());
    return !record.Failed();
}

// Masks: count, then count packed masks of height rows of (width + 7) / 8
// bytes, leftmost pixel in bit 7. Expanded to one byte per pixel: one mask
// per frame when there is one per frame, else mask 0 alone, which serves
// every frame. So the expanded bytes are at most 8 times the packed bytes
// read, however many frames a record claims.
void ReadMasks(ChunkReader& record, CSprite* sprite)
{
    const int32_t count = record.ReadCount("negative sprite mask count");
    sprite->maskCount = count;
    if (count == 0 || sprite->width <= 0 || sprite->height <= 0) return;
    const uint64_t rowBytes = (uint64_t(sprite->width) + 7) / 8;
    const uint64_t maskBytes = rowBytes * uint64_t(sprite->height);
    if (!record.CheckCount(uint64_t(count), size_t(maskBytes))) return;
    const uint8_t* packed = record.Data();
    record.Skip(size_t(maskBytes) * size_t(count));

    const uint64_t frameBytes = uint64_t(sprite->width) * uint64_t(sprite->height);
    const uint64_t frames = uint64_t(sprite->frameCount);
    if (frames == 0) return;
    const uint64_t masks = uint64_t(count) == frames ? frames : 1;
    if (frameBytes > kMaskByteLimit / masks) {
        g_ErrorConsole.Output("Sprite %s: collision masks too large, tested as solid\n",
                              sprite->name ? sprite->name : "");
        return;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(frameBytes * masks));
    for (uint64_t n = 0; n < masks; ++n) {
        const uint8_t* source = packed + n * maskBytes;
        uint8_t* out = bytes->data() + n * frameBytes;
        for (int32_t y = 0; y < sprite->height; ++y) {
            const uint8_t* row = source + uint64_t(y) * rowBytes;
            for (int32_t x = 0; x < sprite->width; ++x) *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    sprite->mask = bytes->data();
    sprite->maskFrames = int32_t(masks);
    sprite->maskStorage = std::move(bytes);
}

// The skeleton part is only walked (its texts stay scrambled and unread: no
// skeleton runtime is built here), so that a short record still faults.
void SkipSkeleton(ChunkReader& record)
{
    const uint32_t format = record.ReadU32();
    const uint64_t jsonLength = record.ReadU32();
    const uint64_t atlasLength = record.ReadU32();
    if (format < 2) {
        const uint64_t textureLength = record.ReadU32();
        record.Skip(2 * 4); // texture width, height
        if (record.CheckCount(jsonLength + atlasLength + textureLength, 1))
            record.Skip(size_t(jsonLength + atlasLength + textureLength));
    } else if (format == 2) {
        const uint32_t textures = record.ReadU32();
        if (!record.CheckCount(jsonLength + atlasLength, 1)) return;
        record.Skip(size_t(jsonLength + atlasLength));
        if (!record.CheckCount(textures, 12)) return;
        for (uint32_t i = 0; i < textures && !record.Failed(); ++i) {
            record.Skip(2 * 4); // width, height
            const uint32_t length = record.ReadU32();
            if (record.CheckCount(length, 1)) record.Skip(length);
        }
    }
}

// Largest distance from the origin to a frame corner, rounded up.
int32_t CullRadius(int32_t width, int32_t height, int32_t originX, int32_t originY)
{
    const int64_t dx[2] = {originX, int64_t(width) - originX};
    const int64_t dy[2] = {originY, int64_t(height) - originY};
    double radius = 0.0;
    for (int64_t x : dx) {
        for (int64_t y : dy) {
            const float squared = float(x * x + y * y);
            radius = std::max(radius, std::ceil(std::sqrt(double(squared))));
        }
    }
    return radius < 2147483647.0 ? int32_t(radius) : 2147483647;
}

} // namespace

bool CSprite::LoadFromChunk(ChunkReader& record)
{
    *this = CSprite{};
    playbackSpeed = 30.0f;
    const bool version2 = g_GameHeader.majorVersion >= 2;

    name = record.ReadStringField();
    width = record.ReadI32();
    height = record.ReadI32();
    bboxLeft = record.ReadI32();
    bboxRight = record.ReadI32();
    bboxBottom = record.ReadI32();
    bboxTop = record.ReadI32();
    transparent = record.ReadU32() != 0;
    smooth = record.ReadU32() != 0;
    preload = record.ReadU32() != 0;
    bboxMode = record.ReadI32();
    const int32_t collision = record.ReadI32();
    collisionKind = collision == SPRITE_COLLISION_PRECISE || collision == SPRITE_COLLISION_ROTATED_RECT
                        ? collision
                        : SPRITE_COLLISION_BOX;
    originX = record.ReadI32();
    originY = record.ReadI32();
    const int32_t frameField = record.ReadI32();

    uint32_t sequenceOffset = 0;
    uint32_t nineSliceOffset = 0;
    int32_t kind = kKindBitmap;
    const bool versioned = frameField == kVersionedLayout;
    if (versioned) {
        const int32_t layout = record.ReadI32();
        kind = record.ReadI32();
        if (version2) {
            playbackSpeed = record.ReadF32();
            playbackSpeedType = record.ReadI32();
            if (layout >= 2) sequenceOffset = record.ReadU32();
            if (layout >= 3) nineSliceOffset = record.ReadU32();
        }
        frameCount = 0;
    } else if (frameField < 0) {
        record.Fail("negative sprite frame count");
    } else {
        frameCount = frameField;
    }
    if (record.Failed()) return false;
    spriteKind = kind;

    cullRadius = CullRadius(width, height, originX, originY);
    if (kind == kKindBitmap) {
        // Only the versioned layout has a count here; the legacy one had it at 56.
        if (versioned && version2) frameCount = record.ReadCount("negative sprite frame count");
        if (!ReadEntries(record, uint32_t(frameCount), &frameEntries)) return false;
        ReadMasks(record, this);
    } else if (kind == kKindVector) {
        // The vector shape data that follows is not read: vector sprites
        // draw nothing here.
        if (record.ReadU32() >= kFirstVectorVersionWithEntries) ReadEntries(record, record.ReadU32(), &frameEntries);
    } else if (kind == kKindSkeleton) {
        SkipSkeleton(record);
        frameCount = kSkeletonFrameCount;
    }
    if (record.Failed()) return false;

    if (version2 && sequenceOffset != 0) {
        // A word, then the sequence record; the sequence's origin replaces
        // the record's (the cull radius stays the record's).
        ChunkReader sequenceRecord = record.At(size_t(sequenceOffset) + 4);
        sequence = SpriteSequence_Load(sequenceRecord);
        originX = Real_TruncateToInt32(sequence->xorigin);
        originY = Real_TruncateToInt32(sequence->yorigin);
    }
    if (version2 && nineSliceOffset != 0) {
        ChunkReader block = record.At(nineSliceOffset);
        auto data = std::make_shared<CNineSliceData>();
        data->left = block.ReadI32();
        data->top = block.ReadI32();
        data->right = block.ReadI32();
        data->bottom = block.ReadI32();
        data->enabled = block.ReadI32() != 0;
        for (int32_t& mode : data->tileModes) mode = block.ReadI32();
        nineSlice = std::move(data);
    }
    return !record.Failed();
}

void Sprite_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    Sprite_ResetTable(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        auto sprite = std::make_unique<CSprite>();
        if (!sprite->LoadFromChunk(record)) return;
        const char* name = sprite->name;
        Sprite_Put(int32_t(i), std::move(sprite), name);
    }
}
