#include "engine/graphics/image_decode.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/system/assert.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"

int32_t g_TextureGlobalScale = 1;

namespace {

// Largest side a full decode accepts: the largest texture the renderer makes.
constexpr int32_t kMaxDecodeSide = 16384;

uint32_t* AllocPixels(size_t count, bool clear)
{
    return static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, clear));
}

// ---- PNG ---------------------------------------------------------------------

struct PngDecoder {
    bool error = false;
    const uint8_t* source = nullptr;
    uint32_t sourceSize = 0;
    uint32_t position = 0;
    int32_t width = 0;
    int32_t height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
};

PngDecoder* g_png = nullptr;

[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Hands libpng bytes from memory; asking past the end is a library error.
void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngDecoder* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (count > decoder->sourceSize - decoder->position) png_error(png, "read past the end of the data");
    std::memcpy(out, decoder->source + decoder->position, count);
    decoder->position += uint32_t(count);
}

void PngDestroy(PngDecoder* decoder)
{
    if (decoder->png != nullptr) png_destroy_read_struct(&decoder->png, &decoder->info, &decoder->endInfo);
    decoder->png = nullptr;
    decoder->info = nullptr;
    decoder->endInfo = nullptr;
    MemoryManager::Free(decoder->pixels);
    MemoryManager::Free(decoder->rows);
    decoder->pixels = nullptr;
    decoder->rows = nullptr;
}

// Kept free of objects with destructors: libpng long-jumps back into it.
// report: failures are told on the error console (the main thread's decodes).
bool PngDecode(PngDecoder* decoder, bool headerOnly, bool report = true)
{
    if (decoder->sourceSize < 8 || png_sig_cmp(decoder->source, 0, 8) != 0) {
        if (report) g_ErrorConsole.Output("Not a PNG");
        return false;
    }
    decoder->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoder, PngError, PngWarning);
    if (decoder->png != nullptr) {
        decoder->info = png_create_info_struct(decoder->png);
        decoder->endInfo = png_create_info_struct(decoder->png);
    }
    if (decoder->png == nullptr || decoder->info == nullptr || decoder->endInfo == nullptr ||
        setjmp(png_jmpbuf(decoder->png)) != 0) {
        decoder->error = true;
        PngDestroy(decoder);
        if (report) g_ErrorConsole.Output("ReadPNG :: a PNG error occured");
        return false;
    }

    png_structp png = decoder->png;
    png_infop info = decoder->info;
    png_set_read_fn(png, decoder, PngRead);
    decoder->position = 8;
    png_set_sig_bytes(png, 8);
    if (!headerOnly) png_set_user_limits(png, kMaxDecodeSide, kMaxDecodeSide);
    png_read_info(png, info);

    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (bitDepth == 16) png_set_strip_16(png);
    if (transparency) {
        png_set_tRNS_to_alpha(png);
    } else if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
               colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != size_t(width) * 4) png_error(png, "unexpected pixel layout");
    decoder->width = int32_t(width);
    decoder->height = int32_t(height);
    if (headerOnly) return true;

    decoder->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * height, __FILE__, __LINE__, false));
    decoder->rows = static_cast<png_bytep*>(
        MemoryManager::Alloc(sizeof(png_bytep) * height, __FILE__, __LINE__, false));
    for (png_uint_32 row = 0; row < height; ++row) decoder->rows[row] = decoder->pixels + rowBytes * row;
    png_read_image(png, decoder->rows);
    return true;
}

// ---- GIF ---------------------------------------------------------------------

struct MemorySource {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

int GifRead(GifFileType* gif, GifByteType* out, int count)
{
    MemorySource* source = static_cast<MemorySource*>(gif->UserData);
    uint32_t n = source->size - source->position;
    if (count < 0) return 0;
    if (uint32_t(count) < n) n = uint32_t(count);
    std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return int(n);
}

// ---- JPEG --------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings are not reported.
void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr) {}
// The whole file is the buffer: there is never more to add (suspension).
boolean JpegFillInput(j_decompress_ptr)
{
    return FALSE;
}
void JpegSkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    const size_t skip = size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}
void JpegTermSource(j_decompress_ptr) {}

