#include "engine/graphics/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/error.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"

namespace {

// Added to vertex positions (not 0.5: the shapes land on whole pixels).
constexpr float kOffset = 1.0f;
constexpr uint32_t kLight = 0xFFFFFF, kDark = 0x808080, kBlack = 0;

struct Point {
    float x, y;
};

uint32_t WithDrawAlpha(uint32_t colour) { return (colour & 0xFFFFFFu) | g_DrawState.alpha << 24; }

// Untextured shapes share the batch's default (white) texture.
VertexPositionColour* Alloc16(int type, int n)
{
    return static_cast<VertexPositionColour*>(GR_Batch_AllocVerts(type, nullptr, VF_POSITION_COLOUR, n));
}

VertexTextured* Alloc24(int type, int n)
{
    return static_cast<VertexTextured*>(GR_Batch_AllocVerts(type, nullptr, VF_TEXTURED, n));
}

void Emit16(int type, const Point* points, const uint32_t* colours, int n)
{
    VertexPositionColour* v = Alloc16(type, n);
    if (!v) return;
    const float z = GR_GetDepth();
    for (int i = 0; i < n; ++i) v[i] = {points[i].x, points[i].y, z, colours[i]};
}

void Emit24(int type, const Point* points, const uint32_t* colours, int n)
{
    VertexTextured* v = Alloc24(type, n);
    if (!v) return;
    const float z = GR_GetDepth();
    for (int i = 0; i < n; ++i) v[i] = {0.0f, 0.0f, colours[i], points[i].x, points[i].y, z};
}

bool IsWhole(float value) { return std::floor(value) == value; }

void LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2)
{
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0.0f) return;
    x1 += kOffset, y1 += kOffset, x2 += kOffset, y2 += kOffset;
    const float px = (y2 - y1) * (width / 2.0f) / length;
    const float py = (x2 - x1) * (width / 2.0f) / length;
    const Point points[4] = {{x1 - px, y1 + py}, {x2 - px, y2 + py}, {x2 + px, y2 - py}, {x1 + px, y1 - py}};
    const uint32_t colours[4] = {c1, c2, c2, c1};
    Emit16(PR_TRIANGLEFAN, points, colours, 4);
}

void RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
               bool outline)
{
    float left = std::min(x1, x2), top = std::min(y1, y2), right = std::max(x1, x2), bottom = std::max(y1, y2);
    if (IsWhole(right)) right += 0.01f;
    if (IsWhole(bottom)) bottom += 0.01f;
    left += kOffset, top += kOffset, right += kOffset, bottom += kOffset;
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    const float width = right - left, height = bottom - top;
    rx = std::min(rx, width);
    ry = std::min(ry, height);
    const float xr = cx + (width - rx) / 2.0f, xl = cx - (width - rx) / 2.0f;
    const float yb = cy + (height - ry) / 2.0f, yt = cy - (height - ry) / 2.0f;
    const int32_t n = g_DrawState.circlePrecision;
    std::vector<Point> points{{cx, cy}};
    const Point centres[4] = {{xr, yb}, {xl, yb}, {xl, yt}, {xr, yt}};
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
        for (int32_t i = quarter * n / 4; i <= (quarter + 1) * n / 4; ++i) {
            points.push_back({centres[quarter].x + g_DrawState.circleCos[i] * rx / 2.0f,
                              centres[quarter].y + g_DrawState.circleSin[i] * ry / 2.0f});
        }
    }
    points.push_back(points[1]);
    std::vector<uint32_t> colours(points.size(), edge);
    colours[0] = centre;
    if (outline) {
        points[0] = points[1];
        colours[0] = edge;
    }
    Emit24(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, points.data(), colours.data(), int(points.size()));
}

void Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    x1 += kOffset, y1 += kOffset, x2 += kOffset, y2 += kOffset;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x1 - x2) / 2.0f, ry = std::fabs(y1 - y2) / 2.0f;
    const int32_t n = g_DrawState.circlePrecision;
    auto edgePoint = [&](int32_t i) { return Point{cx + g_DrawState.circleCos[i] * rx, cy + g_DrawState.circleSin[i] * ry}; };
    if (outline) {
        std::vector<Point> points;
        for (int32_t i = 0; i <= n; ++i) points.push_back(edgePoint(i));
        const std::vector<uint32_t> colours(points.size(), edge);
        Emit16(PR_LINESTRIP, points.data(), colours.data(), int(points.size()));
        return;
    }
    std::vector<Point> points;
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < n; ++i) {
        points.insert(points.end(), {{cx, cy}, edgePoint(i), edgePoint(i + 1)});
        colours.insert(colours.end(), {centre, edge, edge});
    }
    Emit16(PR_TRIANGLELIST, points.data(), colours.data(), int(points.size()));
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline)
{
    const Point points[4] = {{x1 + kOffset, y1 + kOffset}, {x2 + kOffset, y2 + kOffset}, {x3 + kOffset, y3 + kOffset},
                             {x1 + kOffset, y1 + kOffset}};
    const uint32_t colours[4] = {c1, c2, c3, c1};
    Emit24(outline ? PR_LINESTRIP : PR_TRIANGLELIST, points, colours, outline ? 4 : 3);
}

// ---- Primitive builder -----------------------------------------------------------

struct PrimitiveBuilder {
    int32_t type = 0;
    int32_t slot = -1;
    const TPageEntry* entry = nullptr;
    float inverseWidth = 0.0f, inverseHeight = 0.0f; // of the entry's page
    int32_t count = 0;
    VertexTextured vertices[PRIMITIVE_MAX_VERTICES];
};
PrimitiveBuilder g_builder;

void AddVertex(float x, float y, float u, float v, uint32_t colour)
{
    if (g_builder.count >= PRIMITIVE_MAX_VERTICES) return;
    if (g_builder.entry) {
        const TPageEntry& e = *g_builder.entry;
        u = (float(e.targetWidth) * u + float(e.sourceX)) * g_builder.inverseWidth;
        v = (float(e.targetHeight) * v + float(e.sourceY)) * g_builder.inverseHeight;
    }
    g_builder.vertices[g_builder.count++] = {u, v, colour, x, y, GR_GetDepth()};
}

uint32_t VertexColour(uint32_t colour, float alpha) { return (colour & 0xFFFFFFu) | Alpha_ToByte(alpha) << 24; }

} // namespace

// ---- Shapes --------------------------------------------------------------------

void Draw_Point(float x, float y) { Draw_PointColour(x, y, DrawState_GetColourWord()); }

void Draw_PointColour(float x, float y, uint32_t colour)
{
    const Point point{x + kOffset, y + kOffset};
    const uint32_t word = WithDrawAlpha(colour);
    Emit16(PR_POINTLIST, &point, &word, 1);
}

