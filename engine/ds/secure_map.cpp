#include "engine/ds/secure_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buffer/buffer.h"
#include "engine/core/base64.h"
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
    Buffer_Standard* buffer = Buffer_Get(id);
    return buffer ? Buffer_WriteText(buffer, text) : -1;
}

int32_t BufferSize(int32_t id)
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->bufferSize(id);
    Buffer_Standard* buffer = Buffer_Get(id);
    return buffer ? Buffer_GetSize(buffer) : -1;
}

int32_t BufferRead(int32_t id, void* out, int32_t n)
{
    if (const SecureMapTestSeam* seam = Seam()) return seam->bufferRead(id, out, n);
    Buffer_Standard* buffer = Buffer_Get(id);
    return buffer ? Buffer_ReadBytes(buffer, out, n) : 0;
}

// ---- Framing ---------------------------------------------------------------------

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
    std::string encoded(Base64EncodedSize(plain.size()), '\0');
    Base64Encode(plain.data(), plain.size(), encoded.data());
    encoded.pop_back(); // its NUL
    *image = std::string(tag, DS_SECURE_TAG_LENGTH) + encoded;
    return true;
}

// The map of a tagged image, or -1.
int32_t LoadSecureImage(const char* bytes, size_t length)
{
    if (length < DS_SECURE_TAG_LENGTH || !DS_CheckSecureTag(bytes)) return -1;
    // Both callers hand bytes followed by a NUL (a read block, a std::string),
    // so decoding stops within them.
    const char* text = bytes + DS_SECURE_TAG_LENGTH;
    std::string decoded(Base64DecodedLength(text) + 1, '\0');
    decoded.resize(Base64Decode(text, decoded.data(), decoded.size() - 1));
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