// Decodes into *pixels; false on suspension or an unacceptable size. Kept
// free of objects with destructors: libjpeg long-jumps out of it.
bool JpegDecode(jpeg_decompress_struct* info, uint32_t* volatile* pixels, int32_t* width, int32_t* height)
{
    int result = jpeg_read_header(info, TRUE);
    while (result == JPEG_HEADER_TABLES_ONLY) result = jpeg_read_header(info, TRUE);
    if (result != JPEG_HEADER_OK) return false;
    if (!jpeg_start_decompress(info)) return false;
    const uint32_t w = info->output_width;
    const uint32_t h = info->output_height;
    const int components = info->output_components;
    if (w == 0 || h == 0 || w > uint32_t(kMaxDecodeSide) || h > uint32_t(kMaxDecodeSide)) return false;
    if (components != 1 && components != 3 && components != 4) return false;
    uint32_t* block = AllocPixels(size_t(w) * h, true);
    *pixels = block;
    JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 w * JDIMENSION(components), 1);
    while (info->output_scanline < h) {
        const JDIMENSION row = info->output_scanline;
        if (jpeg_read_scanlines(info, line, 1) != 1) return false;
        uint8_t* out = reinterpret_cast<uint8_t*>(block + size_t(row) * w);
        const uint8_t* in = line[0];
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            if (components == 1) {
                out[0] = out[1] = out[2] = in[x];
                out[3] = 0xFF;
            } else if (components == 3) {
                out[0] = in[3 * x];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x + 2];
                out[3] = 0xFF;
            } else {
                std::memcpy(out, in + 4 * x, 4);
            }
        }
    }
    jpeg_finish_decompress(info);
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

} // namespace

uint32_t* PNG_LoadFromMemory(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height,
                             bool allowScale)
{
    if (g_png == nullptr) {
        g_png = new PngDecoder;
        g_png->source = data;
        g_png->sourceSize = data != nullptr ? size : 0;
        if (!PngDecode(g_png, false)) {
            PNG_FreeDecoder();
            *width = -1;
            *height = -1;
            return nullptr;
        }
        if (allowScale) {
            for (int32_t scale = g_TextureGlobalScale; scale >= 2 && g_png->width >= 2 && g_png->height >= 2;
                 scale >>= 1) {
                uint32_t* pixels = reinterpret_cast<uint32_t*>(g_png->pixels);
                PNG_Halve(pixels, g_png->width / 2, g_png->height / 2, g_png->width, g_png->height);
                g_png->width /= 2;
                g_png->height /= 2;
            }
        }
    }
    *width = g_png->width;
    *height = g_png->height;
    return reinterpret_cast<uint32_t*>(g_png->pixels);
}

uint32_t* PNG_DecodeDetached(const uint8_t* data, uint32_t size, int32_t scale, int32_t* width, int32_t* height)
{
    PngDecoder decoder;
    decoder.source = data;
    decoder.sourceSize = data != nullptr ? size : 0;
    if (!PngDecode(&decoder, false, false)) return nullptr;
    for (; scale >= 2 && decoder.width >= 2 && decoder.height >= 2; scale >>= 1) {
        PNG_Halve(reinterpret_cast<uint32_t*>(decoder.pixels), decoder.width / 2, decoder.height / 2, decoder.width,
                  decoder.height);
        decoder.width /= 2;
        decoder.height /= 2;
    }
    *width = decoder.width;
    *height = decoder.height;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(decoder.pixels);
    decoder.pixels = nullptr; // handed to the caller
    PngDestroy(&decoder);
    return pixels;
}

bool PNG_ReadHeader(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    bool ok = true;
    if (g_png == nullptr) {
        g_png = new PngDecoder;
        g_png->source = data;
        g_png->sourceSize = data != nullptr ? size : 0;
        ok = PngDecode(g_png, true);
    }
    *width = ok ? g_png->width : -1;
    *height = ok ? g_png->height : -1;
    PNG_FreeDecoder();
    return ok;
}

