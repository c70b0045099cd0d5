#include "engine/buffer/buffer_object.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"

namespace {

// The effective alignment: the smallest power of two not below
// (alignment modulo 512), 1 when that is 0 or 1.
int32_t EffectiveAlignment(int32_t alignment)
{
    const int32_t a = alignment % 512;
    if (a <= 1) return 1;
    return int32_t(std::bit_ceil(uint32_t(a)));
}

int64_t Modulo(int64_t value, int64_t divisor)
{
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

void SetInt32(RValue* result, int32_t value)
{
    RValue_Release(result);
    result->v32 = value;
    result->kind = VALUE_INT32;
}

void SetInt64(RValue* result, int64_t value)
{
    RValue_Release(result);
    result->v64 = value;
    result->kind = VALUE_INT64;
}

template <typename T>
void Store(uint8_t* bytes, T value)
{
    std::memcpy(bytes, &value, sizeof(T));
}

template <typename T>
T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// The element bytes of a number type (1..10, 12) as Write converts value;
// fill converts buffer_u16 and buffer_u32 signed.
void EncodeNumber(int32_t type, const RValue& value, uint8_t* bytes, bool signedWide)
{
    const auto unsignedWide = [&] { return signedWide ? uint32_t(QXGI32(&value, 0)) : QXGU32(&value, 0); };
    switch (type) {
    case eBufferType_U8:
    case eBufferType_S8: bytes[0] = uint8_t(QXGI32(&value, 0)); break;
    case eBufferType_U16: Store(bytes, uint16_t(unsignedWide())); break;
    case eBufferType_S16: Store(bytes, uint16_t(QXGI32(&value, 0))); break;
    case eBufferType_U32: Store(bytes, unsignedWide()); break;
    case eBufferType_S32: Store(bytes, QXGI32(&value, 0)); break;
    case eBufferType_F16: Store(bytes, FloatToHalf(float(QXGR(&value, 0)))); break;
    case eBufferType_F32: Store(bytes, QXGF(&value, 0)); break;
    case eBufferType_F64: Store(bytes, QXGR(&value, 0)); break;
    case eBufferType_Bool: bytes[0] = QXGB(&value, 0) ? 1 : 0; break;
    case eBufferType_U64: Store(bytes, RValue_ToInt64(value)); break;
    default: break;
    }
}

void DecodeNumber(int32_t type, const uint8_t* bytes, RValue* result)
{
    switch (type) {
    case eBufferType_U8:
    case eBufferType_Bool: SetInt32(result, bytes[0]); break;
    case eBufferType_S8: SetInt32(result, int8_t(bytes[0])); break;
    case eBufferType_U16: SetInt32(result, Load<uint16_t>(bytes)); break;
    case eBufferType_S16: SetInt32(result, Load<int16_t>(bytes)); break;
    case eBufferType_U32: SetInt64(result, Load<uint32_t>(bytes)); break;
    case eBufferType_S32: SetInt32(result, Load<int32_t>(bytes)); break;
    case eBufferType_F16: RValue_SetReal(result, HalfToFloat(Load<uint16_t>(bytes))); break;
    case eBufferType_F32: RValue_SetReal(result, Load<float>(bytes)); break;
    case eBufferType_F64: RValue_SetReal(result, Load<double>(bytes)); break;
    case eBufferType_U64: SetInt64(result, Load<int64_t>(bytes)); break;
    default: RValue_SetReal(result, 0); break;
    }
}

bool IsTextType(int32_t type) { return type == eBufferType_String || type == eBufferType_Text; }

// The bytes a typed write stores: a number's element, or a text's UTF-8
// bytes (with the 0 byte for buffer_string). False when a text conversion
// gave no text.
struct Element {
    uint8_t number[8];
    const uint8_t* bytes = number;
    int64_t count = 0;
};
bool EncodeElement(int32_t type, const RValue& value, bool signedWide, Element* e)
{
    e->bytes = e->number;
    e->count = Buffer_TypeSize(type);
    if (!IsTextType(type)) {
        EncodeNumber(type, value, e->number, signedWide);
        return true;
    }
    const char* text = QXGS(&value, 0);
    if (!text) return false;
    e->bytes = reinterpret_cast<const uint8_t*>(text);
    e->count = int64_t(std::strlen(text)) + (type == eBufferType_String ? 1 : 0);
    return true;
}

// The text from offset to the first 0 byte or the end of the data.
void SetTextFrom(const uint8_t* data, int32_t size, int32_t offset, RValue* result, int32_t* outLength)
{
    const void* zero = std::memchr(data + offset, 0, size_t(size - offset));
    const int32_t length = zero ? int32_t(static_cast<const uint8_t*>(zero) - (data + offset)) : size - offset;
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(length) + 1, __FILE__, __LINE__, false));
    std::memcpy(text, data + offset, size_t(length));
    text[length] = 0;
    RValue_SetString(result, text);
    MemoryManager::Free(text);
    if (outLength) *outLength = length;
}

