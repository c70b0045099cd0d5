#include "engine/sequence/anim_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/console.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"

namespace {

struct CurveTable {
    std::vector<CAnimCurve*> slots; // null = free; the size is the capacity
    int32_t count = 0;
    int32_t loaded = 0;
};

CurveTable& Table()
{
    static CurveTable table;
    return table;
}

int32_t SlotOf(const CAnimCurve* curve)
{
    const std::vector<CAnimCurve*>& slots = Table().slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == curve) return int32_t(i);
    }
    return -1;
}

// Empties the curve's own slot when it still holds the curve.
void LeaveTable(CAnimCurve* curve)
{
    CurveTable& table = Table();
    const int32_t index = curve->index;
    if (index < 0 || size_t(index) >= table.slots.size() || table.slots[size_t(index)] != curve) return;
    table.slots[size_t(index)] = nullptr;
    --table.count;
}

struct Point2 {
    double x;
    double y;
};

Point2 Lerp2(const Point2& a, double wa, const Point2& b, double wb, double divisor)
{
    return {(a.x * wa + b.x * wb) / divisor, (a.y * wa + b.y * wb) / divisor};
}

// The square root of the distance between two points (a distance of 0
// counts as 0.01), the centripetal knot step.
double KnotStep(const Point2& a, const Point2& b)
{
    double squared = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    if (squared == 0.0) squared = 0.0001;
    return std::sqrt(std::sqrt(squared));
}

// The smooth sampler's scratch points, shared by every channel.
std::vector<Point2>& Scratch()
{
    static std::vector<Point2> scratch;
    return scratch;
}

} // namespace

// ---- Points and channels -----------------------------------------------------------

CCurvePoint::CCurvePoint() : CSequenceBaseClass(OBJECT_KIND_CURVE_POINT)
{
    SequenceObject_SetupClass(this, &g_CurvePointClass);
}

CAnimCurveChannel::CAnimCurveChannel() : CSequenceBaseClass(OBJECT_KIND_ANIM_CURVE_CHANNEL)
{
    SequenceObject_SetupClass(this, &g_AnimCurveChannelClass);
}

CAnimCurveChannel::~CAnimCurveChannel()
{
    if (!Sequence_CollectorInUse()) {
        for (CCurvePoint* point : points) delete point;
    }
}

bool CAnimCurveChannel::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    for (CCurvePoint* point : points) GC_Remember(point, false);
    return true;
}

void CAnimCurveChannel::UpdateChangeStamp()
{
    for (CCurvePoint* point : points) {
        if (point && point->HasChangedSince(changeStamp)) {
            Rebuild();
            return;
        }
    }
}

bool CAnimCurveChannel::NeedsRebuild()
{
    if (!m_built) return true;
    if (refreshStamp >= SequenceStamp_Counter()) return false;
    bool changed = false;
    for (CCurvePoint* point : points) {
        if (point && point->HasChangedSince(changeStamp)) changed = true;
    }
    refreshStamp = SequenceStamp_Counter();
    return changed;
}

void CAnimCurveChannel::Invalidate()
{
    samples.clear();
    m_built = false;
}

void CAnimCurveChannel::Rebuild()
{
    samples.clear();
    m_built = true;
    const int32_t steps = std::min(iterations, kMaxIterations);
    if (type == kSmooth) {
        SampleSmooth(steps);
    } else if (type == kBezier) {
        SampleBezier(steps);
    } else {
        for (const CCurvePoint* point : points) samples.push_back({point->posx, point->value});
    }
    for (const CCurvePoint* point : points) changeStamp = std::max(changeStamp, point->changeStamp);
}