void PNG_FreeDecoder()
{
    if (g_png == nullptr) return;
    PngDestroy(g_png);
    delete g_png;
    g_png = nullptr;
}

void PNG_Halve(uint32_t* pixels, int32_t width2, int32_t height2, int32_t width, int32_t height)
{
    ENGINE_ASSERT(width2 >= 1 && height2 >= 1 && width2 * 2 <= width && height2 * 2 <= height);
    const int64_t stepX = int64_t(width) * 65536 / width2;
    const int64_t stepY = int64_t(height) * 65536 / height2;
    for (int32_t i = 0; i < height2; ++i) {
        const uint32_t* top = pixels + size_t((i * stepY) >> 16) * size_t(width);
        const uint32_t* bottom = top + width;
        for (int32_t j = 0; j < width2; ++j) {
            const size_t column = size_t((j * stepX) >> 16);
            const uint32_t a = top[column], b = top[column + 1], c = bottom[column], d = bottom[column + 1];
            uint32_t mean = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                                     ((d >> shift) & 0xFF);
                mean |= (sum / 4) << shift;
            }
            pixels[size_t(i) * size_t(width2) + size_t(j)] = mean;
        }
    }
}

uint32_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    MemorySource source{data, data != nullptr ? size : 0, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (gif == nullptr) return nullptr;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
        gif->SWidth > kMaxDecodeSide || gif->SHeight > kMaxDecodeSide) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    const SavedImage& image = gif->SavedImages[0];
    int transparent = -1;
    for (int k = 0; k < image.ExtensionBlockCount; ++k) {
        const ExtensionBlock& block = image.ExtensionBlocks[k];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1) != 0)
            transparent = block.Bytes[3];
    }
    const int32_t screenWidth = gif->SWidth;
    const int32_t screenHeight = gif->SHeight;
    uint32_t* pixels = AllocPixels(size_t(screenWidth) * size_t(screenHeight), true);
    const ColorMapObject* map = gif->SColorMap != nullptr ? gif->SColorMap : image.ImageDesc.ColorMap;
    if (map != nullptr && image.RasterBits != nullptr) {
        const GifImageDesc& desc = image.ImageDesc;
        for (int32_t y = 0; y < desc.Height; ++y) {
            const int32_t screenY = desc.Top + y;
            if (screenY < 0 || screenY >= screenHeight) continue;
            for (int32_t x = 0; x < desc.Width; ++x) {
                const int32_t screenX = desc.Left + x;
                if (screenX < 0 || screenX >= screenWidth) continue;
                const int index = image.RasterBits[size_t(y) * size_t(desc.Width) + size_t(x)];
                if (index >= map->ColorCount) continue;
                const GifColorType& colour = map->Colors[index];
                const uint32_t alpha = index == transparent ? 0u : 0xFFu;
                pixels[size_t(screenY) * size_t(screenWidth) + size_t(screenX)] =
                    uint32_t(colour.Red) | uint32_t(colour.Green) << 8 | uint32_t(colour.Blue) << 16 | alpha << 24;
            }
        }
    }
    *width = screenWidth;
    *height = screenHeight;
    DGifCloseFile(gif, &error);
    return pixels;
}

uint32_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_source_mgr source;
    uint32_t* volatile pixels = nullptr;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegOutputMessage;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        MemoryManager::Free(pixels);
        g_ErrorConsole.Output("%s\n", error.message);
        Error_Raise("%s", error.message);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    source.next_input_byte = data;
    source.bytes_in_buffer = data != nullptr ? size : 0;
    source.init_source = JpegInitSource;
    source.fill_input_buffer = JpegFillInput;
    source.skip_input_data = JpegSkipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = JpegTermSource;
    info.src = &source;

    const bool ok = JpegDecode(&info, &pixels, width, height);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        MemoryManager::Free(pixels);
        return nullptr;
    }
    return pixels;
}
