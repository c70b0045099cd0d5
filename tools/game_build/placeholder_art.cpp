#include "tools/game_build/placeholder_art.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

void ArtImage::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    for (int32_t j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int32_t i = std::max(0, x); i < std::min(width, x + w); ++i) At(i, j) = colour;
}

void ArtImage::Blit(const ArtImage& from, int32_t x, int32_t y)
{
    for (int32_t j = 0; j < from.height; ++j) {
        if (y + j < 0 || y + j >= height) continue;
        for (int32_t i = 0; i < from.width; ++i) {
            if (x + i >= 0 && x + i < width) At(x + i, y + j) = from.At(i, j);
        }
    }
}

// ---- Glyphs ----------------------------------------------------------------

struct GlyphRasteriser::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

GlyphRasteriser::GlyphRasteriser() = default;
GlyphRasteriser::~GlyphRasteriser() = default;

bool GlyphRasteriser::Open(const std::string& fontFile, std::string* error)
{
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(face->library, fontFile.c_str(), 0, &face->face) != 0) {
        *error = "cannot open the font file " + fontFile;
        return false;
    }
    m_face = std::move(face);
    return true;
}

int32_t GlyphRasteriser::Ascender(int32_t pixelSize)
{
    FT_Set_Pixel_Sizes(m_face->face, 0, FT_UInt(pixelSize));
    return int32_t(m_face->face->size->metrics.ascender >> 6);
}

ArtGlyph GlyphRasteriser::Render(uint32_t character, int32_t pixelSize)
{
    ArtGlyph glyph;
    FT_Face face = m_face->face;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // A character the face lacks renders as its missing-glyph box.
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.image = ArtImage(int32_t(bitmap.width), int32_t(bitmap.rows));
    for (int32_t y = 0; y < glyph.image.height; ++y) {
        for (int32_t x = 0; x < glyph.image.width; ++x) {
            const uint32_t alpha = bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + size_t(x)];
            glyph.image.At(x, y) = alpha << 24 | 0xFFFFFFu;
        }
    }
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.advance = int32_t(face->glyph->advance.x >> 6);
    return glyph;
}

// ---- Sprite frames ----------------------------------------------------------

namespace {

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a << 24 | b << 16 | g << 8 | r;
}

// Colour of a style: players blue/cyan, enemies red, their shots orange,
// hazards yellow, bosses purple, effects white-gold, screens grey-green.
uint32_t StyleColour(const std::string& style)
{
    if (style == "ship") return Rgba(60, 140, 255);
    if (style == "player_shot") return Rgba(90, 255, 255);
    if (style == "enemy") return Rgba(230, 50, 50);
    if (style == "enemy_shot") return Rgba(255, 140, 30);
    if (style == "hazard") return Rgba(250, 230, 40);
    if (style == "boss_part") return Rgba(170, 60, 220);
    if (style == "hud") return Rgba(80, 230, 110);
    if (style == "menu") return Rgba(150, 160, 170);
    if (style == "background") return Rgba(20, 30, 70);
    return Rgba(255, 240, 170); // effect
}

uint32_t Shade(uint32_t colour, double factor)
{
    auto channel = [&](int shift) {
        return uint32_t(std::clamp(double((colour >> shift) & 0xFF) * factor, 0.0, 255.0));
    };
    return Rgba(channel(0), channel(8), channel(16), colour >> 24);
}

void Outline(ArtImage& image, uint32_t colour)
{
    image.Fill(0, 0, image.width, 1, colour);
    image.Fill(0, image.height - 1, image.width, 1, colour);
    image.Fill(0, 0, 1, image.height, colour);
    image.Fill(image.width - 1, 0, 1, image.height, colour);
}

// Pixels inside the ellipse of the image, scaled by `scale` (0..1].
void Ellipse(ArtImage& image, double scale, uint32_t colour)
{
    const double cx = (image.width - 1) / 2.0, cy = (image.height - 1) / 2.0;
    const double rx = std::max(0.5, image.width / 2.0 * scale), ry = std::max(0.5, image.height / 2.0 * scale);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) image.At(x, y) = colour;
        }
}

} // namespace

