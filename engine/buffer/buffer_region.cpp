// The region operations of the buffer object: digests, zlib, files. Files
// are written whole through the atomic LoadSave_WriteFile, so a failed save
// keeps the old file.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/buffer_object.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/not_built.h"
#include "engine/files/digest.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"

namespace {

// The digest region taken from the whole size: on a wrap buffer it may run
// past the end and continue at 0. Calls feed(bytes, length) per piece.
template <typename Feed>
void ForDigestRegion(const Buffer_Standard& buffer, int32_t offset, int32_t size, Feed feed)
{
    const int64_t total = buffer.size;
    if (total == 0) return;
    int64_t start = offset;
    int64_t length = size;
    if (buffer.kind == eBufferKind_Wrap) {
        start = ((start % total) + total) % total;
        if (length < 0) length = total;
        for (int64_t done = 0; done < length;) {
            const int64_t piece = std::min(length - done, total - start);
            feed(buffer.data + start, size_t(piece));
            done += piece;
            start = (start + piece) % total;
        }
        return;
    }
    start = std::clamp<int64_t>(start, 0, total - 1);
    if (length < 0) length = total;
    length = std::min(length, total - start);
    if (length > 0) feed(buffer.data + start, size_t(length));
}

void SetHex(RValue* result, const uint8_t* bytes, size_t count)
{
    std::vector<char> text(count * 2 + 1);
    for (size_t i = 0; i < count; ++i) std::snprintf(&text[i * 2], 3, "%02x", bytes[i]);
    RValue_SetString(result, text.data());
}

bool IsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// The whole regular file at a mapped path: a file above the buffer limit is
// not read, and a short read (the file shrank, an I/O error) is a failure.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, const char** reason)
{
    std::FILE* file = LoadSave_OpenFile(path, "rb");
    if (!file) {
        *reason = "cannot open";
        return false;
    }
    struct stat st;
    bool ok = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        *reason = "not a regular file";
    } else if (st.st_size > BUFFER_MAX_SIZE) {
        *reason = "larger than a buffer can hold";
        ok = false;
    } else {
        bytes->resize(size_t(st.st_size));
        ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
        if (!ok) *reason = "short read";
    }
    std::fclose(file);
    return ok;
}

} // namespace

const uint8_t* Buffer_Standard::ExtractRegion(int32_t offset, int32_t count, int32_t* outLength) const
{
    *outLength = 0;
    if (usedSize <= 0) return data;
    const int32_t start = std::clamp(offset, 0, usedSize - 1);
    const int32_t length = count < 0 ? usedSize - start : std::min(count, usedSize - start);
    *outLength = std::max(length, 0);
    return data + start;
}

void Buffer_Standard::MD5(RValue* result, int32_t offset, int32_t count)
{
    if (size == 0) return;
    MD5Context context;
    MD5Init(&context);
    ForDigestRegion(*this, offset, count, [&](const uint8_t* bytes, size_t n) { MD5Update(&context, bytes, n); });
    MD5Final(&context);
    SetHex(result, context.digest, sizeof(context.digest));
}

void Buffer_Standard::SHA1(RValue* result, int32_t offset, int32_t count)
{
    SHA1Context context;
    SHA1Reset(&context);
    ForDigestRegion(*this, offset, count, [&](const uint8_t* bytes, size_t n) { SHA1Input(&context, bytes, n); });
    SHA1Result(&context);
    char text[41];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x%08x", context.H0, context.H1, context.H2, context.H3,
                  context.H4);
    RValue_SetString(result, text);
}

void Buffer_Standard::CRC32(RValue* result, int32_t offset, int32_t count)
{
    // Continues the running value piece by piece: the no-final-inversion
    // form makes the complement of zlib's crc32 the state to carry.
    uLong crc = 0;
    ForDigestRegion(*this, offset, count, [&](const uint8_t* bytes, size_t n) { crc = crc32_z(crc, bytes, n); });
    RValue_SetReal(result, double(uint32_t(~crc)));
}

