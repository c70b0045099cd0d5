// Textured quad drawing: every sprite frame, background, surface and glyph
// reaches the screen as quads of 24-byte textured vertices written straight
// into the vertex batch with the texture of a slot. The slot emitters
// (GR_Texture_*) draw from a whole texture slot, the entry emitters (GR_TPE_*)
// from a texture-page entry, honouring its trimmed rectangle. Texture
// coordinates are pixel positions times the slot's inverse size, with no
// half-texel offset. Angles are radians; a positive angle turns counter-
// clockwise on a screen whose y axis points down. Vertices take the graphics
// layer's drawing depth, the draw state's alpha and corner-id switch; tiles
// cover the draw view (draw_view.h). The emitters own nothing and keep only
// the cached white corner colours; main thread only.
#pragma once

#include <cstdint>

struct CTexture;
struct TPageEntry;

// Each answers false (drawing nothing) for an invalid slot or entry, else
// true, also when the clipped part is empty. Colours are 0xBBGGRR; alpha is
// 0..1 and becomes the vertex alpha byte (clamped; truncated unless said).

// The whole slot image, pivot at (xorig, yorig). A slot of size 0 is given
// size 8 and inverse sizes 0.125 first.
bool GR_Texture_Draw(int32_t slot, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
// The whole entry at its trimmed offsets; a target size of 0 becomes 1.
bool GR_TPE_Draw(TPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha);
// A rectangle of the slot image (not clipped), its top-left at (x, y).
bool GR_Texture_DrawPart(int32_t slot, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha);
// A rectangle of the entry's full frame, clipped to the trimmed image.
bool GR_TPE_DrawPart(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha);
// As the part emitters with colours TL c1, TR c2, BR c3, BL c4; the entry
// form rounds the alpha byte and honours corner ids.
bool GR_Texture_DrawGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha);
bool GR_TPE_DrawGeneral(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
// The entry's source rectangle stretched onto TL (x1, y1), TR, BR, BL.
bool GR_TPE_DrawPos(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha);
// Unscaled, white, the current draw alpha.
bool GR_Texture_DrawSimple(int32_t slot, float x, float y);
bool GR_TPE_DrawSimple(TPageEntry* entry, float x, float y);
// The slot image repeated over the region, one triangle fan per tile, alpha
// rounded. False when a scaled tile is narrower or lower than one pixel.
bool GR_Texture_DrawTiled(int32_t slot, float xorig, float yorig, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha);
// The entry repeated over the current view rectangle (the region values are
// not used; neither is the origin). Drawn once when not tiled either way or
// when the active camera is not 2-D (new-format data). False for a null
// entry, a scale below 0.0001, an invalid page, or more than 2^24 tiles.
bool GR_TPE_DrawTiled(TPageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                      bool htiled, bool vtiled, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, uint32_t colour, float alpha);
// One quad from explicit corners (TL, TR, BR, BL) as six triangle-list
// vertices 1, 2, 3, 3, 4, 1 at the current depth.
void GR_EmitQuad(CTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                 uint32_t c4);