// The piecewise copy shared by both copiers; used (may be null) rises with
// each piece. Arguments are already clipped by the caller.
int32_t CopyPieces(uint8_t* destination, int32_t destinationLength, int32_t* used, const uint8_t* source,
                   int32_t sourceLength, int64_t sourceOffset, int64_t count, int64_t destinationOffset,
                   bool destinationWraps, bool sourceWraps, bool moduloResult)
{
    if (!destinationWraps && !sourceWraps) {
        std::memmove(destination + destinationOffset, source + sourceOffset, size_t(count));
        const int64_t end = destinationOffset + count;
        if (used) *used = int32_t(std::min<int64_t>(std::max<int64_t>(*used, end), destinationLength));
        return int32_t(moduloResult ? end % destinationLength : end);
    }
    int64_t d = destinationOffset;
    int64_t s = sourceOffset;
    for (int64_t left = count; left > 0;) {
        const int64_t piece = std::min({left, destinationLength - d, sourceLength - s});
        std::memmove(destination + d, source + s, size_t(piece));
        d += piece;
        s += piece;
        left -= piece;
        if (used) *used = int32_t(std::max<int64_t>(*used, d));
        if (d == destinationLength) d = 0;
        if (s == sourceLength) s = 0;
    }
    return int32_t(d % destinationLength);
}

// Source side of both copiers: false when nothing is to be copied.
bool ClipSource(int32_t sourceLength, int64_t* sourceOffset, int64_t* count, bool* sourceWraps)
{
    if (sourceLength < 1) return false;
    if (*count < 0) *count = sourceLength;
    if (*sourceWraps) {
        *sourceOffset = Modulo(*sourceOffset, sourceLength);
        *sourceWraps = *sourceOffset + *count > sourceLength;
    } else {
        // An offset at or past the end copies nothing (not the last byte).
        if (*sourceOffset >= sourceLength) return false;
        *sourceOffset = std::max<int64_t>(*sourceOffset, 0);
        *count = std::min<int64_t>(*count, sourceLength - *sourceOffset);
    }
    return *count > 0;
}

// Destination side for a fixed-length block: false when nothing fits.
bool ClipDestination(int32_t destinationLength, int64_t* destinationOffset, int64_t* count, bool* destinationWraps)
{
    if (destinationLength <= 0) return false;
    if (*destinationWraps) {
        *destinationOffset = Modulo(*destinationOffset, destinationLength);
        *destinationWraps = *destinationOffset + *count > destinationLength;
        return true;
    }
    *destinationOffset = std::max<int64_t>(*destinationOffset, 0);
    if (*destinationOffset >= destinationLength) return false;
    *count = std::min<int64_t>(*count, destinationLength - *destinationOffset);
    return true;
}

} // namespace

int32_t Buffer_TypeSize(int32_t type)
{
    switch (type) {
    case eBufferType_U8:
    case eBufferType_S8:
    case eBufferType_Bool: return 1;
    case eBufferType_U16:
    case eBufferType_S16:
    case eBufferType_F16: return 2;
    case eBufferType_U32:
    case eBufferType_S32:
    case eBufferType_F32: return 4;
    case eBufferType_F64:
    case eBufferType_U64: return 8;
    default: return 0;
    }
}

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF) return uint16_t(sign | (mantissa ? 0x7E00 : 0x7C00));
    // Denormal halves are truncated, not rounded.
    if (exponent <= 112) {
        const uint32_t shift = 126 - exponent;
        return uint16_t(sign | (shift >= 24 ? 0 : (mantissa | 0x800000) >> shift));
    }
    // Half a unit in the last place, so ties round away from zero; a carry
    // out of the mantissa raises the exponent.
    const uint32_t rounded = (((exponent - 112) << 23) | mantissa) + 0x1000;
    const uint32_t half = rounded >> 13;
    return uint16_t(sign | (half >= 0x7C00 ? 0x7C00 : half));
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            exponent = 113;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
        }
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(bits);
}

