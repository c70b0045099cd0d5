#include "engine/assets/path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/vertex_batch.h"

namespace {

constexpr float kPi = 3.1415927f;
// Curves stop splitting once the control point lies within 4 pixels.
constexpr float kFlatEnough = 16.0f;

PathSample SampleOf(const PathPoint& p)
{
    return {p.x, p.y, p.speed, 0.0f};
}

PathSample Mid(const PathSample& a, const PathSample& b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f, 0.0f};
}

float Distance2(const PathSample& a, const PathSample& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// NaN reads as 0, so a position is always within the path.
float Clamp01(float t)
{
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};

std::vector<PathSlot>& Table()
{
    static std::vector<PathSlot>* const table = new std::vector<PathSlot>();
    return *table;
}

std::string NewPathName(size_t index)
{
    return "__newpath" + std::to_string(index);
}

} // namespace

// ---- CPath ---------------------------------------------------------------------

bool CPath::LoadFromData(ChunkReader& record)
{
    const int32_t kind = record.ReadI32();
    const int32_t closed = record.ReadI32();
    // Stored as read: 1000 means the deepest subdivision there is.
    const int32_t precision = record.ReadI32();
    const int32_t count = record.ReadCount("negative path point count");
    if (!record.CheckCount(uint32_t(count), 12)) return false;
    m_points.resize(size_t(count));
    for (PathPoint& point : m_points) {
        point.x = record.ReadF32();
        point.y = record.ReadF32();
        point.speed = record.ReadF32();
    }
    if (record.Failed()) return false;
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    m_closed = closed != 0;
    m_precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
    Recompute();
    return true;
}

int32_t CPath::AddPoint(float x, float y, float speed)
{
    m_points.push_back({x, y, speed});
    Recompute();
    return int32_t(m_points.size()) - 1;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || size_t(index) > m_points.size()) return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || size_t(index) >= m_points.size()) return;
    m_points[size_t(index)] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || size_t(index) >= m_points.size()) return;
    m_points.erase(m_points.begin() + index);
    Recompute();
}

void CPath::Clear()
{
    m_points.clear();
    m_points.shrink_to_fit();
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_length = 0.0f;
}

void CPath::Append(const CPath& other)
{
    const std::vector<PathPoint> added = other.m_points; // other may be this path
    m_points.insert(m_points.end(), added.begin(), added.end());
    Recompute();
}

void CPath::Assign(const CPath& other)
{
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Recompute();
}

void CPath::Reverse()
{
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

void CPath::Centre(float* cx, float* cy) const
{
    float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
    for (const PathPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *cx = (minX + maxX) / 2.0f;
    *cy = (minY + maxY) / 2.0f;
}

void CPath::Rescale(float sx, float sy)
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) {
        p.x = cx + (p.x - cx) * sx;
        p.y = cy + (p.y - cy) * sy;
    }
    Recompute();
}

void CPath::Rotate(float degrees)
{
    float cx, cy;
    Centre(&cx, &cy);
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (PathPoint& p : m_points) {
        const float dx = p.x - cx;
        const float dy = p.y - cy;
        p.x = cx + dx * c + dy * s;
        p.y = cy + dy * c - dx * s;
    }
    Recompute();
}

void CPath::Mirror()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) p.x = 2.0f * cx - p.x;
    Recompute();
}

void CPath::Flip()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) p.y = 2.0f * cy - p.y;
    Recompute();
}

void CPath::SetKind(int32_t kind)
{
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    Recompute();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
    Recompute();
}

const PathPoint& CPath::GetPoint(int32_t index) const
{
    static const PathPoint kNone{0.0f, 0.0f, 1.0f};
    if (index < 0 || size_t(index) >= m_points.size()) return kNone;
    return m_points[size_t(index)];
}

void CPath::Recompute()
{
    if (m_kind == PATH_KIND_SMOOTH) {
        ComputeSmooth();
    } else {
        ComputeStraight();
    }
    ComputeLength();
}

void CPath::ComputeStraight()
{
    m_samples.clear();
    for (const PathPoint& p : m_points) m_samples.push_back(SampleOf(p));
    if (m_closed && !m_points.empty()) m_samples.push_back(SampleOf(m_points.front()));
}

