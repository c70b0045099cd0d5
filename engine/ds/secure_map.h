// Machine-bound map files: ds_map_secure_save / _load and their buffer forms.
// A file (or buffer region) is an 80-character machine tag (ten groups of
// eight lowercase hex digits, the words of the SHA-1 digests of the machine
// identifier and of the identifier reversed, alternating) followed by the Base64
// text of the map's JSON plus its terminating zero byte. Nothing is
// enciphered; the tag only binds the file to the machine. JSON (json.h),
// SHA-1 and the machine identifier and the save area (engine/files) and the
// buffers (engine/buffer) are called directly; while one of them cannot do
// its part the built-ins refuse: nothing is written, saves answer 0 (the
// buffer form -1) and loads -1. Main thread; the JSON routines take
// "DsMutex" themselves.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
struct RValue;

constexpr size_t DS_SECURE_TAG_LENGTH = 80;

// The machine tag into tag (80 characters and a NUL); false, tag empty,
// when no digest could be made.
bool DS_MakeSecureTag(char tag[DS_SECURE_TAG_LENGTH + 1]);
// The 80 bytes at bytes equal this machine's tag.
bool DS_CheckSecureTag(const char* bytes);

void F_ds_map_secure_save(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_load(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_load_buffer(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_save_buffer(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// A test build can stand in for the machine identifier and the buffers to
// check the map's own tag, framing and failure paths over the real JSON,
// SHA-1 and save area. Every member must be set; a null seam goes back to the
// real modules. Buffers are named by script id. Only a test build can set one.
struct SecureMapTestSeam {
    const char* (*machineId)();
    int32_t (*bufferWriteText)(int32_t buffer, const char* text); // -1: no such buffer
    int32_t (*bufferSize)(int32_t buffer);                       // -1: no such buffer
    int32_t (*bufferRead)(int32_t buffer, void* out, int32_t n);
};
#if defined(ENGINE_TESTING_HOOKS)
void SecureMap_TestSetSeam(const SecureMapTestSeam* seam);
#endif
