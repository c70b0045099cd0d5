#include "engine/ds/secure_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buffer/buffer.h"
#include "engine/core/argument_checks.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/ds/json.h"
#include "engine/files/digest.h"
#include "engine/files/machine_id.h"
#include "engine/files/save_area.h"

namespace {

#if defined(ENGINE_TESTING_HOOKS)
const SecureMapTestSeam* g_seam = nullptr;
#endif

// The test build's stand-ins; none in any other build.
const SecureMapTestSeam* Seam()
{
#if defined(ENGINE_TESTING_HOOKS)
    return g_seam;
#else
    return nullptr;
#endif
}

// ---- The modules the secure map calls ------------------------------------------

// The five digest words of a text; false when no digest could be made.
bool Digest(const std::string& text, uint32_t words[5])
{
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, text.data(), text.size());
    if (!SHA1Result(&context)) return false;
    const uint32_t digest[5] = {context.H0, context.H1, context.H2, context.H3, context.H4};
    std::copy(digest, digest + 5, words);
    return true;
}

const char* MachineId()
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->machineId();
    return OS_GetMachineGuid();
}

int32_t BufferWriteText(int32_t id, const char* text)
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->bufferWriteText(id, text);
    IBuffer* buffer = Buffer_Get(id);
    return buffer ? Buffer_WriteText(buffer, text) : -1;
}

int32_t BufferSize(int32_t id)
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->bufferSize(id);
    IBuffer* buffer = Buffer_Get(id);
    return buffer ? Buffer_GetSize(buffer) : -1;
}

int32_t BufferRead(int32_t id, void* out, int32_t n)
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->bufferRead(id, out, n);
    IBuffer* buffer = Buffer_Get(id);
    return buffer ? Buffer_ReadBytes(buffer, out, n) : 0;
}

// ---- Framing ---------------------------------------------------------------------

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Standard Base64 with "=" fill, no line breaks.
std::string Base64Encode(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) group |= uint32_t(uint8_t(bytes[i + 2]));
        out += BASE64_ALPHABET[group >> 18 & 63];
        out += BASE64_ALPHABET[group >> 12 & 63];
        out += n > 1 ? BASE64_ALPHABET[group >> 6 & 63] : '=';
        out += n > 2 ? BASE64_ALPHABET[group & 63] : '=';
    }
    return out;
}

int32_t Base64Value(char c)
{
    const char* at = c ? std::strchr(BASE64_ALPHABET, c) : nullptr;
    return at ? int32_t(at - BASE64_ALPHABET) : -1;
}

// Decodes up to "=" or the first character outside the alphabet.
std::string Base64Decode(const char* text, size_t length)
{
    std::string out;
    uint32_t bits = 0;
    int32_t held = 0;
    for (size_t i = 0; i < length; ++i) {
        const int32_t value = Base64Value(text[i]);
        if (value < 0) break;
        bits = bits << 6 | uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += char(bits >> held & 0xFF);
        }
    }
    return out;
}

// Tag followed by the Base64 of the map's JSON ("{ }" for no map) and its
// terminating zero byte.
bool BuildSecureImage(int32_t mapId, std::string* image)
{
    char tag[DS_SECURE_TAG_LENGTH + 1];
    char* json = nullptr;
    if (!Json_EncodeMapToString(mapId, &json) || !DS_MakeSecureTag(tag)) {
        MemoryManager::Free(json);
        return false;
    }
    std::string plain = json ? json : "{ }";
    MemoryManager::Free(json);
    plain.push_back('\0');
    *image = std::string(tag, DS_SECURE_TAG_LENGTH) + Base64Encode(plain);
    return true;
}

// The map of a tagged image, or -1.
int32_t LoadSecureImage(const char* bytes, size_t length)
{
    if (length < DS_SECURE_TAG_LENGTH || !DS_CheckSecureTag(bytes)) return -1;
    const std::string decoded = Base64Decode(bytes + DS_SECURE_TAG_LENGTH, length - DS_SECURE_TAG_LENGTH);
    return Json_DecodeToMap(decoded.c_str(), -1);
}

} // namespace

bool DS_MakeSecureTag(char tag[DS_SECURE_TAG_LENGTH + 1])
{
    tag[0] = '\0';
    const std::string first = MachineId();
    // The second digest is of the identifier reversed.
    const std::string second(first.rbegin(), first.rend());
    uint32_t a[5] = {};
    uint32_t b[5] = {};
    if (!Digest(first, a) || !Digest(second, b)) return false;
    for (int32_t i = 0; i < 5; ++i) {
        std::snprintf(tag + 16 * i, 17, "%08x%08x", unsigned(a[i]), unsigned(b[i]));
    }
    return true;
}

bool DS_CheckSecureTag(const char* bytes)
{
    char tag[DS_SECURE_TAG_LENGTH + 1];
    return DS_MakeSecureTag(tag) && std::memcmp(tag, bytes, DS_SECURE_TAG_LENGTH) == 0;
}

void F_ds_map_secure_save(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0.0);
    const int32_t mapId = QXGI32(args, 0);
    const char* name = QXGS(args, 1);
    std::string image;
    if (!BuildSecureImage(mapId, &image)) return;
    LoadSave_WriteFile(name, image.data(), image.size());
}

void F_ds_map_secure_save_buffer(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t mapId = QXGI32(args, 0);
    const int32_t buffer = QXGI32(args, 1);
    std::string image;
    if (!BuildSecureImage(mapId, &image)) return;
    RValue_SetReal(result, BufferWriteText(buffer, image.c_str()));
}

void F_ds_map_secure_load(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const char* name = QXGS(args, 0);
    size_t length = 0;
    void* bytes = LoadSave_ReadSaveFile(name, &length);
    if (!bytes) return;
    const int32_t id = LoadSecureImage(static_cast<const char*>(bytes), length);
    MemoryManager::Free(bytes);
    RValue_SetReal(result, id);
}

void F_ds_map_secure_load_buffer(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t buffer = QXGI32(args, 0);
    const int32_t size = BufferSize(buffer);
    if (size < 0) return;
    std::string image(DS_SECURE_TAG_LENGTH, '\0');
    if (BufferRead(buffer, image.data(), int32_t(DS_SECURE_TAG_LENGTH)) != int32_t(DS_SECURE_TAG_LENGTH)) {
        return;
    }
    // Up to the buffer's whole size less the tag and one byte, as the file
    // form reads; what lies after the position bounds it.
    const int32_t more = size - int32_t(DS_SECURE_TAG_LENGTH) + 1;
    if (more > 0) {
        std::string rest(size_t(more), '\0');
        rest.resize(size_t(std::max(0, BufferRead(buffer, rest.data(), more))));
        image += rest;
    }
    RValue_SetReal(result, LoadSecureImage(image.data(), image.size()));
}

#if defined(ENGINE_TESTING_HOOKS)
void SecureMap_TestSetSeam(const SecureMapTestSeam* seam)
{
    g_seam = seam;
}
#endif