// ---- Construction ----------------------------------------------------------------

Buffer_Standard::Buffer_Standard(int32_t size_, int32_t kind_, int32_t alignment_)
    : size(std::max(size_, 0)), alignment(EffectiveAlignment(alignment_)), kind(kind_)
{
    storageSize = int64_t(size) + alignment;
    storage = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(storageSize), __FILE__, __LINE__, true));
    data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(storage) + uintptr_t(alignment) - 1) &
                                      ~(uintptr_t(alignment) - 1));
}

Buffer_Standard::Buffer_Standard(uint8_t* bytes, int32_t size_, int32_t kind_, int32_t alignment_, bool owns)
    : storage(bytes), storageSize(size_), data(bytes), size(std::max(size_, 0)),
      alignment(EffectiveAlignment(alignment_)), kind(kind_), ownsData(owns)
{
}

Buffer_Standard::~Buffer_Standard()
{
    if (ownsData) MemoryManager::Free(storage);
    storage = data = nullptr;
    size = usedSize = 0;
}

// ---- Position --------------------------------------------------------------------

void Buffer_Standard::AlignPosition()
{
    int64_t p = position;
    if (alignment > 1) p = ((p + alignment + wrapOffset - 1) & ~int64_t(alignment - 1)) - wrapOffset;
    if (kind == eBufferKind_Wrap && size > 0 && p >= size) {
        const int64_t passes = p / size;
        wrapOffset = int32_t(Modulo(wrapOffset + passes * size, alignment));
        p -= passes * size;
    }
    position = int32_t(std::min<int64_t>(p, BUFFER_MAX_SIZE));
}

void Buffer_Standard::RaiseUsed(int64_t end)
{
    usedSize = int32_t(std::min<int64_t>(std::max<int64_t>(usedSize, end), size));
}

bool Buffer_Standard::GrowFor(int64_t needed)
{
    if (needed <= size) return true;
    if (kind != eBufferKind_Grow || needed > BUFFER_MAX_SIZE) return false;
    const int64_t grown = std::max<int64_t>({std::min<int64_t>(2 * int64_t(size), BUFFER_MAX_SIZE), needed, 1});
    Resize(int32_t(grown));
    return true;
}

int32_t Buffer_Standard::Seek(int32_t base, int32_t offset)
{
    switch (base) {
    case eBufferSeek_Start:
        position = std::max(offset, 0);
        wrapOffset = 0;
        break;
    case eBufferSeek_Relative: {
        const int64_t target = int64_t(position) + offset;
        if (kind == eBufferKind_Wrap) {
            if (size == 0) break;
            // Each pass forward over the end adds the size to the wrap
            // alignment offset, each pass back takes it away.
            const int64_t passes = target >= 0 ? target / size : -((-target + size - 1) / size);
            wrapOffset = int32_t(Modulo(wrapOffset + passes * int64_t(size), alignment));
            position = int32_t(target - passes * size);
        } else {
            position = int32_t(std::clamp<int64_t>(target, 0, BUFFER_MAX_SIZE));
        }
        break;
    }
    case eBufferSeek_End:
        position = size - std::min(std::max(offset, 0), size);
        wrapOffset = 0;
        break;
    default: break;
    }
    return position;
}

// ---- Typed access ----------------------------------------------------------------

