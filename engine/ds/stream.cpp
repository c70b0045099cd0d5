#include "engine/ds/stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/core/console.h"
#include "engine/core/memory_manager.h"

// Numbers are copied as they lie in memory: the stream format is little-endian.
static_assert(std::endian::native == std::endian::little, "CStream numbers are little-endian");

namespace {

constexpr int64_t STREAM_SIZE_LIMIT = std::numeric_limits<int32_t>::max();
constexpr uInt INFLATE_CHUNK = 16384;

int32_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

CStream::CStream(int32_t initialSize)
{
    if (initialSize > 0) {
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(initialSize), __FILE__, __LINE__, true));
        m_size = initialSize;
    }
}

void CStream::Free()
{
    if (!m_borrowed) MemoryManager::Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void CStream::Borrow(const void* data, int32_t size)
{
    Free();
    m_borrowed = true;
    m_data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_size = data && size > 0 ? size : 0;
    m_position = 0;
}

int32_t CStream::Seek(int32_t offset, int32_t origin)
{
    switch (origin) {
    case 0: m_position = offset; break;
    case 1: m_position += offset; break;
    case 2: m_position = m_size + offset; break;
    default: break;
    }
    return int32_t(m_position);
}

int32_t CStream::ReadBytes(void* destination, int32_t n)
{
    if (!destination || m_position < 0) return 0;
    int64_t count = std::min<int64_t>(n, m_size - m_position);
    if (count <= 0) return 0;
    std::memcpy(destination, m_data + m_position, size_t(count));
    m_position += count;
    return int32_t(count);
}

const uint8_t* CStream::TakeNumber(int32_t n)
{
    if (m_position < 0 || m_position >= m_size) return nullptr;
    if (m_size - m_position < n) {
        m_position = m_size;
        return nullptr;
    }
    const uint8_t* at = m_data + m_position;
    m_position += n;
    return at;
}

int32_t CStream::ReadInteger()
{
    int32_t value = 0;
    if (const uint8_t* at = TakeNumber(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
}

int64_t CStream::ReadInteger64()
{
    int64_t value = 0;
    if (const uint8_t* at = TakeNumber(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
}

double CStream::ReadReal()
{
    double value = 0.0;
    if (const uint8_t* at = TakeNumber(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
}

char* CStream::ReadString()
{
    int32_t length = ReadInteger();
    if (length <= 0) return nullptr;
    // A corrupt length never sizes the block beyond what the data can give.
    int64_t available = m_position >= 0 ? std::max<int64_t>(0, m_size - m_position) : 0;
    int32_t kept = int32_t(std::min<int64_t>(length, available));
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(kept) + 1, __FILE__, __LINE__, true));
    ReadBytes(text, kept);
    return text;
}

bool CStream::Reserve(int32_t n)
{
    if (m_borrowed || m_position < 0) return false;
    int64_t needed = m_position + n;
    if (needed <= m_size) return true;
    if (needed > STREAM_SIZE_LIMIT) return false;
    int64_t newSize = std::min(2 * m_size, STREAM_SIZE_LIMIT);
    if (needed >= newSize) newSize = needed;
    m_data = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size_t(newSize), __FILE__, __LINE__));
    m_size = newSize;
    return true;
}

int32_t CStream::WriteBytes(const void* source, int32_t n)
{
    if (n <= 0 || !source || !Reserve(n)) return 0;
    std::memcpy(m_data + m_position, source, size_t(n));
    m_position += n;
    return n;
}

template <class T> void CStream::WriteNumber(T value)
{
    if (!Reserve(sizeof value)) return;
    std::memcpy(m_data + m_position, &value, sizeof value);
    m_position += int64_t(sizeof value);
}

void CStream::WriteInteger(int32_t value) { WriteNumber(value); }
void CStream::WriteInteger64(int64_t value) { WriteNumber(value); }
void CStream::WriteReal(double value) { WriteNumber(value); }

void CStream::WriteString(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > size_t(STREAM_SIZE_LIMIT)) return;
    WriteInteger(int32_t(length));
    if (length > 0) WriteBytes(text, int32_t(length));
}

char* CStream::ToHexString() const
{
    int64_t count = std::min(m_position, m_size);
    if (count <= 0) return nullptr;
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(2 * count + 1), __FILE__, __LINE__, false));
    for (int64_t i = 0; i < count; ++i) {
        text[2 * i] = DIGITS[m_data[i] >> 4];
        text[2 * i + 1] = DIGITS[m_data[i] & 0xF];
    }
    text[2 * count] = '\0';
    return text;
}

