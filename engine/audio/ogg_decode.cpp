#include "engine/audio/ogg_decode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"

namespace {

constexpr int32_t kPcmBlockBytes = 32768;
constexpr int32_t kMaxRate = 384000;
constexpr int64_t kFirstBlock = 1 << 20; // the first allocation of a whole decode
constexpr int32_t kBadHeader = OV_EBADHEADER;

const ov_callbacks kMemoryCallbacks = {OggMemory_Read, OggMemory_Seek, OggMemory_Close, OggMemory_Tell};

const char* NameOf(const CSoundAsset* sound)
{
    return sound && sound->fileName ? sound->fileName : "";
}

uint32_t DataSize(const SOggChannel& channel)
{
    const CSoundAsset* sound = channel.sound;
    return sound && sound->compressedData && sound->compressedSize > 0 ? uint32_t(sound->compressedSize) : 0;
}

// Mono or stereo at a rate the library takes.
bool Usable(const vorbis_info* info)
{
    return info && (info->channels == 1 || info->channels == 2) && info->rate >= 1 && info->rate <= kMaxRate;
}

// The decoder of a whole decode or information read, closed on every way out.
class OpenDecoder {
public:
    explicit OpenDecoder(SOggChannel& channel) : m_channel(channel) {}
    ~OpenDecoder()
    {
        if (m_channel.decoderUse != 0) {
            ov_clear(&m_channel.decoder);
            m_channel.decoderUse = 0;
        }
    }
    OpenDecoder(const OpenDecoder&) = delete;
    OpenDecoder& operator=(const OpenDecoder&) = delete;

private:
    SOggChannel& m_channel;
};

} // namespace

// ---- SOggChannel ----------------------------------------------------------------

SOggChannel::SOggChannel()
{
    std::memset(&decoder, 0, sizeof decoder);
}

SOggChannel::~SOggChannel()
{
    if (buffersMade) alDeleteBuffers(2, buffers);
    std::free(pcm);
    if (decoderUse != 0) ov_clear(&decoder);
}

void SOggChannel::Init(int32_t sourceId)
{
    source = sourceId;
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    buffersMade = 1;
    pcm = static_cast<uint8_t*>(std::malloc(kPcmBlockBytes));
    halves[0] = pcm;
    halves[1] = pcm ? pcm + kPcmBlockBytes / 2 : nullptr;
}

// ---- The memory reader -------------------------------------------------------------

size_t OggMemory_Read(void* destination, size_t size, size_t count, void* source) noexcept
{
    auto* channel = static_cast<SOggChannel*>(source);
    const uint32_t total = DataSize(*channel);
    const uint32_t left = channel->readPosition < total ? total - channel->readPosition : 0;
    const size_t wanted = count != 0 && size > SIZE_MAX / count ? SIZE_MAX : size * count;
    const size_t bytes = std::min<size_t>(wanted, left);
    if (bytes > 0) std::memcpy(destination, channel->sound->compressedData + channel->readPosition, bytes);
    channel->readPosition += uint32_t(bytes);
    return bytes;
}

int OggMemory_Seek(void* source, ogg_int64_t offset, int whence) noexcept
{
    auto* channel = static_cast<SOggChannel*>(source);
    const uint32_t total = DataSize(*channel);
    uint32_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = channel->readPosition; break;
    case SEEK_END: base = total; break;
    default: return -1;
    }
    // 32-bit arithmetic: a position before the start wraps past the end.
    const uint32_t position = base + uint32_t(uint64_t(offset));
    if (position > total) {
        channel->readPosition = total;
        return -1;
    }
    channel->readPosition = position;
    return 0;
}

int OggMemory_Close(void*) noexcept
{
    return 0;
}

long OggMemory_Tell(void* source) noexcept
{
    return long(static_cast<SOggChannel*>(source)->readPosition);
}

int32_t Ogg_OpenMemory(SOggChannel* channel)
{
    channel->readPosition = 0;
    const int result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, kMemoryCallbacks);
    if (result == 0) channel->decoderUse = 1;
    return result;
}

// ---- Files --------------------------------------------------------------------------

