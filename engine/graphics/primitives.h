// Drawing primitives: the shapes (points, lines, rectangles, round
// rectangles, triangles, ellipses and circles from the draw state's
// unit-circle tables, arrows, buttons, health bars) as vertices of the
// batch, untextured (they batch with each other), at the drawing depth, with
// the fixed draw offset of 1.0 added where the shape says so; and the
// primitive builder of draw_primitive_begin .. draw_primitive_end (at most
// 1001 vertices; further ones are dropped). Colours are 0xBBGGRR and take
// the draw alpha; "draw colour" is the draw state's word. Main thread only.
#pragma once

#include <cstdint>

void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
// A zero-length line draws nothing.
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
// Corners c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left.
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// rx and ry are the full width and height of the corner ellipses.
void Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                          bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// Directions: 1 right to left, 2 top to bottom, 3 bottom to top, else left to right.
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// r + 256 g + 65536 b, each masked to a byte.
uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b);
// The alpha byte from alpha x 255 truncated, clamped to 0..255.
uint32_t Colour_WithAlpha(uint32_t colour, float alpha);

// ---- The primitive builder -------------------------------------------------------

constexpr int32_t PRIMITIVE_MAX_VERTICES = 1001;

// texture: -1 none; a texture slot; or a live texture-page entry (given as
// the identifier's integer value). Anything else raises "Illegal texture
// supplied." and leaves the builder untextured.
void Draw_PrimitiveBegin(int32_t type, intptr_t texture);
void Draw_Vertex(float x, float y);
// alpha is clamped to 0..1, times 255, truncated.
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Submits the whole primitives built (n - n mod 2 vertices of a line list,
// n - n mod 3 of a triangle list); the list stays for another submission.
void Draw_PrimitiveEnd();
int32_t Draw_PrimitiveVertexCount();
