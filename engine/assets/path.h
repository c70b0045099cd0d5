// Paths: a CPath is an ordered list of control points {x, y, speed factor in
// percent}, joined straight or by quadratic curves between neighbours'
// midpoints subdivided to its precision (0..8). Every change recomputes the
// samples and their cumulative lengths, so a position by fraction of the
// length is a search over the samples. The path table owns its paths and
// names; a deleted slot stays empty and new paths are always appended, so an
// index never names another path later. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class ChunkReader;

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_PRECISION_MAX = 8;

struct PathPoint {
    float x;
    float y;
    float speed; // percent
};

struct PathSample {
    float x;
    float y;
    float speed;
    float length; // along the path from the first sample
};

class CPath {
public:
    CPath() = default;

    // The record at the reader (kind, closed, precision, point count, points);
    // the precision is clamped to 0..8. False, with the reader faulted, for
    // a negative count or points past the end of the file.
    bool LoadFromData(ChunkReader& record);

    // Answers the new point's index.
    int32_t AddPoint(float x, float y, float speed);
    // index 0..count; other indices are ignored.
    void InsertPoint(int32_t index, float x, float y, float speed);
    // Indices outside 0..count-1 are ignored.
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Clear();
    // Appends other's points (other may be this path).
    void Append(const CPath& other);
    // Kind, closed flag, precision and points of other.
    void Assign(const CPath& other);
    // Paths of fewer than 2 points are left alone.
    void Reverse();
    void Shift(float dx, float dy);
    // About the centre of the points' bounding box; speeds stay.
    void Rescale(float sx, float sy);
    void Rotate(float degrees);
    void Mirror();
    void Flip();

    // Negative kinds and kinds above 1 store straight (0).
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..8.
    void SetPrecision(int32_t precision);

    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetCount() const { return int32_t(m_points.size()); }
    float GetLength() const { return m_length; }
    // An index out of range gives the shared point {0, 0, 1}.
    const PathPoint& GetPoint(int32_t index) const;
    const std::vector<PathSample>& Samples() const { return m_samples; }

    // The point at fraction t (clamped to 0..1) of the length; (0, 0, 100)
    // for a path without samples.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    // A line strip of round(length / 4) vertices (one more when closed) in
    // the draw colour at the drawing depth; absolute draws where the path is
    // defined offset by (x, y), otherwise starting at (x, y).
    void Draw(float x, float y, bool absolute) const;

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void ComputeLength();
    void Subdivide(int32_t depth, PathSample start, PathSample control, PathSample end);
    // Centre of the control points' bounding box.
    void Centre(float* cx, float* cy) const;

    std::vector<PathPoint> m_points;
    std::vector<PathSample> m_samples;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0.0f;
};

// ---- The path table ------------------------------------------------------------

// The PATH reader (second pass): {u32 count, count u32 record offsets; 0 =
// an empty slot}; replaces the table. A bad record faults the reader.
void Path_LoadChunk(ChunkReader& chunk);
// Null when out of range or empty.
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// "<undefined>" when there is no path.
const char* Path_GetName(int32_t index);
// Slots, empty ones included.
int32_t Path_Count();
int32_t Path_CountExisting();
// The lowest index of an existing path with exactly that name; -1 when none.
int32_t Path_FindByName(const char* name);
// Appends a fresh path named "__newpath%d"; answers its index.
int32_t Path_Add();
// A copy of index in a new slot "__newpath%d"; -1 when index has no path.
int32_t Path_Duplicate(int32_t index);
// dest takes src's contents (a fresh path for an empty dest slot). False
// when src has no path or dest is out of range; dest == src raises "ERROR:
// Can not assign a path to itself!" and gives false.
bool Path_Assign(int32_t dest, int32_t src);
// Frees the path and its name; the slot stays, empty. False when empty.
bool Path_Delete(int32_t index);
// Frees every path and name and empties the table.
void Path_FreeAll();
void Path_InitTable();

// Registers the PATH reader and the Reset stage that empties the table.
void Path_Install();

#ifdef ENGINE_TESTING_HOOKS
// Puts an open straight path through points at index, growing the table
// with empty slots; no points empties the slot. Answers the path.
CPath* Path_TestPut(int32_t index, std::vector<PathPoint> points);
#endif

// The graphics group's draw_path row (4: path, x, y, absolute); a missing
// path raises "Trying to drawn non-existing path.".
struct BuiltinTableRow;
std::span<const BuiltinTableRow> Path_DrawBuiltinRows();