void Draw_Line(float x1, float y1, float x2, float y2)
{
    Draw_LineColour(x1, y1, x2, y2, DrawState_GetColourWord(), DrawState_GetColourWord());
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2)
{
    const Point points[2] = {{x1 + kOffset, y1 + kOffset}, {x2 + kOffset, y2 + kOffset}};
    const uint32_t colours[2] = {WithDrawAlpha(c1), WithDrawAlpha(c2)};
    Emit16(PR_LINELIST, points, colours, 2);
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    LineWidth(x1, y1, x2, y2, width, DrawState_GetColourWord(), DrawState_GetColourWord());
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2)
{
    LineWidth(x1, y1, x2, y2, width, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0.0f) return;
    Draw_Line(x1, y1, x2, y2);
    const float s = std::min(size, length);
    const float a = (x2 - x1) * s / length, b = (y2 - y1) * s / length;
    const Point points[3] = {{x2 - a - b / 3.0f + kOffset, y2 - b + a / 3.0f + kOffset},
                             {x2 + kOffset, y2 + kOffset},
                             {x2 - a + b / 3.0f + kOffset, y2 - b - a / 3.0f + kOffset}};
    const uint32_t colour = DrawState_GetColourWord();
    const uint32_t colours[3] = {colour, colour, colour};
    Emit24(PR_TRIANGLELIST, points, colours, 3);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline)
{
    x2 += kOffset;
    y2 += kOffset;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (IsWhole(x2)) x2 += 0.01f;
    if (IsWhole(y2)) y2 += 0.01f;
    const Point points[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    const uint32_t colours[5] = {WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), WithDrawAlpha(c4),
                                 WithDrawAlpha(c1)};
    if (!outline) {
        Emit24(PR_TRIANGLEFAN, points, colours, 5);
        return;
    }
    Emit24(PR_LINESTRIP, points, colours, 5);
    Emit24(PR_POINTLIST, points, colours, 4); // the corner pixels
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    const uint32_t c = DrawState_GetColourWord();
    Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, outline);
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline)
{
    const uint32_t c = DrawState_GetColourWord();
    RoundRect(x1, y1, x2, y2, rx, ry, c, c, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                          bool outline)
{
    RoundRect(x1, y1, x2, y2, rx, ry, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    const uint32_t c = DrawState_GetColourWord();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    const uint32_t c = DrawState_GetColourWord();
    Ellipse(x1, y1, x2, y2, c, c, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    Ellipse(x1, y1, x2, y2, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Circle(float x, float y, float r, bool outline) { Draw_Ellipse(x - r, y - r, x + r, y + r, outline); }

void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline)
{
    Draw_EllipseColour(x - r, y - r, x + r, y + r, centre, edge, outline);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const uint32_t first = WithDrawAlpha(up ? kLight : kDark), second = WithDrawAlpha(up ? kDark : kLight);
    Triangle(x1, y1, x2, y1, x1, y2, first, first, first, false);
    Triangle(x1, y2, x2, y1, x2, y2, second, second, second, false);
    Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    if (!(amount > 0.0f)) return;
    switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * amount / 100.0f; break;
    case 2: y2 = y1 + (y2 - y1) * amount / 100.0f; break;
    case 3: y1 = y2 - (y2 - y1) * amount / 100.0f; break;
    default: x2 = x1 + (x2 - x1) * amount / 100.0f; break;
    }
    const uint32_t colour = amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                           : Colour_Merge(minColour, midColour, amount / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
}

uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b)
{
    return uint32_t(r & 0xFF) + 256u * uint32_t(g & 0xFF) + 65536u * uint32_t(b & 0xFF);
}

uint32_t Colour_WithAlpha(uint32_t colour, float alpha)
{
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled >= 255.0f ? 255u : (scaled > 0.0f ? uint32_t(scaled) : 0u);
    return (colour & 0xFFFFFFu) | a << 24;
}

// ---- Primitive builder -----------------------------------------------------------

void Draw_PrimitiveBegin(int32_t type, intptr_t texture)
{
    g_builder.count = 0;
    g_builder.type = type;
    g_builder.slot = -1;
    g_builder.entry = nullptr;
    if (texture == -1) return;
    if (texture >= 0 && texture < Texture_SlotCount() && Texture_Exists(int32_t(texture))) {
        g_builder.slot = int32_t(texture);
        return;
    }
    const auto* entry = reinterpret_cast<const TPageEntry*>(texture);
    // A number that is neither a slot nor a live entry is never dereferenced.
    if (texture < Texture_SlotCount() || !TPageEntry_IsLive(entry)) {
        Error_Raise("Illegal texture supplied.");
        return;
    }
    const TextureSlot* page = Texture_GetSlot(entry->texture);
    if (!page || !page->valid) return;
    g_builder.entry = entry;
    g_builder.slot = entry->texture;
    g_builder.inverseWidth = page->inverseWidth;
    g_builder.inverseHeight = page->inverseHeight;
}

void Draw_Vertex(float x, float y) { AddVertex(x, y, 0.0f, 0.0f, DrawState_GetColourWord()); }

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha)
{
    AddVertex(x, y, 0.0f, 0.0f, VertexColour(colour, alpha));
}

void Draw_VertexTexture(float x, float y, float u, float v) { AddVertex(x, y, u, v, DrawState_GetColourWord()); }

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    AddVertex(x, y, u, v, VertexColour(colour, alpha));
}

void Draw_PrimitiveEnd()
{
    const int32_t n = g_builder.count;
    int32_t submitted = 0;
    switch (g_builder.type) {
    case PR_POINTLIST: submitted = n; break;
    case PR_LINELIST: submitted = n - n % 2; break;
    case PR_LINESTRIP: submitted = n >= 2 ? n : 0; break;
    case PR_TRIANGLELIST: submitted = n - n % 3; break;
    case PR_TRIANGLESTRIP:
    case PR_TRIANGLEFAN: submitted = n >= 3 ? n : 0; break;
    default: break;
    }
    if (submitted <= 0) return;
    CTexture* texture = Texture_Exists(g_builder.slot) ? Texture_GetRecord(g_builder.slot) : nullptr;
    void* room = GR_Batch_AllocVerts(g_builder.type, texture, VF_TEXTURED, submitted);
    if (room) std::memcpy(room, g_builder.vertices, sizeof(VertexTextured) * size_t(submitted));
}

int32_t Draw_PrimitiveVertexCount() { return g_builder.count; }
