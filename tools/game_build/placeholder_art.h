// Generated placeholder art for the game's data: each sprite frame drawn
// from its manifest row (size, origin, frame count, style), glyphs
// rasterised with FreeType from a font file, a shelf packer for texture
// pages and PNG encoding. Everything is a pure function of its inputs, so
// the same manifest gives the same pixels and bytes. Images are RGBA, one
// uint32_t per pixel (0xAABBGGRR). One GlyphRasteriser per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/game_build/game_manifest.h"

struct ArtImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // row-major

    ArtImage() = default;
    ArtImage(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // Copies from into this image with its top-left at (x, y), clipped.
    void Blit(const ArtImage& from, int32_t x, int32_t y);
};

// One glyph: its coverage as white with alpha, and where it stands.
struct ArtGlyph {
    ArtImage image;
    int32_t left = 0;    // from the pen to the image's left edge
    int32_t top = 0;     // from the baseline up to the image's top edge
    int32_t advance = 0; // pen advance in pixels
};

class GlyphRasteriser {
public:
    GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;
    // False with a reason when the font file cannot be opened.
    bool Open(const std::string& fontFile, std::string* error);
    ~GlyphRasteriser();
    ArtGlyph Render(uint32_t character, int32_t pixelSize);
    // Ascender of the face at pixelSize, in pixels.
    int32_t Ascender(int32_t pixelSize);

private:
    struct Face;
    std::unique_ptr<Face> m_face;
};

// Frame `frame` of sprite s, at its size; glyph strips draw character
// firstCharacter + frame through glyphs.
ArtImage Art_SpriteFrame(const ManifestSprite& s, int32_t frame, GlyphRasteriser& glyphs);

// Places rectangles on pages of pageSize x pageSize, tallest first, in
// shelves; a rectangle larger than a page fails the pack (false).
struct PackPlacement {
    int32_t page = 0, x = 0, y = 0;
};
struct PackResult {
    std::vector<PackPlacement> placements; // in input order
    int32_t pageCount = 0;
    std::vector<int32_t> pageHeights; // rows used on each page
    double fillRatio = 0;             // image area over the used page area
};
bool Art_PackShelves(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t pageSize, int32_t padding,
                     PackResult* result);

// PNG bytes of image (8-bit RGBA, fixed compression settings).
std::vector<uint8_t> Art_EncodePng(const ArtImage& image);
// Pixels of PNG bytes; false when they are no PNG.
bool Art_DecodePng(const std::vector<uint8_t>& bytes, ArtImage* image);
