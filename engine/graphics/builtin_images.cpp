#include "engine/graphics/builtin_images.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/system/assert.h"
#include "engine/graphics/texture.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kShapeSide = 64;
constexpr uint32_t kImagesStart = 256;
// Byte sizes of the two PNG images; their files are padded to these.
constexpr uint32_t kGlowPngSize = 3018;
constexpr uint32_t kStartupPngSize = 112826;

constexpr int32_t kFontCell = 16;
constexpr int32_t kFontAdvance = 12;
constexpr int32_t kFontColumns = 16;

// 5 x 7 glyphs for characters 32..136, one byte per row, bit 4 the left column.
constexpr uint8_t kFont5x7[DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}, // space !
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}, // " #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}, // $ %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}, // & '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}, // ( )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}, // * +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}, // , -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}, // . /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 0 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 2 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 4 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 6 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 8 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}, // : ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}, // < =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}, // > ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}, // @ A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // B C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // D E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // F G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // H I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, // J K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // L M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // N O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, // P Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, // R S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // T U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, // V W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, // X Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}, // Z [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}, // \ ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}, // ^ _
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}, // ` a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}, // b c
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}, // d e
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // f g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}, // h i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}, // j k
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}, // l m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}, // n o
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01}, // p q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}, // r s
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}, // t u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}, // v w
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // x y
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02}, // z {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08}, // | }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}, {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F}, // ~ block
    {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00}, {0x00, 0x04, 0x02, 0x1F, 0x02, 0x04, 0x00}, // arrows
    {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04}, {0x04, 0x04, 0x04, 0x04, 0x15, 0x0E, 0x04},
    {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}, {0x1F, 0x11, 0x1B, 0x15, 0x1B, 0x11, 0x1F}, // boxes
    {0x00, 0x00, 0x0E, 0x0E, 0x0E, 0x00, 0x00}, {0x0C, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00}, // bullet, degree
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15},                                             // ellipsis
};

struct Pack {
    std::vector<uint8_t> bytes;
    uint32_t extent = 0;
    DebugFontGlyph glyphs[DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1];
};

Pack* g_pack = nullptr;

using AlphaFunction = std::function<float(float dx, float dy)>;

uint32_t White(float alpha)
{
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    return 0x00FFFFFFu | uint32_t(std::lround(clamped * 255.0f)) << 24;
}

