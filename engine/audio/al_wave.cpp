#include <cstring>

#include "engine/audio/al_buffer.h"

namespace {

// A little-endian cursor over the image; a read or skip that does not fit
// fails and moves nothing.
class WaveCursor {
public:
    WaveCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Left() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }
    bool Skip(size_t bytes)
    {
        if (bytes > Left()) return false;
        m_pos += bytes;
        return true;
    }
    bool Tag(char out[4])
    {
        if (Left() < 4) return false;
        std::memcpy(out, Here(), 4);
        m_pos += 4;
        return true;
    }
    bool U32(uint32_t* out)
    {
        if (Left() < 4) return false;
        const uint8_t* p = Here();
        *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool U16(uint16_t* out)
    {
        if (Left() < 2) return false;
        const uint8_t* p = Here();
        *out = uint16_t(p[0] | p[1] << 8);
        m_pos += 2;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct WaveFormat {
    bool known = false;
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

constexpr uint16_t kPcmTag = 1;
constexpr uint32_t kFmtLength = 16;

// The "fmt " chunk of the given length; false when it cannot be read or is
// not PCM.
bool ReadFormat(WaveCursor& in, uint32_t length, WaveFormat* format)
{
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    if (length < kFmtLength) return false;
    if (!in.U16(&format->tag) || !in.U16(&format->channels) || !in.U32(&format->rate) || !in.U32(&byteRate) ||
        !in.U16(&blockAlign) || !in.U16(&format->bits) || !in.Skip(length - kFmtLength)) {
        return false;
    }
    format->known = true;
    return format->tag == kPcmTag;
}

} // namespace

int32_t AudioBuffer_FromWave(const void* image, size_t size)
{
    if (!image) return 0;
    WaveCursor in(static_cast<const uint8_t*>(image), size);
    char tag[4];
    uint32_t length = 0;
    if (!in.Tag(tag) || std::memcmp(tag, "RIFF", 4) != 0 || !in.U32(&length) || !in.Tag(tag) ||
        std::memcmp(tag, "WAVE", 4) != 0) {
        return 0;
    }
    WaveFormat format;
    while (in.Tag(tag) && in.U32(&length)) {
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            if (!ReadFormat(in, length, &format)) return 0;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            // A length past the image is a lie: the image is refused.
            if (!format.known || length > in.Left() || length > uint32_t(INT32_MAX)) return 0;
            if (format.rate > uint32_t(INT32_MAX)) return 0;
            return AudioBuffer_FromPCM(in.Here(), int32_t(length), format.channels, format.bits,
                                       int32_t(format.rate));
        } else if (!in.Skip(length)) {
            return 0;
        }
        if ((length & 1) != 0 && !in.Skip(1)) return 0;
    }
    return 0;
}