uint8_t* Buffer_Standard::Compress(int32_t offset, int32_t count, int32_t* outLength)
{
    *outLength = 0;
    int32_t length = 0;
    const uint8_t* region = ExtractRegion(offset, count, &length);
    if (length <= 0) return nullptr;
    uLongf bound = compressBound(uLong(length));
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(bound, __FILE__, __LINE__, false));
    const int status = compress(block, &bound, region, uLong(length));
    if (status != Z_OK) {
        g_OutputConsole.Output("compress failed with error:%d\n", status);
        MemoryManager::Free(block);
        return nullptr;
    }
    *outLength = int32_t(bound);
    return block;
}

uint8_t* Buffer_Standard::Decompress(int32_t* outLength)
{
    *outLength = 0;
    if (usedSize <= 0) return nullptr;
    z_stream stream{};
    int status = inflateInit(&stream);
    if (status != Z_OK) {
        g_OutputConsole.Output("inflateInit failed with error:%d\n", status);
        return nullptr;
    }
    const int64_t step = std::max<int64_t>(8192, 2 * int64_t(usedSize));
    int64_t capacity = std::min<int64_t>(step, BUFFER_MAX_SIZE);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, false));
    stream.next_in = data;
    stream.avail_in = uInt(usedSize);
    const char* failure = nullptr;
    for (;;) {
        stream.next_out = block + stream.total_out;
        stream.avail_out = uInt(capacity - int64_t(stream.total_out));
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) {
            failure = stream.msg ? stream.msg : "";
            break;
        }
        if (stream.avail_out == 0) {
            // The output may never pass the buffer limit (a zip bomb ends here).
            if (capacity >= BUFFER_MAX_SIZE) {
                status = Z_BUF_ERROR;
                failure = "output above the buffer limit";
                break;
            }
            // Doubling, not a fixed step: each growth copies the output.
            capacity = std::min<int64_t>(capacity + std::max(step, capacity), BUFFER_MAX_SIZE);
            block = static_cast<uint8_t*>(MemoryManager::ReAlloc(block, size_t(capacity), __FILE__, __LINE__));
        } else if (stream.avail_in == 0) {
            status = Z_DATA_ERROR;
            failure = "incomplete stream";
            break;
        }
    }
    const int64_t total = int64_t(stream.total_out);
    inflateEnd(&stream);
    if (failure) {
        g_OutputConsole.Output("inflate failed with error:%d %s\n", status, failure);
        MemoryManager::Free(block);
        return nullptr;
    }
    *outLength = int32_t(total);
    return block;
}

bool Buffer_Standard::Save(const char* fileName, int32_t offset, int32_t count)
{
    int32_t length = 0;
    const uint8_t* region = ExtractRegion(offset, count, &length);
    return LoadSave_WriteFile(fileName, region, size_t(length));
}

int32_t Buffer_Standard::Load(const char* fileName, int32_t sourceOffset, int32_t count, int32_t destinationOffset,
                              const char** reason)
{
    const char* ignored = nullptr;
    const char*& why = reason ? *reason : ignored;
    why = "no such file";
    if (!fileName || IsUrl(fileName)) {
        why = "not a file name";
        return 0;
    }
    std::string path;
    if (LoadSave_SaveFileExists(fileName)) {
        path = LoadSave_SavePath(fileName);
    } else if (LoadSave_ReadFileExists(fileName)) {
        path = LoadSave_ReadPath(fileName);
    }
    if (path.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), &bytes, &why)) return 0;
    if (!bytes.empty()) {
        Buffer_CopyMemoryIn(this, bytes.data(), int32_t(bytes.size()), sourceOffset, count, destinationOffset,
                            GrowAllowed(), kind == eBufferKind_Wrap, false);
    }
    return 1;
}

void Buffer_Standard::Base64Encode(RValue*, int32_t, int32_t)
{
    NotBuilt_Report("Base64 text coding", "IBuffer::Base64Encode");
}

int32_t Buffer_Standard::Base64Decode(const char*, int32_t, int32_t)
{
    NotBuilt_Report("Base64 text coding", "IBuffer::Base64Decode");
    return 0;
}
