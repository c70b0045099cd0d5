// Image decoding: PNG, GIF and JPEG files in memory become 32-bit pixels
// (rows top to bottom, bytes red, green, blue, alpha). Decoders read only
// inside the bytes given, so truncated or garbage files fail cleanly; library
// errors long-jump back to the decoder's frame, never as C++ exceptions. The
// PNG decoder keeps one process-wide state until PNG_FreeDecoder, so the
// texture upload reads its pixels in place; GIF and JPEG results are
// memory-manager blocks the caller frees. Main thread only, but for
// PNG_DecodeDetached.
#pragma once

#include <cstdint>

// The global texture scale (texture_global_scale): a power of two >= 1 by
// which PNG texture pages are halved when decoded with scaling allowed.
extern int32_t g_TextureGlobalScale;

// Decodes a PNG into the process-wide decoder state and returns its pixels
// (owned by the state; free them with PNG_FreeDecoder). When a state exists
// already its pixels and size are returned and data is not read. On failure
// both sizes are -1 and the result is null ("Not a PNG" or "ReadPNG :: a PNG
// error occured" on the output console). With allowScale the image is halved
// while the global scale allows and both sides are at least 2.
uint32_t* PNG_LoadFromMemory(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height,
                             bool allowScale);
// Decodes a whole PNG without the process-wide state, on any thread: the
// pixels are a new memory-manager block the caller frees, halved while scale
// (a power of two, 1 for none) allows and both sides are at least 2, as
// PNG_LoadFromMemory does. Null, with nothing reported, when it cannot be
// decoded.
uint32_t* PNG_DecodeDetached(const uint8_t* data, uint32_t size, int32_t scale, int32_t* width, int32_t* height);
// Reads only the header's size and frees the state; when a state existed
// already its size is given instead. False (sizes -1) when unreadable.
bool PNG_ReadHeader(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
// Destroys the decoder state and its pixels; nothing when there is none.
void PNG_FreeDecoder();
// Scales a W x H block of pixels to W2 x H2 in place: each destination pixel
// is the per-byte truncated mean of a 2 x 2 block at the 16.16 fixed-point
// step position. W2 <= W / 2 and H2 <= H / 2.
void PNG_Halve(uint32_t* pixels, int32_t width2, int32_t height2, int32_t width, int32_t height);

// The first image of a GIF at the logical screen's size, null on failure.
// The image is placed at its position on the screen; pixels it does not
// cover, and indices outside the colour map, are transparent black.
uint32_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
// A JPEG of 1, 3 or 4 components; null when the data runs out (suspension)
// or a side exceeds 16384. A fatal library error prints the library's
// message and raises it as a runtime error (Error_Raise); null after it
// when errors are silenced.
uint32_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