void CPath::ComputeSmooth()
{
    m_samples.clear();
    const size_t n = m_points.size();
    if (n == 0) return;
    if (!m_closed) m_samples.push_back(SampleOf(m_points.front()));
    const size_t last = m_closed ? n : (n >= 2 ? n - 2 : 0);
    for (size_t i = 1; i <= last; ++i) {
        const PathSample a = SampleOf(m_points[(i - 1) % n]);
        const PathSample b = SampleOf(m_points[i % n]);
        const PathSample c = SampleOf(m_points[(i + 1) % n]);
        Subdivide(m_precision, Mid(a, b), b, Mid(b, c));
    }
    if (!m_closed) {
        m_samples.push_back(SampleOf(m_points.back()));
    } else if (!m_samples.empty()) {
        // Precision 0 gives a closed path no sample to close it with: it
        // stays empty.
        m_samples.push_back(m_samples.front());
    }
}

// The curve from start to end with control: its midpoints, depth levels
// deep, in order; start and end themselves are not appended.
void CPath::Subdivide(int32_t depth, PathSample start, PathSample control, PathSample end)
{
    for (int32_t k = 0; k < depth; ++k) {
        const PathSample r{(start.x + 2.0f * control.x + end.x) / 4.0f, (start.y + 2.0f * control.y + end.y) / 4.0f,
                           (start.speed + 2.0f * control.speed + end.speed) / 4.0f, 0.0f};
        if (Distance2(control, start) > kFlatEnough) Subdivide(depth - k - 1, start, Mid(start, control), r);
        m_samples.push_back(r);
        if (Distance2(control, end) <= kFlatEnough) return;
        start = r;
        control = Mid(control, end);
    }
}

void CPath::ComputeLength()
{
    m_length = 0.0f;
    if (m_samples.empty()) return;
    m_samples[0].length = 0.0f;
    for (size_t i = 1; i < m_samples.size(); ++i) {
        m_samples[i].length = m_samples[i - 1].length + std::sqrt(Distance2(m_samples[i], m_samples[i - 1]));
    }
    m_length = m_samples.back().length;
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const
{
    if (m_samples.empty()) {
        *x = 0.0f;
        *y = 0.0f;
        *speed = 100.0f;
        return;
    }
    t = Clamp01(t);
    const PathSample* sample = nullptr;
    if (m_samples.size() == 1 || m_length == 0.0f || t == 0.0f) {
        sample = &m_samples.front();
    } else if (t == 1.0f) {
        sample = &m_samples.back();
    }
    if (sample) {
        *x = sample->x;
        *y = sample->y;
        *speed = sample->speed;
        return;
    }
    const float at = m_length * t;
    // The first sample i whose successor lies further than `at`; the
    // lengths never fall, so a binary search finds the linear scan's answer.
    const auto next = std::upper_bound(m_samples.begin() + 1, m_samples.end() - 1, at,
                                       [](float value, const PathSample& s) { return value < s.length; });
    const PathSample& a = *(next - 1);
    const PathSample& b = *next;
    if (b.length == a.length) {
        *x = a.x;
        *y = a.y;
        *speed = a.speed;
        return;
    }
    const float f = (at - a.length) / (b.length - a.length);
    *x = a.x + (b.x - a.x) * f;
    *y = a.y + (b.y - a.y) * f;
    *speed = a.speed + (b.speed - a.speed) * f;
}

float CPath::GetX(float t) const
{
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return x;
}

float CPath::GetY(float t) const
{
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return y;
}

float CPath::GetSpeed(float t) const
{
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return speed;
}

void CPath::Draw(float x, float y, bool absolute) const
{
    float offsetX = x;
    float offsetY = y;
    if (!absolute) {
        float x0, y0, speed;
        GetPosition(0.0f, &x0, &y0, &speed);
        offsetX = x - x0;
        offsetY = y - y0;
    }
    const int32_t segments = int32_t(std::lrint(m_length / 4.0f));
    if (segments <= 0) return;
    const int32_t count = m_closed ? segments + 1 : segments;
    const float depth = GR_GetDepth();
    const uint32_t colour = DrawState_GetColourWord();
    // A strip longer than one batch goes out in pieces that share their
    // joining vertex, so the line stays unbroken.
    const int32_t piece = GR_Batch_MaxVerts();
    for (int32_t first = 0;; first += piece - 1) {
        const int32_t n = std::min(piece, count - first);
        void* room = GR_Batch_AllocVerts(PR_LINESTRIP, nullptr, VF_POSITION_COLOUR, n);
        auto* out = static_cast<VertexPositionColour*>(room);
        if (!out) return;
        for (int32_t i = 0; i < n; ++i) {
            float px, py, speed;
            GetPosition(float(first + i) / float(count), &px, &py, &speed);
            out[i] = {px + offsetX, py + offsetY, depth, colour};
        }
        if (first + n >= count) break;
    }
}

// ---- The path table ------------------------------------------------------------

void Path_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    Path_FreeAll();
    std::vector<PathSlot>& table = Table();
    table.resize(count);
    // A path's samples can be some hundred times its record: two slots that
    // name one record would multiply them without the file growing.
    std::unordered_set<uint32_t> records;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        if (!records.insert(offset).second) {
            chunk.Fail("two paths name one record");
            return;
        }
        ChunkReader record = chunk.At(offset);
        const char* name = record.ReadStringField();
        auto path = std::make_unique<CPath>();
        if (!path->LoadFromData(record)) return;
        table[i].path = std::move(path);
        table[i].name = name ? name : "";
    }
}

