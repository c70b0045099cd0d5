// SHA-1 digests of byte runs: SHA1Reset, then SHA1Input as often as the
// bytes come, then SHA1Result leaves the digest in the context's words
// H0..H4 (H0 first). The digest is not built yet: SHA1Input and SHA1Result
// report once, and SHA1Result answers false with the words left at 0, so a
// caller never takes a digest that was not made. One context per digest;
// main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHA1Context {
    uint32_t H0, H1, H2, H3, H4; // the digest once SHA1Result succeeded
    uint64_t lengthBits;         // bits taken so far
    uint8_t block[64];           // the block being filled
    int32_t blockIndex;
    bool computed;               // SHA1Result ran: more input is refused
};

void SHA1Reset(SHA1Context* context);
void SHA1Input(SHA1Context* context, const void* bytes, size_t length);
// Finishes the digest into H0..H4; false when there is none.
bool SHA1Result(SHA1Context* context);
