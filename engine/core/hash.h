// Hash functions of the engine's hash maps and the text comparison that goes
// with them. All are pure functions of their input, safe on any thread.
// Integer and pointer hashes are the full 32-bit values; CHashMap masks them
// to 31 bits itself. Text hashes are MurmurHash3 (x86, 32-bit) over the
// text's bytes without the terminator, so equal texts always hash alike
// wherever they are stored.
#pragma once

#include <cstddef>
#include <cstdint>

// key * 0x9E3779B1 + 1 (mod 2^32). The multiplier is odd, so the map from
// keys to hashes is a bijection.
inline uint32_t HashMap_HashInt(int32_t key)
{
    return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u;
}

// (address >> 6) * 7 + 1, the shift arithmetic on the full pointer width and
// the result truncated to 32 bits. Objects lie at least 64 bytes apart, so the
// low six bits carry no information.
inline uint32_t HashMap_HashPointer(const void* address)
{
    intptr_t line = reinterpret_cast<intptr_t>(address) >> 6;
    return static_cast<uint32_t>(static_cast<uintptr_t>(line) * 7u + 1u);
}

uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed);

// MurmurHash3 of a zero-terminated text with seed 0.
uint32_t HashString(const char* text);

// 1 when the two zero-terminated texts are equal byte for byte, else 0.
int StringEquals(const char* a, const char* b);
