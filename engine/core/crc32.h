// CRC-32 with the reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and
// returned without the final inversion (the standard CRC-32 XOR
// 0xFFFFFFFF). The maps hash their keys with it, so its values decide the
// maps' entry order. The table is a compile-time constant, so these are pure
// functions, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Zero bytes give 0xFFFFFFFF.
uint32_t CRC32_Buffer(const void* bytes, size_t length);
// The text without its terminator; a null text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