// A white 64 x 64 image whose alpha is f at (dx, dy) from the centre: at the
// pixel centre, or averaged over 4 x 4 samples for hard-edged shapes.
std::vector<uint32_t> Shape(const AlphaFunction& f, bool supersample)
{
    std::vector<uint32_t> pixels(size_t(kShapeSide) * kShapeSide);
    const float centre = kShapeSide / 2.0f;
    for (int32_t y = 0; y < kShapeSide; ++y) {
        for (int32_t x = 0; x < kShapeSide; ++x) {
            float alpha = 0.0f;
            if (supersample) {
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        alpha += f(float(x) + (float(sx) + 0.5f) / 4.0f - centre,
                                   float(y) + (float(sy) + 0.5f) / 4.0f - centre);
                alpha /= 16.0f;
            } else {
                alpha = f(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
            }
            pixels[size_t(y) * kShapeSide + size_t(x)] = White(alpha);
        }
    }
    return pixels;
}

// Smooth value noise on an 8-pixel lattice, three octaves, in 0..1.
float Noise(float x, float y, uint32_t seed)
{
    auto lattice = [seed](int32_t i, int32_t j) {
        uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    auto smooth = [&](float u, float v) {
        const float fu = std::floor(u), fv = std::floor(v);
        const int32_t i = int32_t(fu), j = int32_t(fv);
        const float tu = (u - fu) * (u - fu) * (3 - 2 * (u - fu));
        const float tv = (v - fv) * (v - fv) * (3 - 2 * (v - fv));
        const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * tu;
        const float bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * tu;
        return top + (bottom - top) * tv;
    };
    return (smooth(x / 8, y / 8) * 4 + smooth(x / 4, y / 4) * 2 + smooth(x / 2, y / 2)) / 7.0f;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

bool InsideStar(float dx, float dy)
{
    // Even-odd test against the ten corners of a five-pointed star, point up.
    float corners[10][2];
    for (int k = 0; k < 10; ++k) {
        const float radius = k % 2 == 0 ? 30.0f : 12.0f;
        const float angle = -kPi / 2 + float(k) * kPi / 5;
        corners[k][0] = radius * std::cos(angle);
        corners[k][1] = radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float xi = corners[i][0], yi = corners[i][1], xj = corners[j][0], yj = corners[j][1];
        if ((yi > dy) != (yj > dy) && dx < (xj - xi) * (dy - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

float Snowflake(float dx, float dy)
{
    float nearest = 1e9f;
    for (int arm = 0; arm < 6; ++arm) {
        const float angle = float(arm) * kPi / 3;
        const float ex = 28 * std::cos(angle), ey = 28 * std::sin(angle);
        nearest = std::min(nearest, SegmentDistance(dx, dy, 0, 0, ex, ey));
        const float bx = 16 * std::cos(angle), by = 16 * std::sin(angle);
        for (float turn : {-0.8f, 0.8f}) {
            const float branch = angle + turn;
            nearest = std::min(nearest,
                               SegmentDistance(dx, dy, bx, by, bx + 9 * std::cos(branch), by + 9 * std::sin(branch)));
        }
    }
    return nearest < 1.6f ? 1.0f : 0.0f;
}

std::vector<uint32_t> ParticleShape(int32_t shape)
{
    auto r = [](float dx, float dy) { return std::hypot(dx, dy); };
    switch (shape) {
    case 0: return Shape([](float dx, float dy) { return std::abs(dx) < 4 && std::abs(dy) < 4 ? 1.0f : 0.0f; }, false);
    case 1: return Shape([&](float dx, float dy) { return r(dx, dy) < 30 ? 1.0f : 0.0f; }, true);
    case 2: return Shape([](float dx, float dy) { return std::abs(dx) < 28 && std::abs(dy) < 28 ? 1.0f : 0.0f; }, false);
    case 3: return Shape([](float dx, float dy) { return std::abs(dy) < 2 ? (32 - std::abs(dx)) / 8 : 0.0f; }, false);
    case 4: return Shape([](float dx, float dy) { return InsideStar(dx, dy) ? 1.0f : 0.0f; }, true);
    case 5: return Shape([&](float dx, float dy) { return std::abs(r(dx, dy) - 27) < 1.5f ? 1.0f : 0.0f; }, true);
    case 6:
        return Shape([&](float dx, float dy) { return std::exp(-std::pow((r(dx, dy) - 22) / 5, 2.0f)); }, false);
    case 7:
        return Shape([&](float dx, float dy) { return r(dx, dy) < 30 ? std::sqrt(1 - std::pow(r(dx, dy) / 30, 2.0f)) : 0.0f; },
                     false);
    case 8:
        return Shape(
            [&](float dx, float dy) {
                const float rays = std::exp(-std::abs(dy) / 1.2f) * std::max(0.0f, 1 - std::abs(dx) / 32) +
                                   std::exp(-std::abs(dx) / 1.2f) * std::max(0.0f, 1 - std::abs(dy) / 32);
                return std::exp(-r(dx, dy) / 5) + 0.6f * rays;
            },
            false);
    case 9:
        return Shape(
            [&](float dx, float dy) {
                float alpha = 1.5f * std::exp(-r(dx, dy) / 4);
                for (int k = 0; k < 4; ++k) {
                    const float angle = float(k) * kPi / 4;
                    const float across = std::abs(dx * std::sin(angle) - dy * std::cos(angle));
                    const float along = std::abs(dx * std::cos(angle) + dy * std::sin(angle));
                    const float weight = k % 2 == 0 ? 1.0f : 0.6f;
                    alpha = std::max(alpha, weight * std::exp(-across / 0.8f) * std::max(0.0f, 1 - along / 30));
                }
                return alpha;
            },
            false);
    case 10:
        return Shape([&](float dx, float dy) { return (1 - r(dx, dy) / 30) * 1.6f + (Noise(dx, dy, 10) - 0.5f) * 0.8f - 0.2f; },
                     false);
    case 11:
        return Shape([&](float dx, float dy) { return std::max(0.0f, 1 - r(dx, dy) / 30) * (0.3f + 1.2f * Noise(dx, dy, 11)); },
                     false);
    case 12:
        return Shape([&](float dx, float dy) { return 0.7f * std::max(0.0f, 1 - r(dx, dy) / 30) * Noise(dx, dy, 12); },
                     false);
    default: return Shape(Snowflake, true);
    }
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte) out.push_back(uint8_t(value >> (8 * byte)));
}

std::vector<uint8_t> RawImage(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out;
    out.reserve(16 + pixels.size() * 4);
    out.insert(out.end(), {'R', 'A', 'W', ' '});
    AppendLe32(out, uint32_t(width));
    AppendLe32(out, uint32_t(height));
    AppendLe32(out, 0);
    for (uint32_t pixel : pixels) AppendLe32(out, pixel);
    return out;
}

// The unused image 0: a white and transparent checkerboard of 8-pixel squares.
std::vector<uint32_t> Checkerboard()
{
    return Shape([](float dx, float dy) { return ((int32_t(dx + 32) / 8 + int32_t(dy + 32) / 8) % 2) == 0 ? 1.0f : 0.0f; },
                 false);
}

std::vector<uint32_t> DebugFontSheet(DebugFontGlyph* glyphs)
{
    constexpr int32_t width = 256, height = 128;
    std::vector<uint32_t> pixels(size_t(width) * height, 0x00FFFFFFu);
    for (int32_t c = DEBUG_FONT_FIRST; c <= DEBUG_FONT_LAST; ++c) {
        const int32_t index = c - DEBUG_FONT_FIRST;
        const int32_t u = index % kFontColumns * kFontCell;
        const int32_t v = index / kFontColumns * kFontCell;
        glyphs[index] = DebugFontGlyph{uint8_t(u), uint8_t(v), uint8_t(kFontAdvance), uint8_t(kFontCell)};
        // Each font pixel is a 2 x 2 block, one pixel in from the cell's corner.
        for (int32_t row = 0; row < 7; ++row) {
            for (int32_t column = 0; column < 5; ++column) {
                if ((kFont5x7[index][row] & (0x10 >> column)) == 0) continue;
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t x = u + 1 + 2 * column + k % 2;
                    const int32_t y = v + 1 + 2 * row + k / 2;
                    pixels[size_t(y) * width + size_t(x)] = 0xFFFFFFFFu;
                }
            }
        }
    }
    return pixels;
}

// ---- PNG encoding --------------------------------------------------------------

struct PngOutput {
    uint8_t* data;
    size_t capacity;
    size_t size;
};

[[noreturn]] void PngWriteError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    PngOutput* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (count > out->capacity - out->size) png_error(png, "output buffer full");
    std::memcpy(out->data + out->size, data, count);
    out->size += count;
}

void PngFlush(png_structp) {}

// Kept free of objects with destructors: libpng long-jumps out of it.
bool EncodePng(PngOutput* out, const uint8_t* pixels, int32_t width, int32_t height, int channels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, PngWriteWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = 0; row < height; ++row)
        png_write_row(png, pixels + size_t(row) * size_t(width) * size_t(channels));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A PNG file of exactly targetSize bytes: the encoded image with a private
// ancillary chunk of zeros ("paDd") before IEND making up the difference.
std::vector<uint8_t> PaddedPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, int channels,
                               uint32_t targetSize)
{
    std::vector<uint8_t> encoded(pixels.size() + pixels.size() / 64 + size_t(height) + 4096);
    PngOutput out{encoded.data(), encoded.size(), 0};
    [[maybe_unused]] const bool ok = EncodePng(&out, pixels.data(), width, height, channels);
    ENGINE_ASSERT(ok && out.size + 12 <= targetSize);
    const size_t iendAt = out.size - 12;
    const uint32_t padding = targetSize - uint32_t(out.size) - 12;
    std::vector<uint8_t> file(encoded.begin(), encoded.begin() + ptrdiff_t(iendAt));
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(padding >> shift));
    const size_t typeAt = file.size();
    file.insert(file.end(), {'p', 'a', 'D', 'd'});
    file.resize(file.size() + padding, 0);
    const uint32_t crc = uint32_t(crc32(0, file.data() + typeAt, uInt(4 + padding)));
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(crc >> shift));
    file.insert(file.end(), encoded.begin() + ptrdiff_t(iendAt), encoded.begin() + ptrdiff_t(out.size));
    return file;
}

// A soft white glow, alpha falling off as a Gaussian.
std::vector<uint8_t> GlowPng()
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(kShapeSide) * kShapeSide * 4);
    for (uint32_t pixel : Shape([](float dx, float dy) { return std::exp(-(dx * dx + dy * dy) / 200.0f); }, false)) {
        pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, uint8_t((pixel >> 24) & 0xFC)});
    }
    return PaddedPng(pixels, kShapeSide, kShapeSide, 4, kGlowPngSize);
}

