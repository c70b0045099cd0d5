#include "engine/graphics/textured_quad.h"

#include "engine/graphics/camera_manager.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Rotation below these angles (radians) is drawn unrotated.
constexpr float ROTATE_THRESHOLD = 0.001f;
constexpr float GENERAL_ROTATE_THRESHOLD = 0.0001f;
constexpr uint32_t WHITE = 0xFFFFFF;
// The lowest bits of red and blue that carry a corner number.
constexpr uint32_t CORNER_RED_BIT = 0x000001;
constexpr uint32_t CORNER_BLUE_BIT = 0x010000;
// A tiled entry is refused beyond this many tiles (16M tiles would already
// be 2.4 GB of vertices): a tiny scale must not stall the frame for hours.
constexpr int64_t MAX_TILES = int64_t{1} << 24;

struct Point {
    float x, y;
};

// Corners before rotation: left/top mean smaller x/y.
struct Quad {
    Point tl, tr, br, bl;
};

struct UVRect {
    float left, top, right, bottom;
};

// c[0] TL, c[1] TR, c[2] BR, c[3] BL unless an emitter says otherwise.
struct CornerColours {
    uint32_t c[4];
};

float Depth() { return GR_GetDepth(); }
float DrawAlpha() { return DrawState_GetAlpha(); }
bool CornerIds() { return DrawState_CornerIds(); }