int32_t Buffer_Standard::Write(int32_t type, const RValue& value)
{
    AlignPosition();
    if (position >= size && kind != eBufferKind_Grow) return BUFFER_NO_ROOM;
    if (type < eBufferType_U8 || type > eBufferType_Text) return BUFFER_BAD_TYPE;
    Element element;
    if (!EncodeElement(type, value, false, &element)) return BUFFER_BAD_TYPE;
    const uint8_t* bytes = element.bytes;
    const int64_t count = element.count;
    const int64_t end = int64_t(position) + count;
    if (end > size) {
        if (kind == eBufferKind_Grow) {
            if (!GrowFor(end)) return BUFFER_NO_ROOM;
        } else if (kind != eBufferKind_Wrap) {
            return BUFFER_NO_ROOM;
        }
    }
    if (kind == eBufferKind_Wrap && end > size) {
        int64_t p = position;
        for (int64_t i = 0; i < count; ++i) {
            data[p] = bytes[i];
            if (++p == size) {
                p = 0;
                wrapOffset = int32_t((int64_t(wrapOffset) + size) % alignment);
            }
        }
        position = int32_t(p);
        RaiseUsed(size);
    } else {
        std::memcpy(data + position, bytes, size_t(count));
        position = int32_t(end);
        RaiseUsed(end);
    }
    return BUFFER_OK;
}

int32_t Buffer_Standard::Read(int32_t type, RValue* result)
{
    RValue_SetReal(result, 0);
    AlignPosition();
    if (position >= size) {
        RValue_SetReal(result, BUFFER_READ_PAST_END);
        return BUFFER_BAD_TYPE;
    }
    if (IsTextType(type)) {
        int32_t length = 0;
        SetTextFrom(data, size, position, result, &length);
        position = int32_t(std::min<int64_t>(int64_t(position) + length + 1, BUFFER_MAX_SIZE));
        return BUFFER_OK;
    }
    if (type < eBufferType_U8 || type > eBufferType_Text) return BUFFER_BAD_TYPE;
    const int32_t count = Buffer_TypeSize(type);
    uint8_t bytes[8];
    if (int64_t(position) + count > size) {
        if (kind != eBufferKind_Wrap) {
            RValue_SetReal(result, BUFFER_READ_PAST_END);
            return BUFFER_BAD_TYPE;
        }
        int32_t p = position;
        for (int32_t i = 0; i < count; ++i) {
            bytes[i] = data[p];
            if (++p == size) {
                p = 0;
                wrapOffset = int32_t((int64_t(wrapOffset) + size) % alignment);
            }
        }
        position = p;
    } else {
        std::memcpy(bytes, data + position, size_t(count));
        position += count;
    }
    DecodeNumber(type, bytes, result);
    return BUFFER_OK;
}

int32_t Buffer_Standard::WriteString(const char* text)
{
    static const char kMissing[] = "\x04";
    RValue_SetString(&scratch, text ? text : kMissing);
    const int32_t code = Write(eBufferType_String, scratch);
    RValue_Release(&scratch);
    return code;
}

char* Buffer_Standard::ReadString()
{
    Read(eBufferType_String, &scratch);
    char* copy = scratch.Kind() == VALUE_STRING ? String_Duplicate(RValue_GetString(scratch)) : nullptr;
    RValue_Release(&scratch);
    return copy;
}

void Buffer_Standard::Peek(int32_t offset, int32_t type, RValue* result)
{
    if (offset < 0 || size == 0) return;
    if (type < eBufferType_U8 || type > eBufferType_Text) {
        RValue_SetReal(result, 0);
        return;
    }
    int64_t at = offset;
    if (kind == eBufferKind_Wrap) at %= size;
    if (IsTextType(type)) {
        if (at >= size) return;
        SetTextFrom(data, size, int32_t(at), result, nullptr);
        return;
    }
    const int32_t count = Buffer_TypeSize(type);
    uint8_t bytes[8];
    if (kind == eBufferKind_Wrap) {
        for (int32_t i = 0; i < count; ++i) bytes[i] = data[(at + i) % size];
    } else {
        if (at > int64_t(size) - count) return;
        std::memcpy(bytes, data + at, size_t(count));
    }
    DecodeNumber(type, bytes, result);
}

void Buffer_Standard::Poke(int32_t offset, int32_t type, const RValue& value)
{
    if (offset < 0 || size == 0 || type < eBufferType_U8 || type > eBufferType_Text) return;
    Element element;
    if (!EncodeElement(type, value, false, &element)) return;
    const uint8_t* bytes = element.bytes;
    const int64_t count = element.count;
    if (kind == eBufferKind_Wrap) {
        const int64_t at = offset % size;
        for (int64_t i = 0; i < count; ++i) data[(at + i) % size] = bytes[i];
        RaiseUsed(at + count);
        return;
    }
    if (offset >= size || offset > int64_t(size) - count) return;
    std::memcpy(data + offset, bytes, size_t(count));
    RaiseUsed(int64_t(offset) + count);
}

