// Whole-sound Ogg decoding and sound information over the encoder-made
// fixtures: the buffer holds exactly the stream's PCM (decoded here again
// with the decoder on its own) and mixes as that PCM does; damaged data
// keeps what decoded; a file claiming hours allocates only what it holds;
// three channels are refused; the memory reader's seek rules.
#include "tests/engine/audio/audio_test_support.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/audio_sound.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

namespace audio_test {
namespace {

std::vector<uint8_t> Fixture(const char* name)
{
    std::ifstream in(std::string(OGG_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream's PCM and claimed total, by the decoder alone over a C stream.
struct Reference {
    std::vector<uint8_t> pcm;
    int64_t total = -1;
    int channels = 0;
};
Reference Decode(std::vector<uint8_t> bytes)
{
    Reference r;
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) != 0) {
        std::fclose(file);
        return r;
    }
    r.total = ov_pcm_total(&vf, -1);
    r.channels = ov_info(&vf, -1)->channels;
    char chunk[4096];
    int bitstream = 0;
    for (long n; (n = ov_read(&vf, chunk, sizeof chunk, &bitstream)) > 0;) r.pcm.insert(r.pcm.end(), chunk, chunk + n);
    ov_clear(&vf);
    return r;
}

class OggTest : public AudioLibraryTest {
protected:
    // A sound over bytes (kept by the caller) as its compressed data.
    CSoundAsset& Sound(const std::vector<uint8_t>& bytes, const char* name = "tone.ogg")
    {
        m_sound = std::make_unique<CSoundAsset>();
        m_sound->fileName = String_Duplicate(name);
        m_sound->compressedData = bytes.data();
        m_sound->compressedSize = int32_t(bytes.size());
        return *m_sound;
    }
    int32_t Decompress(CSoundAsset& sound, std::string* printed)
    {
        testing::internal::CaptureStdout();
        const int32_t buffer = DecompressOgg(&sound);
        *printed = testing::internal::GetCapturedStdout();
        return buffer;
    }
    const ALbuffer* BufferRecord(int32_t id) { return AL_FindBuffer(context, id); }
    std::vector<int16_t> Play(int32_t buffer)
    {
        const int32_t source = GenSource();
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSourcei(source, AL_BUFFER, buffer);
        alSourcePlay(source);
        std::vector<int16_t> out = device->Render16(4800);
        alSourceStop(source);
        return out;
    }

    std::unique_ptr<CSoundAsset> m_sound;
};

TEST_F(OggTest, AMonoSoundDecodesToItsWholePcmAndMixesAsThatPcm)
{
    const std::vector<uint8_t> bytes = Fixture("mono48k.ogg");
    const Reference reference = Decode(bytes);
    ASSERT_EQ(reference.total, 24000);
    std::string printed;
    const int32_t id = Decompress(Sound(bytes), &printed);
    EXPECT_EQ(printed, "Decoding ogg tone.ogg ...\n");
    ASSERT_GT(id, 0);
    const ALbuffer* buffer = BufferRecord(id);
    EXPECT_EQ(buffer->format, AL_FORMAT_MONO16);
    EXPECT_EQ(buffer->frequency, 48000);
    ASSERT_EQ(buffer->size, reference.total * 2);
    EXPECT_EQ(std::vector<uint8_t>(buffer->data, buffer->data + buffer->size), reference.pcm);

    const int32_t plain = Buffer(AL_FORMAT_MONO16, reference.pcm.data(), int32_t(reference.pcm.size()));
    const std::vector<int16_t> mixed = Play(id);
    EXPECT_EQ(mixed, Play(plain));
    EXPECT_NE(mixed[2 * 100], 0) << "the tone is heard";
    alBufferOwnsData(id); // as Prepare does: the block goes with the buffer
}

TEST_F(OggTest, AStereoSoundTakesFourBytesAFrame)
{
    const std::vector<uint8_t> bytes = Fixture("stereo48k.ogg");
    const Reference reference = Decode(bytes);
    std::string printed;
    const int32_t id = Decompress(Sound(bytes), &printed);
    ASSERT_GT(id, 0);
    EXPECT_EQ(BufferRecord(id)->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(BufferRecord(id)->size, reference.total * 4);
    alBufferOwnsData(id);
}

TEST_F(OggTest, AReadErrorKeepsWhatWasDecodedBeforeIt)
{
    std::vector<uint8_t> bytes = Fixture("stereo44k_10s.ogg");
    const Reference clean = Decode(bytes);
    bytes[bytes.size() / 2] ^= 0x55; // a page's checksum fails: a hole
    std::string printed;
    const int32_t id = Decompress(Sound(bytes), &printed);
    ASSERT_GT(id, 0) << printed;
    EXPECT_NE(printed.find("ov_read error: -3\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Ogg unexpected decompressed size: "), std::string::npos) << printed;
    const ALbuffer* buffer = BufferRecord(id);
    ASSERT_GT(buffer->size, 0);
    ASSERT_LT(buffer->size, clean.total * 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer->data, buffer->data + buffer->size),
              std::vector<uint8_t>(clean.pcm.begin(), clean.pcm.begin() + buffer->size));
    alBufferOwnsData(id);
}

TEST_F(OggTest, AClaimOfTenHoursDecodesWhatIsThereWithoutALargeBlock)
{
    const std::vector<uint8_t> bytes = Fixture("claims_10h.ogg");
    const Reference reference = Decode(bytes);
    ASSERT_EQ(reference.total, int64_t(10) * 3600 * 22050);
    const uint64_t before = MemoryManager::GetTotalBytes();
    std::string printed;
    const int32_t id = Decompress(Sound(bytes), &printed);
    ASSERT_GT(id, 0) << printed;
    EXPECT_LT(MemoryManager::GetTotalBytes() - before, uint64_t(2) << 20);
    EXPECT_EQ(BufferRecord(id)->size, int32_t(reference.pcm.size()));
    EXPECT_EQ(std::vector<uint8_t>(BufferRecord(id)->data, BufferRecord(id)->data + BufferRecord(id)->size),
              reference.pcm);
    const std::string size = "Ogg unexpected decompressed size: " + std::to_string(reference.pcm.size()) +
                             " (expected: 1587600000)\n";
    EXPECT_NE(printed.find(size), std::string::npos) << printed;
    alBufferOwnsData(id);
}

TEST_F(OggTest, StreamsOtherThanMonoOrStereoAndDamagedHeadersAreRefused)
{
    const std::vector<uint8_t> three = Fixture("three_channels.ogg");
    std::string printed;
    CSoundAsset& sound = Sound(three, "three.ogg");
    EXPECT_EQ(Decompress(sound, &printed), 0);
    EXPECT_EQ(printed, "Decoding ogg three.ogg ...\nError -133 opening ogg stream for three.ogg\n");
    sound.length = -1.0f;
    Ogg_ReadSoundInfo(&sound);
    EXPECT_EQ(sound.length, -1.0f);
    EXPECT_EQ(sound.sampleRate, 0);

    const std::vector<uint8_t> noise(4096, 0x5A);
    EXPECT_EQ(Decompress(Sound(noise, "noise.ogg"), &printed), 0);
    EXPECT_NE(printed.find("Error -132 opening ogg stream for noise.ogg\n"), std::string::npos) << printed;
    EXPECT_EQ(context->bufferHead, nullptr) << "no buffer is left behind";
}

TEST_F(OggTest, SoundInformationOfAMemorySound)
{
    const std::vector<uint8_t> bytes = Fixture("mono48k.ogg");
    CSoundAsset& sound = Sound(bytes);
    Ogg_ReadSoundInfo(&sound);
    EXPECT_FLOAT_EQ(sound.length, 0.5f);
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.totalSamples, 24000);
}

TEST_F(OggTest, TheMemoryReaderClampsSeeksToItsData)
{
    const std::vector<uint8_t> bytes(100, 7);
    SOggChannel channel;
    channel.sound = &Sound(bytes);
    struct Case {
        int64_t offset;
        int whence;
        int answer;
        uint32_t position;
    };
    const Case cases[] = {{0, SEEK_END, 0, 100},  {40, SEEK_SET, 0, 40}, {10, SEEK_CUR, 0, 50},
                          {-1, SEEK_SET, -1, 100}, {101, SEEK_SET, -1, 100}, {-20, SEEK_END, 0, 80},
                          {-100, SEEK_CUR, -1, 100}, {0, 7, -1, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(OggMemory_Seek(&channel, c.offset, c.whence), c.answer) << c.offset << " " << c.whence;
        EXPECT_EQ(channel.readPosition, c.position) << c.offset << " " << c.whence;
        EXPECT_EQ(OggMemory_Tell(&channel), long(c.position));
    }
    OggMemory_Seek(&channel, 90, SEEK_SET);
    uint8_t out[64] = {};
    EXPECT_EQ(OggMemory_Read(out, 1, sizeof out, &channel), 10u) << "only what is left";
    EXPECT_EQ(OggMemory_Read(out, 1, sizeof out, &channel), 0u);
    EXPECT_EQ(OggMemory_Read(out, SIZE_MAX, 2, &channel), 0u) << "a product past size_t reads what is left";
}

} // namespace
} // namespace audio_test
