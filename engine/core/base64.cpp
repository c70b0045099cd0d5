#include "engine/core/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 outside it (NUL and "=" included).
constexpr std::array<int8_t, 256> MakeValues()
{
    std::array<int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int i = 0; i < 64; ++i) values[uint8_t(kAlphabet[i])] = int8_t(i);
    return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

// The alphabet characters before the first one outside it.
size_t CountCharacters(const char* text)
{
    size_t n = 0;
    while (kValues[uint8_t(text[n])] >= 0) ++n;
    return n;
}

} // namespace

size_t Base64EncodedSize(size_t length)
{
    return (length + 2) / 3 * 4 + 1;
}

void Base64Encode(const void* data, size_t length, char* output)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    char* out = output;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        *out++ = kAlphabet[group >> 18 & 63];
        *out++ = kAlphabet[group >> 12 & 63];
        *out++ = kAlphabet[group >> 6 & 63];
        *out++ = kAlphabet[group & 63];
    }
    if (i < length) {
        const bool two = i + 1 < length;
        const uint32_t group = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0u);
        *out++ = kAlphabet[group >> 18 & 63];
        *out++ = kAlphabet[group >> 12 & 63];
        *out++ = two ? kAlphabet[group >> 6 & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

size_t Base64Decode(const char* text, void* output, size_t outputSize)
{
    auto* out = static_cast<uint8_t*>(output);
    const size_t characters = CountCharacters(text);
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    size_t written = 0;
    size_t i = 0;
    // Whole groups while the output has room for three bytes.
    for (; i + 4 <= characters && written + 3 <= outputSize; i += 4) {
        const uint32_t group = uint32_t(kValues[in[i]]) << 18 | uint32_t(kValues[in[i + 1]]) << 12 |
                               uint32_t(kValues[in[i + 2]]) << 6 | uint32_t(kValues[in[i + 3]]);
        out[written++] = uint8_t(group >> 16);
        out[written++] = uint8_t(group >> 8);
        out[written++] = uint8_t(group);
    }
    // The tail (and a short output) bit by bit.
    uint32_t bits = 0;
    int32_t held = 0;
    for (; i < characters && written < outputSize; ++i) {
        bits = bits << 6 | uint32_t(kValues[in[i]]);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out[written++] = uint8_t(bits >> held);
        }
    }
    return written;
}

size_t Base64DecodedLength(const char* text)
{
    return CountCharacters(text) * 6 / 8;
}