// ---- Fast buffers ----------------------------------------------------------------

int32_t Buffer_Fast::Write(int32_t type, const RValue& value)
{
    if (type != eBufferType_U8) return BUFFER_FAST_TYPE;
    if (position < 0 || position >= size) return BUFFER_NO_ROOM;
    usedSize = std::max(usedSize, position + 1);
    data[position++] = uint8_t(QXGI32(&value, 0));
    return BUFFER_OK;
}

int32_t Buffer_Fast::Read(int32_t type, RValue* result)
{
    RValue_SetReal(result, 0);
    if (type != eBufferType_U8) return BUFFER_FAST_TYPE;
    if (position < 0 || position >= size) return BUFFER_NO_ROOM;
    result->val = data[position++];
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, RValue* result)
{
    RValue_SetReal(result, 0);
    if (type == eBufferType_U8 && offset >= 0 && offset < size) result->val = data[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const RValue& value)
{
    if (type != eBufferType_U8 || offset < 0 || offset >= size) return;
    data[offset] = uint8_t(QXGI32(&value, 0));
    usedSize = std::max(usedSize, offset + 1);
}

// ---- Blocks ----------------------------------------------------------------------

int32_t Buffer_Standard::WriteBlock(int32_t type, const void* bytes, int32_t count)
{
    if (type != eBufferType_U8) return BUFFER_FAST_TYPE;
    if (count <= 0) return BUFFER_OK;
    const int64_t start = std::max(position, 0);
    const int64_t end = start + count;
    if (end > size) {
        if (kind != eBufferKind_Grow || end > BUFFER_MAX_SIZE) return BUFFER_NO_ROOM;
        Resize(int32_t(std::max<int64_t>(std::min<int64_t>(2 * int64_t(size), BUFFER_MAX_SIZE), end)));
    }
    std::memcpy(data + start, bytes, size_t(count));
    position = int32_t(end);
    RaiseUsed(end);
    return BUFFER_OK;
}

int32_t Buffer_Standard::WriteRaw(const void* bytes, int32_t elementSize, int32_t count)
{
    const int64_t total = int64_t(elementSize) * count;
    const int64_t start = std::max(position, 0);
    if (total <= 0 || total > BUFFER_MAX_SIZE) return 0;
    if (kind == eBufferKind_Grow) {
        if (start + total > BUFFER_MAX_SIZE) return 0;
        if (start + total > size) Resize(int32_t(start + total));
    }
    if (size == 0) return 0;
    int64_t written;
    if (kind == eBufferKind_Wrap) {
        const int32_t end = CopyPieces(data, size, &usedSize, static_cast<const uint8_t*>(bytes), int32_t(total), 0,
                                       total, start % size, true, false, true);
        position = end;
        return int32_t(total);
    }
    if (start >= size) return 0;
    written = std::min<int64_t>(total, size - start);
    std::memcpy(data + start, bytes, size_t(written));
    position = int32_t(start + written);
    RaiseUsed(position);
    return int32_t(written);
}

int32_t Buffer_Standard::ReadRaw(void* destination, int32_t elementSize, int32_t count)
{
    const int64_t total = int64_t(elementSize) * count;
    const int64_t start = std::max(position, 0);
    if (total <= 0 || size == 0) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    if (kind == eBufferKind_Wrap) {
        int64_t p = start % size;
        for (int64_t done = 0; done < total;) {
            const int64_t piece = std::min<int64_t>(total - done, size - p);
            std::memcpy(out + done, data + p, size_t(piece));
            done += piece;
            p = (p + piece) % size;
        }
        position = int32_t(p);
        return int32_t(total);
    }
    if (start >= size) return 0;
    const int64_t read = std::min<int64_t>(total, size - start);
    std::memcpy(out, data + start, size_t(read));
    position = int32_t(start + read);
    return int32_t(read);
}

void Buffer_Standard::Resize(int32_t newSize)
{
    newSize = std::max(newSize, 0);
    const int64_t newStorageSize = int64_t(newSize) + alignment;
    auto* newStorage = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(newStorageSize), __FILE__, __LINE__, true));
    uint8_t* newData = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(newStorage) + uintptr_t(alignment) - 1) & ~(uintptr_t(alignment) - 1));
    if (data) std::memcpy(newData, data, size_t(std::min(size, newSize)));
    if (ownsData) MemoryManager::Free(storage);
    storage = newStorage;
    storageSize = newStorageSize;
    data = newData;
    ownsData = true;
    size = newSize;
    if (position >= newSize) {
        position = 0;
        wrapOffset = 0;
    }
    usedSize = std::min(std::max(position, usedSize), newSize);
}

