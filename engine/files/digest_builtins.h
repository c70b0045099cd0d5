// The digest built-ins: MD5 and SHA-1 of a text (its UTF-8 bytes, or its
// 16-bit units as Platform_UTF8ToUTF16 makes them, little-endian) or of a
// file (the save area's copy first, else the game folder's), as lowercase
// hexadecimal text; a file found nowhere gives "". The platform-service
// group registers them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CInstance;
struct RValue;

// Lowercase hexadecimal digests of bytes.
std::string Digest_MD5Hex(const void* bytes, size_t length);
std::string Digest_SHA1Hex(const void* bytes, size_t length);

void F_md5_string_unicode(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_md5_string_utf8(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_md5_file(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_sha1_string_unicode(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_sha1_string_utf8(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_sha1_file(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