float Sin32(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
float Cos32(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }

// Truncation toward zero, clamped to the int range; NaN gives 0.
int64_t TruncToInt(double v)
{
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// Alpha 0..1 clamped, times 255 rounded to nearest (ties to even).
uint32_t AlphaRounded(float alpha)
{
    if (!(alpha > 0.0f)) return 0;
    return static_cast<uint32_t>(std::lrint(std::min(alpha, 1.0f) * 255.0f));
}

// c0 both corner bits clear, c1 red, c2 blue, c3 both.
CornerColours WithCornerIds(const CornerColours& in)
{
    const uint32_t bits[4] = {0, CORNER_RED_BIT, CORNER_BLUE_BIT, CORNER_RED_BIT | CORNER_BLUE_BIT};
    CornerColours out;
    for (int i = 0; i < 4; ++i) out.c[i] = (in.c[i] & ~(CORNER_RED_BIT | CORNER_BLUE_BIT)) | bits[i];
    return out;
}

CornerColours Uniform(uint32_t colour) { return {{colour, colour, colour, colour}}; }

// The four corner colours of (colour, alpha) with the truncated alpha byte.
// White is asked for with every sprite drawn, so its set is kept until the
// alpha moves by more than 0.0001 or the corner-id mode changes.
CornerColours QuadColours(uint32_t colour, float alpha)
{
    static struct {
        bool valid = false;
        bool cornerIds = false;
        float alpha = 0.0f;
        CornerColours colours{};
    } white;

    const bool ids = CornerIds();
    const bool isWhite = (colour & 0xFFFFFF) == WHITE;
    if (isWhite && white.valid && white.cornerIds == ids && std::fabs(alpha - white.alpha) <= 0.0001f)
        return white.colours;
    CornerColours colours = Uniform(Colour_WithAlphaByte(colour, Alpha_ToByte(alpha)));
    if (ids) colours = WithCornerIds(colours);
    if (isWhite) {
        white.valid = true;
        white.cornerIds = ids;
        white.alpha = alpha;
        white.colours = colours;
    }
    return colours;
}

// The rectangle (left, top)..(right, bottom) relative to the pivot (x, y),
// turned about the pivot when |angle| reaches the threshold.
Quad Place(float x, float y, float left, float top, float right, float bottom, float angle, float threshold)
{
    if (std::fabs(angle) < threshold)
        return {{x + left, y + top}, {x + right, y + top}, {x + right, y + bottom}, {x + left, y + bottom}};
    const float c = Cos32(angle);
    const float s = Sin32(angle);
    auto turn = [&](float lx, float ly) { return Point{x + c * lx + s * ly, y - s * lx + c * ly}; };
    return {turn(left, top), turn(right, top), turn(right, bottom), turn(left, bottom)};
}

VertexTextured* Alloc(int type, CTexture* texture, int count)
{
    return static_cast<VertexTextured*>(GR_Batch_AllocVerts(type, texture, VF_TEXTURED, count));
}

VertexTextured Vertex(const Point& p, float u, float v, uint32_t colour, float z) { return {u, v, colour, p.x, p.y, z}; }

// Six triangle-list vertices TL, TR, BR, BR, BL, TL.
void WriteQuad(VertexTextured* out, const Quad& q, const UVRect& uv, const CornerColours& c, float z)
{
    out[0] = Vertex(q.tl, uv.left, uv.top, c.c[0], z);
    out[1] = Vertex(q.tr, uv.right, uv.top, c.c[1], z);
    out[2] = Vertex(q.br, uv.right, uv.bottom, c.c[2], z);
    out[3] = out[2];
    out[4] = Vertex(q.bl, uv.left, uv.bottom, c.c[3], z);
    out[5] = out[0];
}

void EmitQuad(CTexture* texture, const Quad& q, const UVRect& uv, const CornerColours& c)
{
    WriteQuad(Alloc(PR_TRIANGLELIST, texture, 6), q, uv, c, Depth());
}

// The page slot of an entry, or null.
TextureSlot* PageOf(const TPageEntry* entry) { return entry ? Texture_GetSlot(entry->texture) : nullptr; }

// A target size of 0 is taken as 1, and written back into the entry.
void FixTargetSize(TPageEntry* entry)
{
    if (entry->targetWidth == 0) entry->targetWidth = 1;
    if (entry->targetHeight == 0) entry->targetHeight = 1;
}

UVRect SourceUV(const TPageEntry& e, const TextureSlot& page)
{
    return {e.sourceX * page.inverseWidth, e.sourceY * page.inverseHeight,
            (e.sourceX + e.sourceWidth) * page.inverseWidth, (e.sourceY + e.sourceHeight) * page.inverseHeight};
}

UVRect WholeSlotUV(const TextureSlot& s)
{
    return {0.0f, 0.0f, s.width * s.inverseWidth, s.height * s.inverseHeight};
}

// A part of an entry's full frame clipped to its trimmed image: the pivot
// moves along the turned axes by what is cut off the left and the top.
struct ClippedPart {
    float x, y, width, height;
    UVRect uv;
};

bool ClipPart(const TPageEntry& e, const TextureSlot& page, float left, float top, float width, float height,
              float x, float y, float xscale, float yscale, float angle, ClippedPart* out)
{
    const float targetX = e.targetX, targetY = e.targetY;
    float ox, oy;
    if (left < targetX) {
        const float d = targetX - left;
        width -= d;
        x += d * Cos32(angle) * xscale;
        y -= d * Sin32(angle) * xscale;
        ox = 0.0f;
    } else {
        ox = left - targetX;
    }
    if (top < targetY) {
        const float d = targetY - top;
        height -= d;
        x += d * Sin32(angle) * yscale;
        y += d * Cos32(angle) * yscale;
        oy = 0.0f;
    } else {
        oy = top - targetY;
    }
    if (ox + width > e.targetWidth) width = e.targetWidth - ox;
    if (oy + height > e.targetHeight) height = e.targetHeight - oy;
    if (!(width > 0.0f && height > 0.0f)) return false;

    // Source pixels per frame pixel (a scaled-down page image).
    const float rx = static_cast<float>(e.sourceWidth) / e.targetWidth;
    const float ry = static_cast<float>(e.sourceHeight) / e.targetHeight;
    const float u = e.sourceX + ox * rx;
    const float v = e.sourceY + oy * ry;
    out->x = x;
    out->y = y;
    out->width = width;
    out->height = height;
    out->uv = {u * page.inverseWidth, v * page.inverseHeight, (u + width * rx) * page.inverseWidth,
               (v + height * ry) * page.inverseHeight};
    return true;
}

// The first tile position at or before the region's start: coordinate
// rounded, wrapped into (-tile, 0] and stepped up until it reaches the region.
int64_t TileStart(float coordinate, int64_t tile, bool tiled, float regionStart)
{
    int64_t start = TruncToInt(std::nearbyint(static_cast<double>(coordinate)));
    if (!tiled) return start;
    const int64_t r = start % tile;
    start = r >= 1 ? r - tile : r;
    while (static_cast<double>(start + tile) < regionStart) start += tile;
    return start;
}

void ViewRectangle(float out[4])
{
    out[0] = float(g_DrawView.left);
    out[1] = float(g_DrawView.top);
    out[2] = float(g_DrawView.right);
    out[3] = float(g_DrawView.bottom);
}

// Start and span of the tiles along one axis of the view [low, high).
void TileSpan(float position, float size, bool tiled, float low, float high, float* start, int64_t* count)
{
    float span = size;
    *start = position;
    if (tiled) {
        *start = std::fmod(position - low, size) + low - size;
        span = ((high - low) + size - 1.0f) / size + 2.0f;
        span *= size;
    }
    *count = TruncToInt(span / size);
}

} // namespace

bool GR_Texture_Draw(int32_t slot, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha)
{
    TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return false;
    if (s->width == 0 || s->height == 0) {
        s->width = s->height = 8;
        s->inverseWidth = s->inverseHeight = 0.125f;
    }
    const float left = -xorig * xscale;
    const float top = -yorig * yscale;
    const Quad q = Place(x, y, left, top, left + s->width * xscale, top + s->height * yscale, angle, ROTATE_THRESHOLD);
    EmitQuad(s->texture, q, WholeSlotUV(*s), Uniform(Colour_WithAlphaByte(colour, Alpha_ToByte(alpha))));
    return true;
}

bool GR_TPE_Draw(TPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha)
{
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    FixTargetSize(entry);
    const float left = (entry->targetX - xorig) * xscale;
    const float top = (entry->targetY - yorig) * yscale;
    const Quad q = Place(x, y, left, top, left + entry->targetWidth * xscale, top + entry->targetHeight * yscale,
                         angle, ROTATE_THRESHOLD);
    EmitQuad(page->texture, q, SourceUV(*entry, *page), QuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawPart(int32_t slot, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return false;
    const Quad q = Place(x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, ROTATE_THRESHOLD);
    const UVRect uv = {left * s->inverseWidth, top * s->inverseHeight, (left + width) * s->inverseWidth,
                       (top + height) * s->inverseHeight};
    EmitQuad(s->texture, q, uv, Uniform(Colour_WithAlphaByte(colour, Alpha_ToByte(alpha))));
    return true;
}

bool GR_TPE_DrawPart(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    ClippedPart part;
    if (!ClipPart(*entry, *page, left, top, width, height, x, y, xscale, yscale, angle, &part)) return true;
    const Quad q =
        Place(part.x, part.y, 0.0f, 0.0f, part.width * xscale, part.height * yscale, angle, ROTATE_THRESHOLD);
    const CornerColours c = QuadColours(colour, alpha);
    const UVRect& uv = part.uv;
    const float z = Depth();
    VertexTextured* out = Alloc(PR_TRIANGLELIST, page->texture, 6);
    // TL, TR, BL, TR, BR, BL.
    out[0] = Vertex(q.tl, uv.left, uv.top, c.c[0], z);
    out[1] = Vertex(q.tr, uv.right, uv.top, c.c[1], z);
    out[2] = Vertex(q.bl, uv.left, uv.bottom, c.c[3], z);
    out[3] = out[1];
    out[4] = Vertex(q.br, uv.right, uv.bottom, c.c[2], z);
    out[5] = out[2];
    return true;
}

bool GR_Texture_DrawGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha)
{
    const TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return false;
    const Quad q = Place(x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, GENERAL_ROTATE_THRESHOLD);
    const UVRect uv = {left * s->inverseWidth, top * s->inverseHeight, (left + width) * s->inverseWidth,
                       (top + height) * s->inverseHeight};
    const uint32_t a = Alpha_ToByte(alpha);
    const CornerColours c = {{Colour_WithAlphaByte(c1, a), Colour_WithAlphaByte(c2, a), Colour_WithAlphaByte(c3, a),
                              Colour_WithAlphaByte(c4, a)}};
    EmitQuad(s->texture, q, uv, c);
    return true;
}

bool GR_TPE_DrawGeneral(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha)
{
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    ClippedPart part;
    if (!ClipPart(*entry, *page, left, top, width, height, x, y, xscale, yscale, angle, &part)) return true;
    const Quad q = Place(part.x, part.y, 0.0f, 0.0f, part.width * xscale, part.height * yscale, angle,
                         GENERAL_ROTATE_THRESHOLD);
    const uint32_t a = AlphaRounded(alpha);
    CornerColours c = {{Colour_WithAlphaByte(c1, a), Colour_WithAlphaByte(c2, a), Colour_WithAlphaByte(c3, a),
                        Colour_WithAlphaByte(c4, a)}};
    if (CornerIds()) c = WithCornerIds(c);
    GR_EmitQuad(page->texture, q.tl.x, q.tl.y, q.tr.x, q.tr.y, q.br.x, q.br.y, q.bl.x, q.bl.y, part.uv.left,
                part.uv.top, part.uv.right, part.uv.bottom, c.c[0], c.c[1], c.c[2], c.c[3]);
    return true;
}

bool GR_TPE_DrawPos(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha)
{
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    const Quad q = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    EmitQuad(page->texture, q, SourceUV(*entry, *page), QuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawSimple(int32_t slot, float x, float y)
{
    const TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return false;
    const Quad q = Place(x, y, 0.0f, 0.0f, s->width, s->height, 0.0f, ROTATE_THRESHOLD);
    EmitQuad(s->texture, q, WholeSlotUV(*s), QuadColours(WHITE, DrawAlpha()));
    return true;
}

bool GR_TPE_DrawSimple(TPageEntry* entry, float x, float y)
{
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    FixTargetSize(entry);
    const Quad q = Place(x + entry->targetX, y + entry->targetY, 0.0f, 0.0f, entry->targetWidth, entry->targetHeight,
                         0.0f, ROTATE_THRESHOLD);
    EmitQuad(page->texture, q, SourceUV(*entry, *page), QuadColours(WHITE, DrawAlpha()));
    return true;
}

bool GR_Texture_DrawTiled(int32_t slot, float xorig, float yorig, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha)
{
    const TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return false;
    const float width = s->width * xscale;
    const float height = s->height * yscale;
    const int64_t tileWidth = TruncToInt(width);
    const int64_t tileHeight = TruncToInt(height);
    if (tileWidth < 1 || tileHeight < 1) return false;

    const uint32_t c = Colour_WithAlphaByte(colour, AlphaRounded(alpha));
    const UVRect uv = WholeSlotUV(*s);
    const float z = Depth();
    const double right = double(regionLeft) + regionWidth;
    const double bottom = double(regionTop) + regionHeight;
    const int64_t firstRow = TileStart(y, tileHeight, vtiled, regionTop);
    for (int64_t cx = TileStart(x, tileWidth, htiled, regionLeft); double(cx) < right; cx += tileWidth) {
        for (int64_t cy = firstRow; double(cy) < bottom; cy += tileHeight) {
            const float left = static_cast<float>(cx) - xorig * xscale;
            const float top = static_cast<float>(cy) - yorig * yscale;
            const Quad q = Place(0.0f, 0.0f, left, top, left + width, top + height, 0.0f, ROTATE_THRESHOLD);
            // Each tile is a fan of its own: TL, TR, BR, BL.
            VertexTextured* out = Alloc(PR_TRIANGLEFAN, s->texture, 4);
            out[0] = Vertex(q.tl, uv.left, uv.top, c, z);
            out[1] = Vertex(q.tr, uv.right, uv.top, c, z);
            out[2] = Vertex(q.br, uv.right, uv.bottom, c, z);
            out[3] = Vertex(q.bl, uv.left, uv.bottom, c, z);
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
    return true;
}

bool GR_TPE_DrawTiled(TPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                      bool htiled, bool vtiled, float, float, float, float, uint32_t colour, float alpha)
{
    if (!entry || xscale < 0.0001f || yscale < 0.0001f) return false;
    const TextureSlot* page = PageOf(entry);
    if (!page) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    if ((Game_Version2Flag && camera && !camera->Is2D()) || (!htiled && !vtiled)) {
        GR_TPE_Draw(entry, xorig, yorig, x, y, xscale, yscale, 0.0f, colour, alpha);
        return true;
    }

    const float tileWidth = entry->boundingWidth * xscale;
    const float tileHeight = entry->boundingHeight * yscale;
    float view[4];
    ViewRectangle(view);
    float startX, startY;
    int64_t columns, rows;
    TileSpan(x, tileWidth, htiled, view[0], view[2], &startX, &columns);
    TileSpan(y, tileHeight, vtiled, view[1], view[3], &startY, &rows);
    if (columns <= 0 || rows <= 0) return true;
    if (columns > MAX_TILES / rows) return false;

    const float offsetX = entry->targetX * xscale;
    const float offsetY = entry->targetY * yscale;
    const float width = entry->targetWidth * xscale;
    const float height = entry->targetHeight * yscale;
    const UVRect uv = SourceUV(*entry, *page);
    const CornerColours c = QuadColours(colour, alpha);
    const float z = Depth();

    // Requested in chunks the batch can hold, each a whole number of tiles.
    int64_t remaining = rows * columns * 6;
    int64_t row = 0, column = 0;
    while (remaining > 0) {
        int64_t chunk = std::min<int64_t>(remaining, GR_Batch_MaxVerts());
        if (chunk > 6) chunk -= chunk % 6;
        VertexTextured* out = Alloc(PR_TRIANGLELIST, page->texture, static_cast<int>(chunk));
        remaining -= chunk;
        for (; chunk >= 6; chunk -= 6, out += 6) {
            const float left = startX + static_cast<float>(column) * tileWidth + offsetX;
            const float top = startY + static_cast<float>(row) * tileHeight + offsetY;
            const Point tl = {left, top}, tr = {left + width, top};
            const Point br = {left + width, top + height}, bl = {left, top + height};
            // BL, TL, TR, TR, BR, BL with BL c0, TL c1, TR c2, BR c3.
            out[0] = Vertex(bl, uv.left, uv.bottom, c.c[0], z);
            out[1] = Vertex(tl, uv.left, uv.top, c.c[1], z);
            out[2] = Vertex(tr, uv.right, uv.top, c.c[2], z);
            out[3] = out[2];
            out[4] = Vertex(br, uv.right, uv.bottom, c.c[3], z);
            out[5] = out[0];
            if (++column == columns) {
                column = 0;
                ++row;
            }
        }
    }
    return true;
}

void GR_EmitQuad(CTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                 uint32_t c4)
{
    EmitQuad(texture, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, {uLeft, vTop, uRight, vBottom}, {{c1, c2, c3, c4}});
}
