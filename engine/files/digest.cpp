#include "engine/files/digest.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- MD5 ------------------------------------------------------------------------------

uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Per step: the round's function index, the message word, the shift and the
// constant (RFC 1321, 3.4).
constexpr uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kMd5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void MD5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t f;
        int word;
        switch (round) {
        case 0: f = (b & c) | (~b & d); word = step; break;
        case 1: f = (b & d) | (c & ~d); word = (5 * step + 1) % 16; break;
        case 2: f = b ^ c ^ d; word = (3 * step + 5) % 16; break;
        default: f = c ^ (b | ~d); word = (7 * step) % 16; break;
        }
        const uint32_t rotated = RotateLeft(a + f + x[word] + kMd5Sine[step], kMd5Shift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// ---- SHA-1 --------------------------------------------------------------------------------

void SHA1ProcessMessageBlock(SHA1Context* context)
{
    constexpr uint32_t k[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        const uint8_t* b = context->block + 4 * t;
        w[t] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    }
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->H0, b = context->H1, c = context->H2, d = context->H3, e = context->H4;
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) {
            f = (b & c) | (~b & d);
        } else if (t < 40 || t >= 60) {
            f = b ^ c ^ d;
        } else {
            f = (b & c) | (b & d) | (c & d);
        }
        const uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    context->H0 += a;
    context->H1 += b;
    context->H2 += c;
    context->H3 += d;
    context->H4 += e;
    context->blockIndex = 0;
}

void SHA1PadMessage(SHA1Context* context)
{
    context->block[context->blockIndex++] = 0x80;
    if (context->blockIndex > 56) {
        std::memset(context->block + context->blockIndex, 0, size_t(64 - context->blockIndex));
        SHA1ProcessMessageBlock(context);
    }
    std::memset(context->block + context->blockIndex, 0, size_t(56 - context->blockIndex));
    for (int i = 0; i < 8; ++i) context->block[56 + i] = uint8_t(context->lengthBits >> (56 - 8 * i));
    SHA1ProcessMessageBlock(context);
}

} // namespace

void MD5Init(MD5Context* context)
{
    *context = MD5Context{};
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const void* bytes, size_t length)
{
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    size_t index = (context->count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);
    size_t i = 0;
    const size_t room = 64 - index;
    if (length >= room) {
        std::memcpy(context->buffer + index, input, room);
        MD5Transform(context->state, context->buffer);
        for (i = room; i + 63 < length; i += 64) MD5Transform(context->state, input + i);
        index = 0;
    }
    std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(MD5Context* context)
{
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = uint8_t(context->count[0] >> (8 * i));
        bits[4 + i] = uint8_t(context->count[1] >> (8 * i));
    }
    const size_t index = (context->count[0] >> 3) & 0x3F;
    const size_t padding = index < 56 ? 56 - index : 120 - index;
    static const uint8_t kPadding[64] = {0x80};
    MD5Update(context, kPadding, padding);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; ++i) context->digest[i] = uint8_t(context->state[i / 4] >> (8 * (i % 4)));
}

void SHA1Reset(SHA1Context* context)
{
    *context = SHA1Context{};
    context->H0 = 0x67452301;
    context->H1 = 0xEFCDAB89;
    context->H2 = 0x98BADCFE;
    context->H3 = 0x10325476;
    context->H4 = 0xC3D2E1F0;
}

void SHA1Input(SHA1Context* context, const void* bytes, size_t length)
{
    if (length == 0) return;
    if (context->computed) context->corrupted = true;
    if (context->corrupted) return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const size_t take = std::min(size_t(64 - context->blockIndex), length);
        const uint64_t bits = context->lengthBits + uint64_t(take) * 8;
        if (bits < context->lengthBits) {
            context->corrupted = true; // the 64-bit length wrapped
            return;
        }
        std::memcpy(context->block + context->blockIndex, input, take);
        context->blockIndex += int32_t(take);
        context->lengthBits = bits;
        input += take;
        length -= take;
        if (context->blockIndex == 64) SHA1ProcessMessageBlock(context);
    }
}

bool SHA1Result(SHA1Context* context)
{
    if (context->corrupted) return false;
    if (!context->computed) {
        SHA1PadMessage(context);
        std::memset(context->block, 0, sizeof context->block);
        context->lengthBits = 0;
        context->computed = true;
    }
    return true;
}