ArtImage Art_SpriteFrame(const ManifestSprite& s, int32_t frame, GlyphRasteriser& glyphs)
{
    ArtImage image(s.width, s.height);
    const uint32_t base = StyleColour(s.style);
    // Frames differ visibly: brightness pulses and a marker walks across.
    const double pulse = 0.7 + 0.3 * std::cos(frame * 0.9);
    const uint32_t colour = Shade(base, pulse);
    const uint32_t marker = Rgba(255, 255, 255);
    const int32_t w = s.width, h = s.height;
    if (s.style == "nohit") return image;
    if (s.style == "glyphs") {
        const ArtGlyph glyph = glyphs.Render(uint32_t(s.firstCharacter + frame), h);
        const int32_t ascender = glyphs.Ascender(h);
        image.Blit(glyph.image, std::max(0, (w - glyph.image.width) / 2), std::max(0, ascender - glyph.top));
        return image;
    }
    if (s.style == "ship") {
        // A wedge pointing right, its flame (left) as long as the frame says.
        for (int32_t y = 0; y < h; ++y) {
            const int32_t half = std::abs(2 * y - (h - 1));
            const int32_t reach = w - 1 - (half * (w - 1)) / std::max(1, h);
            image.Fill(w / 4, y, std::max(0, reach - w / 4 + 1), 1, colour);
        }
        image.Fill(0, h / 2 - 1, 1 + (frame % std::max(1, w / 4)), 2, Rgba(255, 160, 40));
        return image;
    }
    if (s.style == "enemy_shot" || s.style == "effect") {
        const double scale = s.style == "effect" ? 0.35 + 0.65 * double((frame % 8) + 1) / 8.0 : 1.0;
        Ellipse(image, scale, colour);
        Ellipse(image, scale * 0.4, marker);
        return image;
    }
    if (s.style == "enemy") {
        for (int32_t y = 0; y < h; ++y) {
            const int32_t half = std::abs(2 * y - (h - 1)) * w / std::max(1, 2 * h);
            image.Fill(half, y, std::max(0, w - 2 * half), 1, colour);
        }
    } else if (s.style == "hazard") {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                image.At(x, y) = ((x + y + frame * 2) / 4) % 2 ? colour : Shade(colour, 0.4);
    } else if (s.style == "background") {
        for (int32_t y = 0; y < h; ++y) image.Fill(0, y, w, 1, Shade(colour, 0.6 + 0.8 * y / std::max(1, h)));
        for (int32_t x = (frame * 7) % 16; x < w; x += 16) image.Fill(x, 0, 1, h, Shade(colour, 2.0));
    } else {
        // player_shot, boss_part, hud, menu: a filled box with a bright frame.
        image.Fill(0, 0, w, h, Shade(colour, s.style == "hud" || s.style == "menu" ? 0.5 : 1.0));
        if (w > 2 && h > 2) Outline(image, Shade(base, 1.4));
    }
    image.Fill(w > 2 ? (frame * 3) % (w - 1) : 0, 0, std::min(2, w), h, marker);
    return image;
}

// ---- Packing ----------------------------------------------------------------

bool Art_PackShelves(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t pageSize, int32_t padding,
                     PackResult* result)
{
    *result = PackResult{};
    result->placements.resize(sizes.size());
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Tallest first, then widest; ties keep input order (deterministic).
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    int32_t page = -1, x = 0, y = 0, shelf = 0;
    double used = 0;
    for (size_t index : order) {
        const int32_t w = sizes[index].first + padding, h = sizes[index].second + padding;
        if (w > pageSize || h > pageSize) return false;
        if (page < 0 || x + w > pageSize) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (page < 0 || y + h > pageSize) {
            ++page;
            result->pageHeights.push_back(0);
            x = y = shelf = 0;
        }
        result->placements[index] = {page, x, y};
        x += w;
        shelf = std::max(shelf, h);
        result->pageHeights[size_t(page)] = std::max(result->pageHeights[size_t(page)], y + shelf);
        used += double(sizes[index].first) * sizes[index].second;
    }
    result->pageCount = page + 1;
    double pageArea = 0;
    for (int32_t height : result->pageHeights) pageArea += double(pageSize) * height;
    result->fillRatio = pageArea > 0 ? used / pageArea : 0;
    return true;
}

// ---- PNG --------------------------------------------------------------------

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

struct PngRead {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void PngReadBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* in = static_cast<PngRead*>(png_get_io_ptr(png));
    // libpng's error handler is a longjmp; no C++ exception crosses it.
    if (in->at + length > in->bytes->size()) png_error(png, "truncated");
    std::memcpy(data, in->bytes->data() + in->at, length);
    in->at += length;
}

} // namespace

std::vector<uint8_t> Art_EncodePng(const ArtImage& image)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.pixels.data() + size_t(y) * size_t(image.width)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool Art_DecodePng(const std::vector<uint8_t>& bytes, ArtImage* image)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngRead in{&bytes, 0};
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, PngReadBytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    *image = ArtImage(int32_t(png_get_image_width(png, info)), int32_t(png_get_image_height(png, info)));
    for (int32_t y = 0; y < image->height; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(image->pixels.data() + size_t(y) * size_t(image->width)), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
