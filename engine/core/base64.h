// Base64 text coding (RFC 4648, alphabet A-Z a-z 0-9 "+" "/", "=" fill, no
// line breaks), the one pair the engine uses: the base64 built-ins, the
// secure map files and the menu texts of the game. Decoding stops at the
// first "=" or character outside the alphabet and never writes past the
// output size given. Pure functions on caller-owned memory; any thread.
#pragma once

#include <cstddef>

// Bytes Base64Encode writes for length input bytes, its NUL included.
size_t Base64EncodedSize(size_t length);
// Writes 4 characters per 3 bytes (the last group filled with "=") and a NUL.
void Base64Encode(const void* data, size_t length, char* output);
// Decodes text (zero-terminated) into output, at most outputSize bytes;
// answers the bytes written.
size_t Base64Decode(const char* text, void* output, size_t outputSize);
// The bytes Base64Decode yields for text when given room for all of them.
size_t Base64DecodedLength(const char* text);
