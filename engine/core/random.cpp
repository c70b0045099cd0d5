#include "engine/core/random.h"

namespace {

struct RandomState {
    uint32_t words[16];
    uint32_t index;
    uint32_t seed;
};

constinit RandomState g_random{};

} // namespace

uint32_t Random_Seed(uint32_t seed)
{
    g_random.seed = seed;
    // Each step feeds its 16-bit result, not the full 32-bit product, into
    // the next one.
    uint32_t v = seed;
    for (uint32_t& word : g_random.words) {
        v = (v * 214013u + 2531011u) >> 16;
        word = v;
    }
    g_random.index = 0;
    return seed;
}

uint32_t Random_GetSeed()
{
    return g_random.seed;
}

uint32_t Random_Next()
{
    uint32_t* s = g_random.words;
    uint32_t i = g_random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    s[i] = b ^ c;
    const uint32_t d = s[i] ^ ((s[i] << 5) & 0xDA442D24u);
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_random.index = i;
    return s[i];
}

uint32_t Random_Mod(int32_t n)
{
    // |INT32_MIN| does not fit an int32; as unsigned it is 2^31.
    const uint32_t modulus = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    if (modulus == 0) return 0;
    return Random_Next() % modulus;
}

double Random_Real(double x)
{
    // 2^-32: the draw as a fraction, below 1.
    return double(Random_Next()) * (1.0 / 4294967296.0) * x;
}

#if defined(ENGINE_TESTING_HOOKS)
uint32_t Random_StateWord(int32_t i)
{
    return g_random.words[i & 15];
}

uint32_t Random_StateIndex()
{
    return g_random.index;
}
#endif