// The start-up image: a dark vertical gradient crossed by a thin bright band.
std::vector<uint8_t> StartupPng()
{
    constexpr int32_t width = 1920, height = 1080;
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        const float t = float(y) / float(height - 1);
        const float band = std::exp(-std::pow((float(y) - height / 2.0f) / 3.0f, 2.0f));
        const uint8_t colour[3] = {uint8_t(8 + 16 * t + 180 * band), uint8_t(12 + 28 * t + 200 * band),
                                   uint8_t(40 + 60 * t + 215 * band)};
        for (int32_t x = 0; x < width; ++x) std::memcpy(&pixels[(size_t(y) * width + size_t(x)) * 3], colour, 3);
    }
    return PaddedPng(pixels, width, height, 3, kStartupPngSize);
}

Pack* BuildPack()
{
    Pack* pack = new Pack;
    std::vector<std::vector<uint8_t>> images;
    images.push_back(RawImage(kShapeSide, kShapeSide, Checkerboard()));
    for (int32_t shape = 0; shape < 14; ++shape) images.push_back(RawImage(kShapeSide, kShapeSide, ParticleShape(shape)));
    images.push_back(RawImage(256, 128, DebugFontSheet(pack->glyphs)));
    images.push_back(GlowPng());
    images.push_back(StartupPng());
    ENGINE_ASSERT(images.size() == size_t(BUILTIN_IMAGE_COUNT));

    std::vector<uint8_t>& bytes = pack->bytes;
    bytes.assign(kImagesStart, 0);
    uint32_t offset = kImagesStart;
    std::memcpy(bytes.data(), &BUILTIN_IMAGE_COUNT, 4);
    for (size_t i = 0; i < images.size(); ++i) {
        const uint32_t size = uint32_t(images[i].size());
        std::memcpy(bytes.data() + 4 + 8 * i, &size, 4);
        std::memcpy(bytes.data() + 8 + 8 * i, &offset, 4);
        offset += size;
        pack->extent += size;
        bytes.insert(bytes.end(), images[i].begin(), images[i].end());
    }
    return pack;
}