void Buffer_Standard::Copy(int32_t offset, int32_t count, Buffer_Standard* destination, int32_t destinationOffset)
{
    Buffer_CopyMemoryIn(destination, data, size, offset, count, destinationOffset, destination->GrowAllowed(),
                        destination->kind == eBufferKind_Wrap, kind == eBufferKind_Wrap);
}

void Buffer_Standard::Fill(int32_t offset, int32_t count, int32_t type, const RValue& value)
{
    if (size == 0 || type < eBufferType_U8 || type > eBufferType_Text) return;
    Element encoded;
    if (!EncodeElement(type, value, true, &encoded)) return;
    const uint8_t* element = encoded.bytes;
    const int64_t elementSize = encoded.count;
    const bool wraps = kind == eBufferKind_Wrap;
    int64_t start = offset;
    int64_t length = count < 0 ? size : count;
    if (wraps) {
        start = Modulo(start, size);
    } else {
        if (start < 0 || start >= size) return;
        length = std::min<int64_t>(length, size - start);
    }
    // An element at every multiple of the alignment where a whole one still
    // fits in the region; every other byte, the tail included, becomes 0.
    for (int64_t i = 0; i < length;) {
        const int64_t at = wraps ? (start + i) % size : start + i;
        if (elementSize > 0 && at % alignment == 0 && i + elementSize <= length) {
            for (int64_t b = 0; b < elementSize; ++b) data[wraps ? (at + b) % size : at + b] = element[b];
            i += elementSize;
        } else {
            data[at] = 0;
            ++i;
        }
    }
    RaiseUsed(start + length);
}

// ---- Block copiers ---------------------------------------------------------------

int32_t Buffer_CopyMemoryIn(Buffer_Standard* buffer, const uint8_t* source, int32_t sourceLength,
                            int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool growingAllowed,
                            bool destinationWraps, bool sourceWraps)
{
    if (!buffer || !source) return -1;
    int64_t from = sourceOffset;
    int64_t n = count;
    bool fromWraps = sourceWraps;
    if (!ClipSource(sourceLength, &from, &n, &fromWraps)) return -1;
    int64_t to = destinationOffset;
    bool toWraps = destinationWraps;
    if (growingAllowed && buffer->kind == eBufferKind_Grow) {
        to = std::max<int64_t>(to, 0);
        if (to + n > BUFFER_MAX_SIZE) return -1;
        if (to + n > buffer->size) buffer->Resize(int32_t(to + n));
        toWraps = false;
    } else if (!ClipDestination(buffer->size, &to, &n, &toWraps)) {
        return -1;
    }
    return CopyPieces(buffer->data, buffer->size, &buffer->usedSize, source, sourceLength, from, n, to, toWraps,
                      fromWraps, destinationWraps || sourceWraps);
}

int32_t Memory_CopyRegion(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                          int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destinationOffset,
                          bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source) return -1;
    int64_t from = sourceOffset;
    int64_t n = count;
    bool fromWraps = sourceWraps;
    if (!ClipSource(sourceLength, &from, &n, &fromWraps)) return -1;
    int64_t to = destinationOffset;
    bool toWraps = destinationWraps;
    if (!ClipDestination(destinationLength, &to, &n, &toWraps)) return -1;
    return CopyPieces(destination, destinationLength, nullptr, source, sourceLength, from, n, to, toWraps, fromWraps,
                      destinationWraps || sourceWraps);
}
