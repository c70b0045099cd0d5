// The ACRV reader and the embedded curve records of sequence tracks and
// keys. Every count is checked against what remains of the chunk before
// anything is allocated for it, and every text goes through the bounded
// reader, so a bad record faults the chunk (the file is then refused).
#include "engine/data/chunk_reader.h"
#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"

namespace {

constexpr size_t kChannelHeaderBytes = 16;
constexpr size_t kPointBytes = 24;

// C channel records: name, type, iterations, P, then P points of six floats.
void ReadChannels(ChunkReader& reader, CAnimCurve* curve)
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, kChannelHeaderBytes)) return;
    curve->channels.reserve(count);
    for (uint32_t c = 0; c < count && !reader.Failed(); ++c) {
        auto* channel = new CAnimCurveChannel();
        curve->channels.push_back(channel);
        channel->name.Set(reader.ReadStringField());
        channel->type = reader.ReadI32();
        channel->iterations = reader.ReadI32();
        const uint32_t pointCount = reader.ReadU32();
        if (!reader.CheckCount(pointCount, kPointBytes)) return;
        channel->MarkChanged();
        channel->points.reserve(pointCount);
        for (uint32_t p = 0; p < pointCount; ++p) {
            auto* point = new CCurvePoint();
            point->posx = reader.ReadF32();
            point->value = reader.ReadF32();
            point->inHandleX = reader.ReadF32();
            point->inHandleY = reader.ReadF32();
            point->outHandleX = reader.ReadF32();
            point->outHandleY = reader.ReadF32();
            point->MarkChanged();
            channel->points.push_back(point);
            GC_WriteBarrier(channel, point);
        }
        GC_WriteBarrier(curve, channel);
    }
}

} // namespace

CAnimCurve* AnimCurve_ReadEmbedded(ChunkReader& reader, bool registered)
{
    CAnimCurve* curve = registered ? AnimCurve_Create() : new CAnimCurve();
    reader.Skip(4); // a word the loader does not read
    ReadChannels(reader, curve);
    curve->MarkChanged();
    return curve;
}

void AnimCurve_LoadChunk(ChunkReader& chunk)
{
    chunk.Skip(4); // a word the loader does not read
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        ChunkReader record = chunk.At(chunk.ReadU32());
        CAnimCurve* curve = AnimCurve_Create();
        curve->name.Set(record.ReadStringField());
        curve->MarkChanged();
        record.Skip(4);
        ReadChannels(record, curve);
        curve->loadedFromData = true;
    }
    AnimCurve_SetLoadedCount(int32_t(count));
}
