// Animation curves: a curve (kind 11) is a named set of channels (kind 12),
// each a function of x on 0..1 given by control points (kind 13) and a type
// (0 linear, 1 smooth, 2 bezier). A channel keeps a table of sampled (x, y)
// pairs, rebuilt only when a point, the type or the iteration count changed,
// and evaluates by binary search and one interpolation in it. The curve
// table (one per process) holds the curves of the ACRV chunk, those scripts
// make and those tracks own; a curve's index is its slot, slots are reused
// and the table never shrinks. While the collector is in use the table roots
// its curves; otherwise a curve owns its channels and a channel its points.
// Main thread only (the smooth sampler's scratch buffer is shared).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sequence/sequence_object.h"

class ChunkReader;

class CCurvePoint : public CSequenceBaseClass {
public:
    CCurvePoint();
    float posx = 0.0f;
    float value = 0.0f;
    // Bezier handles relative to the point.
    float inHandleX = 0.0f;
    float inHandleY = 0.0f;
    float outHandleX = 0.0f;
    float outHandleY = 0.0f;
};

struct CurveSample {
    float x;
    float y;
};

class CAnimCurveChannel : public CSequenceBaseClass {
public:
    static constexpr int32_t kLinear = 0;
    static constexpr int32_t kSmooth = 1;
    static constexpr int32_t kBezier = 2;
    // Iterations a segment samples at most, whatever a file or script asks.
    static constexpr int32_t kMaxIterations = 65536;

    CAnimCurveChannel();
    ~CAnimCurveChannel() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // A point changed since the channel's stamp: the samples are rebuilt
    // and the newest point stamp taken.
    void UpdateChangeStamp() override;

    // True when the table has not been built since it was last emptied, or
    // (once per counter value) when a point changed since the channel's
    // stamp. A table that sampled to nothing (too few points) counts as
    // built, so its console line comes once per change, not per evaluation.
    bool NeedsRebuild();
    // Empties the table: the next use samples again.
    void Invalidate();
    // Samples the points by type; the stamp becomes the newest of its own
    // and the points'.
    void Rebuild();
    // Rebuilt first when needed; x clamped to 0..1. Fewer than two samples:
    // the one sample's y, or 0 with none.
    float Evaluate(float x);
    // The table, rebuilt first when needed (for the tracks built on it).
    const std::vector<CurveSample>& Samples();

    SequenceText name;
    int32_t type = kLinear;
    int32_t iterations = 16;
    std::vector<CCurvePoint*> points;
    std::vector<CurveSample> samples;

private:
    bool m_built = false;
    void SampleSmooth(int32_t steps);
    void SampleBezier(int32_t steps);
};

class CAnimCurve : public CSequenceBaseClass {
public:
    CAnimCurve();
    // Leaves the curve table; while the collector is off also deletes the
    // channels.
    ~CAnimCurve() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Leaves the curve table before the collector frees the curve.
    void PreFree() override;
    void UpdateChangeStamp() override;

    int32_t ChannelCount() const { return int32_t(channels.size()); }

    int32_t index = -1;
    SequenceText name;
    std::vector<CAnimCurveChannel*> channels;
    bool loadedFromData = false;
};

// ---- The curve table ---------------------------------------------------------------

// A new empty curve in the first free slot (the table doubles from 1 when
// full), rooted while the collector is in use.
CAnimCurve* AnimCurve_Create();
CAnimCurve* AnimCurve_Get(int32_t index); // null outside the table or for an empty slot
bool AnimCurve_Exists(int32_t index);
bool AnimCurve_IsInTable(const CAnimCurve* curve);
CAnimCurve* AnimCurve_FindByName(const char* name); // first equal name, byte for byte
int32_t AnimCurve_GetIndexByName(const char* name);
const char* AnimCurve_GetName(int32_t index);
// Empties the curve's slot, then deletes it (collector off) or un-roots it;
// a curve that is not in the table is left alone.
void AnimCurve_Remove(CAnimCurve* curve);
// Every curve deleted or un-rooted, the table emptied (shutdown, reload).
void AnimCurve_FreeAll();
int32_t AnimCurve_Count();
// The number of curves the ACRV chunk held (set by its reader).
int32_t AnimCurve_LoadedCount();
void AnimCurve_SetLoadedCount(int32_t count);

// ---- Reading ---------------------------------------------------------------------

// The ACRV chunk: its curves enter the table, marked as loaded from data.
void AnimCurve_LoadChunk(ChunkReader& chunk);
// An embedded curve record at the cursor (an ACRV curve record without its
// name); registered in the table when asked, else private to its holder.
CAnimCurve* AnimCurve_ReadEmbedded(ChunkReader& reader, bool registered);

// The script properties of the three curve classes.
extern SequenceScriptClass g_AnimCurveClass;
extern SequenceScriptClass g_AnimCurveChannelClass;
extern SequenceScriptClass g_CurvePointClass;