void CAnimCurveChannel::SampleBezier(int32_t steps)
{
    if (points.size() < 2) {
        g_OutputConsole.Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    const int32_t k = 2 * steps;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const CCurvePoint& a = *points[i];
        const CCurvePoint& b = *points[i + 1];
        const double p0x = a.posx, p0y = a.value;
        const double p1x = p0x + a.outHandleX, p1y = p0y + a.outHandleY;
        const double p3x = b.posx, p3y = b.value;
        const double p2x = p3x + b.inHandleX, p2y = p3y + b.inHandleY;
        for (int32_t j = 0; j < k; ++j) {
            const double t = double(j) / double(k);
            const double u = 1.0 - t;
            const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
            samples.push_back({float(w0 * p0x + w1 * p1x + w2 * p2x + w3 * p3x),
                               float(w0 * p0y + w1 * p1y + w2 * p2y + w3 * p3y)});
        }
    }
    samples.push_back({points.back()->posx, points.back()->value});
}

// Centripetal Catmull-Rom (Barry-Goldman pyramid) over the points with
// their values normalised to 0..1, the ends repeated; x kept monotonic
// inside each segment.
void CAnimCurveChannel::SampleSmooth(int32_t steps)
{
    const size_t n = points.size();
    if (n < 2) {
        g_OutputConsole.Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    double lo = points[0]->value;
    double hi = points[0]->value;
    for (const CCurvePoint* point : points) {
        lo = std::min(lo, double(point->value));
        hi = std::max(hi, double(point->value));
    }
    const double range = std::max(hi - lo, 1.0);
    std::vector<Point2>& q = Scratch();
    q.resize(n + 2);
    for (size_t i = 0; i < n; ++i) q[i + 1] = {points[i]->posx, (points[i]->value - lo) / range};
    q[0] = q[1];
    q[n + 1] = q[n];

    for (size_t s = 0; s + 2 <= n; ++s) {
        const Point2 &q0 = q[s], &q1 = q[s + 1], &q2 = q[s + 2], &q3 = q[s + 3];
        const double t1 = KnotStep(q0, q1);
        const double t2 = t1 + KnotStep(q1, q2);
        const double t3 = t2 + KnotStep(q2, q3);
        double previousX = q1.x;
        for (int32_t j = 0; j < steps; ++j) {
            const double u = t1 + double(j) * (t2 - t1) / double(steps);
            const Point2 a1 = Lerp2(q0, t1 - u, q1, u, t1);
            const Point2 a2 = Lerp2(q1, t2 - u, q2, u - t1, t2 - t1);
            const Point2 a3 = Lerp2(q2, t3 - u, q3, u - t2, t3 - t2);
            const Point2 b1 = Lerp2(a1, t2 - u, a2, u, t2);
            const Point2 b2 = Lerp2(a2, t3 - u, a3, u - t1, t3 - t1);
            const Point2 c = Lerp2(b1, t2 - u, b2, u - t1, t2 - t1);
            double x = std::max(c.x, previousX);
            x = std::min(x, q2.x);
            previousX = x;
            samples.push_back({float(x), float(c.y * range + lo)});
        }
    }
    samples.push_back({points.back()->posx, points.back()->value});
}

const std::vector<CurveSample>& CAnimCurveChannel::Samples()
{
    if (NeedsRebuild()) Rebuild();
    return samples;
}

float CAnimCurveChannel::Evaluate(float x)
{
    // Rebuild takes the newest point stamp. Taking the counter's current
    // value instead would equal the stamp of the next edit, which then
    // would never count as newer.
    if (NeedsRebuild()) Rebuild();
    const int32_t n = int32_t(samples.size());
    if (n == 0) return 0.0f;
    if (n == 1) return samples[0].y;
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    int32_t low = 0;
    int32_t high = n - 1;
    int32_t probe = (low + high) / 2;
    for (;;) {
        if (samples[size_t(probe)].x > x) {
            high = probe;
        } else {
            low = probe;
        }
        probe = (low + high) / 2;
        if (probe == low) break;
    }
    const CurveSample& s0 = samples[size_t(probe)];
    const CurveSample& s1 = samples[size_t(probe) + 1];
    if (s0.x == s1.x) return s0.y;
    return s0.y + (x - s0.x) / (s1.x - s0.x) * (s1.y - s0.y);
}

// ---- Curves -----------------------------------------------------------------------

CAnimCurve::CAnimCurve() : CSequenceBaseClass(OBJECT_KIND_ANIM_CURVE)
{
    SequenceObject_SetupClass(this, &g_AnimCurveClass);
}

CAnimCurve::~CAnimCurve()
{
    LeaveTable(this);
    if (!Sequence_CollectorInUse()) {
        for (CAnimCurveChannel* channel : channels) delete channel;
    }
}

bool CAnimCurve::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    for (CAnimCurveChannel* channel : channels) GC_Remember(channel, false);
    return true;
}

