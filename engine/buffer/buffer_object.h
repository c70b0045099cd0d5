// The buffer object: a block of raw little-endian bytes with a position, in
// five kinds (fixed, grow, wrap, fast, vbuffer) that differ at the end of the
// data, typed writes and reads of thirteen data types, peek and poke, seek,
// block writes and copies, fill and resize; the region operations (digests,
// Base64, zlib, files) are in buffer_region.cpp; surface pixels in the
// graphics layer. Invariants:
// size never exceeds INT32_MAX, used size never exceeds size, a wrap buffer's
// position stays below its size. The object owns its storage unless made over
// caller bytes without ownership. Main thread only (no lock of its own).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/rvalue.h"
#include "engine/core/value_buffer.h"

enum BufferKind : int32_t {
    eBufferKind_Fixed = 0,
    eBufferKind_Grow = 1,
    eBufferKind_Wrap = 2,
    eBufferKind_Fast = 3,
    eBufferKind_VBuffer = 4,
};

enum BufferType : int32_t {
    eBufferType_U8 = 1,
    eBufferType_S8 = 2,
    eBufferType_U16 = 3,
    eBufferType_S16 = 4,
    eBufferType_U32 = 5,
    eBufferType_S32 = 6,
    eBufferType_F16 = 7,
    eBufferType_F32 = 8,
    eBufferType_F64 = 9,
    eBufferType_Bool = 10,
    eBufferType_String = 11,
    eBufferType_U64 = 12,
    eBufferType_Text = 13,
};

enum BufferSeek : int32_t { eBufferSeek_Start = 0, eBufferSeek_Relative = 1, eBufferSeek_End = 2 };

// Codes of the typed operations.
constexpr int32_t BUFFER_OK = 0;
constexpr int32_t BUFFER_BAD_TYPE = -1;
constexpr int32_t BUFFER_NO_ROOM = -2;
constexpr int32_t BUFFER_FAST_TYPE = -4;
// The result a standard read past the end leaves.
constexpr double BUFFER_READ_PAST_END = -3.0;
constexpr int64_t BUFFER_MAX_SIZE = INT32_MAX;

// 1, 2, 4 or 8 for the number types, 0 for strings and anything else.
int32_t Buffer_TypeSize(int32_t type);
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

class Buffer_Standard : public IBuffer {
public:
    // Owned cleared storage of size bytes (0 .. BUFFER_MAX_SIZE).
    Buffer_Standard(int32_t size, int32_t kind, int32_t alignment);
    // Over caller bytes: the data start is bytes unchanged; used size 0.
    Buffer_Standard(uint8_t* bytes, int32_t size, int32_t kind, int32_t alignment, bool owns);
    ~Buffer_Standard() override;
    Buffer_Standard(const Buffer_Standard&) = delete;
    Buffer_Standard& operator=(const Buffer_Standard&) = delete;

    int32_t Write(int32_t type, const RValue& value) override;
    int32_t Read(int32_t type, RValue* result) override;
    int32_t WriteString(const char* text) override;
    char* ReadString() override;
    virtual void Peek(int32_t offset, int32_t type, RValue* result);
    virtual void Poke(int32_t offset, int32_t type, const RValue& value);

    int32_t Seek(int32_t base, int32_t offset);
    int32_t WriteBlock(int32_t type, const void* bytes, int32_t count);
    // Untyped, unaligned; the byte count moved (see buffer_object.cpp).
    int32_t WriteRaw(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadRaw(void* destination, int32_t elementSize, int32_t count);
    // New storage of newSize bytes, the common bytes kept, the rest cleared.
    void Resize(int32_t newSize);
    void Copy(int32_t offset, int32_t size, Buffer_Standard* destination, int32_t destinationOffset);
    void Fill(int32_t offset, int32_t size, int32_t type, const RValue& value);

    // Region operations (buffer_region.cpp).
    void MD5(RValue* result, int32_t offset, int32_t size);
    void SHA1(RValue* result, int32_t offset, int32_t size);
    void CRC32(RValue* result, int32_t offset, int32_t size);
    void Base64Encode(RValue* result, int32_t offset, int32_t size);
    int32_t Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    // A new memory-manager block the caller frees, or null.
    uint8_t* Compress(int32_t offset, int32_t size, int32_t* outLength);
    uint8_t* Decompress(int32_t* outLength);
    bool Save(const char* fileName, int32_t offset, int32_t size);
    // 1, or 0 with *reason (when given) saying why nothing was read.
    int32_t Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                 const char** reason = nullptr);
    // The used-part region that Save, Compress and Base64Encode take:
    // a pointer into the data and its length (0 when empty).
    const uint8_t* ExtractRegion(int32_t offset, int32_t size, int32_t* outLength) const;

    // Growth and copy routing for block copiers: Copy and Load allow growth on
    // grow buffers and on empty ones.
    bool GrowAllowed() const { return kind == eBufferKind_Grow || size == 0; }
    // Makes size at least needed for a grow buffer, by max(2 x size, needed,
    // 1) within the limit; false when it cannot.
    bool GrowFor(int64_t needed);

    uint8_t* storage = nullptr; // as allocated
    int64_t storageSize = 0;
    uint8_t* data = nullptr; // the aligned start
    int32_t size = 0;
    int32_t alignment = 1;
    int32_t kind = eBufferKind_Fixed;
    int32_t position = 0;
    int32_t usedSize = 0;
    int32_t wrapOffset = 0;
    RValue scratch;
    bool ownsData = true;
    int32_t users = 0;

protected:
    void AlignPosition();
    void RaiseUsed(int64_t end);
};

// Kind 3: only buffer_u8 through Write, Read, Peek and Poke; no alignment,
// growth nor wrapping.
class Buffer_Fast : public Buffer_Standard {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : Buffer_Standard(size, eBufferKind_Fast, alignment) {}
    int32_t Write(int32_t type, const RValue& value) override;
    int32_t Read(int32_t type, RValue* result) override;
    void Peek(int32_t offset, int32_t type, RValue* result) override;
    void Poke(int32_t offset, int32_t type, const RValue& value) override;
};

// The one block copier (see buffer_object.cpp): answers the destination
// offset past the last byte written (modulo the size when a side wraps), or
// -1 when nothing can be written.
int32_t Buffer_CopyMemoryIn(Buffer_Standard* buffer, const uint8_t* source, int32_t sourceLength,
                            int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool growingAllowed,
                            bool destinationWraps, bool sourceWraps);
// The same between two plain blocks: no resizing, no used size.
int32_t Memory_CopyRegion(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                          int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destinationOffset,
                          bool destinationWraps, bool sourceWraps);
