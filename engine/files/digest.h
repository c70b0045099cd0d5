// MD5 (RFC 1321) and SHA-1 (FIPS 180-1, in the context form of RFC 3174)
// digests of byte runs fed in pieces of any size. MD5: MD5Init, MD5Update as
// often as bytes come, MD5Final leaves the 16 digest bytes in the context.
// SHA-1: SHA1Reset, SHA1Input, SHA1Result leaves the digest in the words
// H0..H4 (H0 first); input after the result, or past 2^64 bits, corrupts the
// context and SHA1Result then answers false. One context per digest; the
// routines keep no other state, so any thread may use its own context.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t count[2]; // bits taken so far, low word first
    uint32_t state[4]; // A, B, C, D
    uint8_t buffer[64]; // the block being filled
    uint8_t digest[16]; // the digest once MD5Final ran
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* bytes, size_t length);
void MD5Final(MD5Context* context);

struct SHA1Context {
    uint32_t H0, H1, H2, H3, H4; // the digest once SHA1Result succeeded
    uint64_t lengthBits;         // bits taken so far
    uint8_t block[64];           // the block being filled
    int32_t blockIndex;
    bool computed;               // SHA1Result ran: more input corrupts
    bool corrupted;
};

void SHA1Reset(SHA1Context* context);
void SHA1Input(SHA1Context* context, const void* bytes, size_t length);
// Finishes the digest into H0..H4 (padding once); false when corrupted.
bool SHA1Result(SHA1Context* context);