void CAnimCurve::PreFree()
{
    LeaveTable(this);
    QXObjectBase::PreFree();
}

void CAnimCurve::UpdateChangeStamp()
{
    for (CAnimCurveChannel* channel : channels) {
        if (channel && channel->HasChangedSince(changeStamp)) changeStamp = std::max(changeStamp, channel->changeStamp);
    }
}

// ---- The table ---------------------------------------------------------------------

CAnimCurve* AnimCurve_Create()
{
    CurveTable& table = Table();
    if (table.count == int32_t(table.slots.size())) table.slots.resize(table.slots.empty() ? 1 : table.slots.size() * 2);
    auto* curve = new CAnimCurve();
    const auto free = std::find(table.slots.begin(), table.slots.end(), nullptr);
    if (free == table.slots.end()) {
        delete curve;
        return nullptr;
    }
    *free = curve;
    curve->index = int32_t(free - table.slots.begin());
    ++table.count;
    if (Sequence_CollectorInUse()) GC_AddRoot(curve);
    return curve;
}

CAnimCurve* AnimCurve_Get(int32_t index)
{
    const std::vector<CAnimCurve*>& slots = Table().slots;
    return index >= 0 && size_t(index) < slots.size() ? slots[size_t(index)] : nullptr;
}

bool AnimCurve_Exists(int32_t index)
{
    return AnimCurve_Get(index) != nullptr;
}

bool AnimCurve_IsInTable(const CAnimCurve* curve)
{
    return curve && SlotOf(curve) >= 0;
}

CAnimCurve* AnimCurve_FindByName(const char* name)
{
    if (!name) return nullptr;
    for (CAnimCurve* curve : Table().slots) {
        if (curve && curve->name && std::strcmp(curve->name.Get(), name) == 0) return curve;
    }
    return nullptr;
}

int32_t AnimCurve_GetIndexByName(const char* name)
{
    const CAnimCurve* curve = AnimCurve_FindByName(name);
    return curve ? curve->index : -1;
}

const char* AnimCurve_GetName(int32_t index)
{
    const CAnimCurve* curve = AnimCurve_Get(index);
    return curve ? curve->name.Get() : nullptr;
}

// Found by pointer, so that a holder may ask about a curve that is already
// gone (it is then no longer in the table and is not touched).
void AnimCurve_Remove(CAnimCurve* curve)
{
    const int32_t slot = SlotOf(curve);
    if (slot < 0) return;
    CurveTable& table = Table();
    table.slots[size_t(slot)] = nullptr;
    --table.count;
    if (Sequence_CollectorInUse()) {
        GC_RemoveRoot(curve);
    } else {
        delete curve;
    }
}

void AnimCurve_FreeAll()
{
    CurveTable& table = Table();
    std::vector<CAnimCurve*> slots = std::move(table.slots);
    table = CurveTable{};
    for (CAnimCurve* curve : slots) {
        if (!curve) continue;
        if (Sequence_CollectorInUse()) {
            GC_RemoveRoot(curve);
        } else {
            delete curve;
        }
    }
}

int32_t AnimCurve_Count()
{
    return Table().count;
}

int32_t AnimCurve_LoadedCount()
{
    return Table().loaded;
}

void AnimCurve_SetLoadedCount(int32_t count)
{
    Table().loaded = count;
}
