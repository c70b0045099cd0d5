#include "engine/core/hash.h"

#include <cstring>

namespace {

uint32_t Rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

// Final avalanche: every input bit affects every output bit.
uint32_t Fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace

uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t blockCount = length / 4;
    const uint32_t c1 = 0xCC9E2D51u;
    const uint32_t c2 = 0x1B873593u;
    uint32_t h = seed;

    for (size_t i = 0; i < blockCount; ++i) {
        // Blocks are read little-endian; memcpy keeps unaligned texts legal.
        uint32_t k;
        std::memcpy(&k, bytes + i * 4, 4);
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xE6546B64u;
    }

    const uint8_t* tail = bytes + blockCount * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
    }

    h ^= static_cast<uint32_t>(length);
    return Fmix32(h);
}

uint32_t HashString(const char* text)
{
    return MurmurHash3_x86_32(text, std::strlen(text), 0);
}

int StringEquals(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0 ? 1 : 0;
}
