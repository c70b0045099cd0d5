// Machine-bound map files: ds_map_secure_save / _load and their buffer forms.
// A file (or buffer region) is an 80-character machine tag (ten groups of
// eight lowercase hex digits, the words of two SHA-1 digests over texts
// derived from the machine identifier, alternating) followed by the Base64
// text of the map's JSON plus its terminating zero byte. Nothing is
// enciphered; the tag only binds the file to the machine. JSON, SHA-1, the
// machine identifier, the save-area files and the buffers belong to other
// modules, which install them in g_SecureMapHooks; while a needed hook is
// missing the built-ins refuse: nothing is written, saves answer 0 (the
// buffer form -1) and loads -1. Failures are silent. Main thread; the JSON
// hooks take "DsMutex" themselves.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
struct RValue;

constexpr size_t DS_SECURE_TAG_LENGTH = 80;

struct SecureMapHooks {
    // The map's JSON in a new memory-manager text (caller frees); null when
    // the id is not a live map.
    char* (*encodeMapToJson)(int32_t mapId) = nullptr;
    // Parses JSON into a new map: its id, or -1 when the text does not parse.
    int32_t (*decodeJsonToMap)(const char* text) = nullptr;
    // SHA-1 of length bytes: the digest's five words H0..H4.
    void (*sha1)(const void* bytes, size_t length, uint32_t digest[5]) = nullptr;
    // The machine identifier text, NUL-terminated within size bytes.
    void (*machineId)(char* out, size_t size) = nullptr;
    // Writes the bytes as the whole file name in the save area (folders
    // created); false when it cannot.
    bool (*writeFile)(const char* name, const void* bytes, size_t length) = nullptr;
    // The whole file name from the save area in a new memory-manager block
    // (caller frees) and its length; null when it cannot be opened.
    void* (*readFile)(const char* name, size_t* length) = nullptr;
    // Writes text (no terminator) at the buffer's position as buffer_text;
    // result is what that write answers (-1 for a bad buffer).
    void (*bufferWriteText)(int32_t buffer, const char* text, RValue* result) = nullptr;
    // Buffer size in bytes, or -1 for a bad buffer id.
    int32_t (*bufferSize)(int32_t buffer) = nullptr;
    // Copies up to n bytes from the buffer's position (which advances);
    // answers the count.
    int32_t (*bufferRead)(int32_t buffer, void* out, int32_t n) = nullptr;
};
extern SecureMapHooks g_SecureMapHooks;

// The machine tag into tag (80 characters and a NUL); false, tag empty,
// without the SHA-1 or machine-identifier hook.
bool DS_MakeSecureTag(char tag[DS_SECURE_TAG_LENGTH + 1]);
// The 80 bytes at bytes equal this machine's tag.
bool DS_CheckSecureTag(const char* bytes);

void F_ds_map_secure_save(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_load(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_load_buffer(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ds_map_secure_save_buffer(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
