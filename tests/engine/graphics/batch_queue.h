// Test support: the vertices queued in the vertex batch since its last flush,
// read from the staging block of a batch without a device. A zero-vertex
// request of the same kind points just past them or, for connected types
// (which flush on every request, so only the last one shows), at the start
// of the staging block, whose bytes a flush leaves in place.
#pragma once

#include <vector>

#include "engine/graphics/vertex_batch.h"

template <typename Vertex>
std::vector<Vertex> QueuedVertices(int type, CTexture* texture, int format)
{
    const int queued = GR_Batch_Queued();
    auto* end = static_cast<Vertex*>(GR_Batch_AllocVerts(type, texture, format, 0));
    const Vertex* first = GR_Batch_Queued() == queued ? end - queued : end;
    return std::vector<Vertex>(first, first + queued);
}

// A staging block large enough that no request of a test splits a batch
// (a split flushes, and without a device the first part is dropped).
inline void GrowBatchStaging()
{
    GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_TEXTURED, 4096);
    GR_Batch_Flush();
}