CPath* Path_Get(int32_t index)
{
    std::vector<PathSlot>& table = Table();
    if (index < 0 || size_t(index) >= table.size()) return nullptr;
    return table[size_t(index)].path.get();
}

bool Path_Exists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    if (!Path_Get(index)) return "<undefined>";
    return Table()[size_t(index)].name.c_str();
}

int32_t Path_Count()
{
    return int32_t(Table().size());
}

int32_t Path_CountExisting()
{
    const std::vector<PathSlot>& table = Table();
    return int32_t(std::count_if(table.begin(), table.end(), [](const PathSlot& s) { return s.path != nullptr; }));
}

int32_t Path_FindByName(const char* name)
{
    if (!name) return -1;
    const std::vector<PathSlot>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].path && table[i].name == name) return int32_t(i);
    }
    return -1;
}

int32_t Path_Add()
{
    std::vector<PathSlot>& table = Table();
    const size_t index = table.size();
    table.push_back({std::make_unique<CPath>(), NewPathName(index)});
    return int32_t(index);
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Get(index);
    if (!source) return -1;
    auto copy = std::make_unique<CPath>();
    copy->Assign(*source);
    std::vector<PathSlot>& table = Table();
    const size_t added = table.size();
    table.push_back({std::move(copy), NewPathName(added)});
    return int32_t(added);
}

bool Path_Assign(int32_t dest, int32_t src)
{
    const CPath* source = Path_Get(src);
    std::vector<PathSlot>& table = Table();
    if (!source || dest < 0 || size_t(dest) >= table.size()) return false;
    if (dest == src) {
        Error_Raise("ERROR: Can not assign a path to itself!");
        return false;
    }
    PathSlot& slot = table[size_t(dest)];
    if (!slot.path) slot.path = std::make_unique<CPath>();
    slot.path->Assign(*source);
    return true;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Get(index)) return false;
    PathSlot& slot = Table()[size_t(index)];
    slot.path.reset();
    slot.name.clear();
    return true;
}

void Path_FreeAll()
{
    std::vector<PathSlot>& table = Table();
    table.clear();
    table.shrink_to_fit();
}

void Path_InitTable()
{
    Path_FreeAll();
}

void Path_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Path_FreeAll);
    Chunk_RegisterHandler("PATH", ChunkPass::Process, Path_LoadChunk);
}

#ifdef ENGINE_TESTING_HOOKS
CPath* Path_TestPut(int32_t index, std::vector<PathPoint> points)
{
    std::vector<PathSlot>& table = Table();
    if (index < 0) return nullptr;
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1);
    PathSlot& slot = table[size_t(index)];
    if (points.empty()) {
        slot.path.reset();
        return nullptr;
    }
    slot.path = std::make_unique<CPath>();
    slot.path->SetClosed(false);
    for (const PathPoint& p : points) slot.path->AddPoint(p.x, p.y, p.speed);
    slot.name = NewPathName(size_t(index));
    return slot.path.get();
}
#endif

namespace {

void F_draw_path(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = Path_Get(QXGI32(args, 0));
    if (!path) {
        Error_Raise("Trying to drawn non-existing path.");
        return;
    }
    if (QXGB(args, 3)) path->Draw(0.0f, 0.0f, true);
    else path->Draw(QXGF(args, 1), QXGF(args, 2), false);
}

const BuiltinTableRow kDrawPathRows[] = {{"draw_path", F_draw_path, 4}};

} // namespace

std::span<const BuiltinTableRow> Path_DrawBuiltinRows() { return kDrawPathRows; }