const Pack& ThePack()
{
    if (g_pack == nullptr) g_pack = BuildPack();
    return *g_pack;
}

} // namespace

const uint8_t* BuiltinImages_Pack()
{
    return ThePack().bytes.data();
}

uint32_t BuiltinImages_PackSize()
{
    return uint32_t(ThePack().bytes.size());
}

bool BuiltinImages_Get(int32_t index, const uint8_t** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (index < 0 || index >= BUILTIN_IMAGE_COUNT) return false;
    const uint8_t* pack = BuiltinImages_Pack();
    uint32_t offset = 0;
    std::memcpy(size, pack + 4 + 8 * index, 4);
    std::memcpy(&offset, pack + 8 + 8 * index, 4);
    *data = pack + offset;
    return true;
}

CTexture* Texture_CreateEmbedded(int32_t index)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    BuiltinImages_Get(index, &data, &size);
    return Texture_CreateFromBlob(data, size, nullptr, false);
}

bool Texture_IsEmbeddedData(const void* pointer)
{
    if (g_pack == nullptr) return false;
    const uint64_t start = reinterpret_cast<uintptr_t>(g_pack->bytes.data());
    const uint64_t at = reinterpret_cast<uintptr_t>(pointer);
    return start <= at && at < start + g_pack->extent;
}

const DebugFontGlyph* DebugFont_Glyphs()
{
    return ThePack().glyphs;
}

const uint8_t* DebugFont_Rows(int32_t character)
{
    if (character < DEBUG_FONT_FIRST || character > DEBUG_FONT_LAST) return nullptr;
    return kFont5x7[character - DEBUG_FONT_FIRST];
}