void CStream::FromHexString(const char* text)
{
    if (!text || !*text) return;
    int64_t pairs = 0;
    while (HexDigitValue(text[2 * pairs]) >= 0 && HexDigitValue(text[2 * pairs + 1]) >= 0) ++pairs;
    if (pairs > STREAM_SIZE_LIMIT) pairs = STREAM_SIZE_LIMIT;
    if (m_borrowed) {
        m_borrowed = false;
        m_data = nullptr;
    }
    if (pairs > 0) m_data = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size_t(pairs), __FILE__, __LINE__));
    for (int64_t i = 0; i < pairs; ++i) {
        m_data[i] = uint8_t(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
    }
    m_size = pairs;
    m_position = 0;
}

void* CStream_ZAlloc(void* opaque, unsigned int items, unsigned int itemSize)
{
    uint64_t bytes = uint64_t(items) * itemSize;
    if (bytes == 0 || bytes > uint64_t(STREAM_SIZE_LIMIT)) return nullptr;
    // The memory manager's failure path may raise; zlib must not see it.
    try {
        return MemoryManager::Alloc(size_t(bytes), __FILE__, __LINE__, true);
    } catch (...) {
        return nullptr;
    }
}

void CStream_ZFree(void* opaque, void* block) { MemoryManager::Free(block); }

namespace {

// inflateEnd on every exit after a successful inflateInit, a raised error in
// the destination's growth included.
struct InflateGuard {
    z_stream* stream;
    ~InflateGuard() { inflateEnd(stream); }
};

} // namespace

int CStream_Inflate(CStream* source, CStream* destination)
{
    z_stream zs{};
    zs.zalloc = CStream_ZAlloc;
    zs.zfree = CStream_ZFree;
    zs.opaque = nullptr;
    int result = inflateInit(&zs);
    if (result != Z_OK) return result;
    InflateGuard guard{&zs};

    unsigned char output[INFLATE_CHUNK];
    do {
        int64_t position = source->GetPosition();
        int64_t left = position >= 0 ? int64_t(source->GetSize()) - position : 0;
        if (left <= 0) return Z_DATA_ERROR;
        uInt chunk = uInt(std::min<int64_t>(left, INFLATE_CHUNK));
        zs.next_in = const_cast<Bytef*>(source->GetData() + position);
        zs.avail_in = chunk;
        source->Seek(int32_t(chunk), 1);
        do {
            zs.next_out = output;
            zs.avail_out = INFLATE_CHUNK;
            result = inflate(&zs, Z_NO_FLUSH);
            if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) return result;
            int32_t produced = int32_t(INFLATE_CHUNK - zs.avail_out);
            if (destination->WriteBytes(output, produced) != produced) return -1;
        } while (zs.avail_out == 0 && result != Z_STREAM_END);
    } while (result != Z_STREAM_END);
    return Z_OK;
}

std::unique_ptr<CStream> ZDecompressStream(CStream* source)
{
    auto output = std::make_unique<CStream>();
    CStream view;
    int32_t length = source->GetPosition() < source->GetSize() ? source->ReadInteger() : 0;
    int32_t position = source->GetPosition();
    int64_t left = position >= 0 ? int64_t(source->GetSize()) - position : 0;
    g_ErrorConsole.Output("ZDecompressStream %d\n", length);
    if (length < 0 || length > left) return nullptr;
    if (length != 0) {
        view.Borrow(source->GetData() + position, length);
        source->Seek(length, 1);
    } else {
        view.Borrow(source->GetData(), source->GetSize());
        source->Seek(0, 2);
    }
    if (CStream_Inflate(&view, output.get()) != Z_OK) return nullptr;
    g_ErrorConsole.Output("Done ZDecompressStream\n");
    output->Seek(0, 0);
    return output;
}