bool Ogg_OpenFile(const char* path, SOggChannel* channel, std::string* errors)
{
    char text[256];
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(text, sizeof text, "Could not open Ogg file %s\n", path);
        if (errors) errors->append(text);
        return false;
    }
    const int result = ov_open(file, &channel->decoder, nullptr, 0);
    if (result != 0) {
        // A failed open leaves the file to the caller.
        std::fclose(file);
        std::snprintf(text, sizeof text, "ov_open error %d\n", result);
        if (errors) errors->append(text);
        return false;
    }
    channel->decoderUse = 1;
    return true;
}

bool Ogg_ResolveStreamPath(CSoundAsset* sound, std::string* mapped)
{
    std::string path;
    LoadSave_MapReadPath(sound->fileName, &path);
    if (mapped) *mapped = path;
    if (path.empty() || !LoadSave_CanRead(path.c_str())) return false;
    MemoryManager::Free(sound->streamPath);
    sound->streamPath = String_Duplicate(path.c_str());
    return true;
}

// ---- Whole sounds ---------------------------------------------------------------------

int32_t DecompressOgg(CSoundAsset* sound)
{
    if (!sound->compressedData || sound->compressedSize == 0) return 0;
    const char* name = NameOf(sound);
    g_OutputConsole.Output("Decoding ogg %s ...\n", name);
    SOggChannel channel;
    channel.sound = sound;
    OpenDecoder open(channel);
    const int32_t result = Ogg_OpenMemory(&channel);
    if (result != 0) {
        g_OutputConsole.Output("Error %d opening ogg stream for %s\n", result, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    if (!Usable(info)) {
        g_OutputConsole.Output("Error %d opening ogg stream for %s\n", kBadHeader, name);
        return 0;
    }
    const bool mono = info->channels == 1;
    const int64_t expected = ov_pcm_total(&channel.decoder, -1) * (mono ? 2 : 4);
    // The claim is the file's word: past INT32_MAX (or unknown) it is not
    // believed; below, the block grows only as data really decodes.
    int64_t capacity = std::min(expected, kFirstBlock);
    uint8_t* block = nullptr;
    if (expected > INT32_MAX || capacity <= 0) {
        g_OutputConsole.Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", int32_t(expected),
                               name);
        return 0;
    }
    block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, true));
    int64_t length = 0;
    int bitstream = 0;
    while (length < expected) {
        if (length == capacity) {
            capacity = std::min(expected, capacity * 2);
            block = static_cast<uint8_t*>(MemoryManager::ReAlloc(block, size_t(capacity), __FILE__, __LINE__));
        }
        const long read = ov_read(&channel.decoder, reinterpret_cast<char*>(block + length),
                                  int(capacity - length), &bitstream);
        if (read < 0) {
            g_OutputConsole.Output("ov_read error: %d\n", int32_t(read));
            break;
        }
        if (read == 0) break;
        length += read;
    }
    if (length != expected) {
        g_OutputConsole.Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int32_t(length),
                               int32_t(expected));
    }
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block, int32_t(length),
                 int32_t(info->rate));
    if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer == 0) {
        // Nothing refers to the block: no buffer is handed out for it.
        alDeleteBuffers(1, &buffer);
        MemoryManager::Free(block);
        return 0;
    }
    return buffer;
}

void Ogg_ReadSoundInfo(CSoundAsset* sound)
{
    SOggChannel channel;
    channel.sound = sound;
    OpenDecoder open(channel);
    if (sound->streamed) {
        if (!sound->streamPath) {
            std::string mapped;
            if (!Ogg_ResolveStreamPath(sound, &mapped)) {
                g_OutputConsole.Output("can't find file for %s at %s\n", NameOf(sound), mapped.c_str());
                return;
            }
        }
        if (!Ogg_OpenFile(sound->streamPath, &channel, nullptr)) return;
    } else if (Ogg_OpenMemory(&channel) != 0) {
        return;
    }
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    if (!Usable(info)) return;
    const int64_t total = ov_pcm_total(&channel.decoder, -1);
    sound->length = total == OV_EINVAL ? 0.0f : float(total) / float(info->rate);
    sound->sampleRate = int32_t(info->rate);
    sound->channels = info->channels;
    sound->totalSamples = total;
}
