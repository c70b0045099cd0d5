// Small image files made in code for the decoder and texture tests: PNG
// (libpng, any colour type and depth, optional palette and transparency),
// GIF (giflib, one image with an optional transparent index) and JPEG
// (libjpeg). Writers use fixed buffers so no C++ exception can cross a
// library callback.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

struct PngFixture {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    // Packed rows as the PNG stores them (no filter byte).
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS of a palette image
    bool interlaced = false;
};

namespace image_fixtures {

struct Output {
    uint8_t* data;
    size_t capacity;
    size_t size;
};

inline void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    Output* out = static_cast<Output*>(png_get_io_ptr(png));
    if (count > out->capacity - out->size) png_error(png, "fixture buffer full");
    std::memcpy(out->data + out->size, data, count);
    out->size += count;
}

inline void PngFlush(png_structp) {}

inline bool WritePng(const PngFixture& fixture, Output* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), fixture.bitDepth,
                 fixture.colourType, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = fixture.rows.size() / size_t(fixture.height);
    std::vector<png_bytep> rows(size_t(fixture.height));
    for (int y = 0; y < fixture.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(fixture.rows.data() + rowBytes * size_t(y));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline int GifWrite(GifFileType* gif, const GifByteType* data, int count)
{
    Output* out = static_cast<Output*>(gif->UserData);
    if (size_t(count) > out->capacity - out->size) return 0;
    std::memcpy(out->data + out->size, data, size_t(count));
    out->size += size_t(count);
    return count;
}

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] inline void JpegExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

} // namespace image_fixtures

inline std::vector<uint8_t> MakePng(const PngFixture& fixture)
{
    std::vector<uint8_t> buffer(fixture.rows.size() * 2 + 4096);
    image_fixtures::Output out{buffer.data(), buffer.size(), 0};
    if (!image_fixtures::WritePng(fixture, &out)) return {};
    buffer.resize(out.size);
    return buffer;
}

// An RGBA PNG of the given pixels (0xAABBGGRR words).
inline std::vector<uint8_t> MakeRgbaPng(int width, int height, const std::vector<uint32_t>& pixels)
{
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.rows.resize(pixels.size() * 4);
    std::memcpy(fixture.rows.data(), pixels.data(), fixture.rows.size());
    return MakePng(fixture);
}

// One image of indices at (left, top) on a screen of screenWidth x
// screenHeight with a global colour map; transparent < 0 writes no
// graphics-control block.
inline std::vector<uint8_t> MakeGif(int screenWidth, int screenHeight, const std::vector<GifColorType>& colours,
                                    int left, int top, int width, int height, const std::vector<uint8_t>& indices,
                                    int transparent)
{
    std::vector<uint8_t> buffer(indices.size() * 2 + 4096);
    image_fixtures::Output out{buffer.data(), buffer.size(), 0};
    int error = 0;
    GifFileType* gif = EGifOpen(&out, image_fixtures::GifWrite, &error);
    if (gif == nullptr) return {};
    int mapSize = 2;
    while (mapSize < int(colours.size())) mapSize *= 2;
    std::vector<GifColorType> padded(colours);
    padded.resize(size_t(mapSize));
    ColorMapObject* map = GifMakeMapObject(mapSize, padded.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
    if (transparent >= 0) {
        const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparent)};
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, left, top, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + size_t(y) * size_t(width)), width) == GIF_OK;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) return {};
    buffer.resize(out.size);
    return buffer;
}

// A JPEG at quality 100 of components (1 grey or 3 RGB) bytes per pixel.
inline std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct info;
    image_fixtures::JpegFailure failure;
    unsigned long size = 0;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = image_fixtures::JpegExit;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    unsigned char* target = nullptr;
    jpeg_mem_dest(&info, &target, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(target, target + size);
    jpeg_destroy_compress(&info);
    std::free(target);
    return bytes;
}
