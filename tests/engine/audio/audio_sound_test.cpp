// Sound assets from writer-built SOND and AUDO chunks: the kind codes, the
// group of every sound in a file without groups, the id space, names, and
// AUDO entries that do not lie inside their file (exact-size images, so
// the sanitizer build catches any read outside).
#include "tests/engine/audio/audio_engine_support.h"

#include <cstring>

#include "tools/datafile/audio_files.h"
#include "tools/datafile/datafile_writer.h"

namespace audio_test {
namespace {

// The chunk of tag in a writer-built file, as the loader would see it.
struct FileChunk {
    std::vector<uint8_t> file;
    ChunkFault fault;
    size_t start = 0;
    size_t length = 0;
    ChunkReader Reader() { return ChunkReader(file.data(), file.size(), start, length, "test", &fault); }
};

FileChunk Find(std::vector<uint8_t> file, const char* tag)
{
    FileChunk chunk;
    chunk.file = std::move(file);
    for (size_t pos = 8; pos + 8 <= chunk.file.size();) {
        uint32_t length;
        std::memcpy(&length, chunk.file.data() + pos + 4, 4);
        if (std::memcmp(chunk.file.data() + pos, tag, 4) == 0) {
            chunk.start = pos + 8;
            chunk.length = length;
            return chunk;
        }
        pos += 8 + length;
    }
    ADD_FAILURE() << "no " << tag;
    return chunk;
}

class SoundTest : public AudioEngineTest {
protected:
    // Loads SOND then AUDO of one file, keeping it alive.
    void Load(const std::vector<DataFileSound>& sounds, const std::vector<std::vector<uint8_t>>& entries)
    {
        DataFileWriter writer;
        writer.Gen8({}).Sond(sounds).Audo(entries);
        m_sond = Find(writer.Finish(), "SOND");
        m_audo = Find(m_sond.file, "AUDO");
        m_audo.file = m_sond.file;
        testing::internal::CaptureStdout();
        ChunkReader sond = m_sond.Reader();
        Audio_Load(sond);
        ChunkReader audo = m_audo.Reader();
        EXPECT_TRUE(Audio_WAVs(audo.Data(), audo.Length(), m_audo.file.data(), m_audo.file.size(), 0));
        m_log = testing::internal::GetCapturedStdout();
    }
    FileChunk m_sond;
    FileChunk m_audo;
    std::string m_log;
};

std::vector<uint8_t> Wave(size_t frames)
{
    return DataFile_WaveImage16(1, 48000, std::vector<int16_t>(frames, 1000));
}

TEST_F(SoundTest, KindCodesGiveTheThreeFlags)
{
    struct Case {
        int32_t kind;
        bool streamed, compressed, decompress;
    };
    const Case cases[] = {{-1, false, false, false}, {0, false, false, false},  {1, true, true, false},
                          {99, true, true, false},   {100, true, true, false},  {101, false, false, false},
                          {102, false, true, false}, {103, false, false, true}, {104, false, false, false}};
    std::vector<DataFileSound> sounds;
    for (const Case& c : cases) sounds.push_back({.name = "s" + std::to_string(c.kind), .kind = c.kind});
    Load(sounds, {Wave(10)});
    EXPECT_NE(m_log.find("Audio_Load()\n"), std::string::npos);
    EXPECT_NE(m_log.find("Audio_WAVs()\n"), std::string::npos);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSoundAsset* sound = Audio_GetSound(int32_t(i));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->streamed, cases[i].streamed) << cases[i].kind;
        EXPECT_EQ(sound->compressed, cases[i].compressed) << cases[i].kind;
        EXPECT_EQ(sound->decompressOnLoad, cases[i].decompress) << cases[i].kind;
        EXPECT_EQ(sound->length, -1.0f);
        EXPECT_EQ(Audio_GetType(int32_t(i)), cases[i].streamed ? 1 : 0);
    }
}

TEST_F(SoundTest, WithoutGroupsEverySoundTakesItsDataFromTheDataFile)
{
    Load({{.name = "a", .group = 3, .audioIndex = 1}, {.name = "b", .group = 5, .audioIndex = 0}},
         {Wave(100), Wave(200)});
    for (int32_t id : {0, 1}) {
        EXPECT_EQ(Audio_GetSound(id)->audioGroup, 0);
        EXPECT_NE(Audio_GetSound(id)->audioData, nullptr);
    }
    Audio_PrepareSounds();
    EXPECT_GT(Audio_GetSound(0)->libraryBuffer, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(0), 200.0f / 48000.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 100.0f / 48000.0f);
}

TEST_F(SoundTest, TheIdSpaceNamesAndTheLaterOfTwoEqualNames)
{
    Load({{.name = "shot"}, {.name = "boom"}, {.name = "shot"}, {.emptySlot = true}}, {Wave(10)});
    EXPECT_EQ(Audio_GetSoundCount(), 4);
    EXPECT_EQ(Audio_GetSound(4), nullptr) << "the count itself names nothing";
    EXPECT_EQ(Audio_GetSound(3), nullptr);
    EXPECT_EQ(Audio_FindSoundByName("shot"), 2);
    EXPECT_EQ(Audio_FindSoundByName("SHOT"), -1);
    EXPECT_STREQ(Audio_GetName(1), "boom");
    EXPECT_STREQ(Audio_GetName(3), "<undefined>");

    g_AudioBufferSounds.push_back(std::make_unique<CSoundAsset>());
    EXPECT_NE(Audio_GetSound(100000), nullptr);
    EXPECT_FALSE(Audio_IsValidId(100000)) << "buffer sounds never count as existing";
    EXPECT_TRUE(Audio_IsValidId(250000)) << "queue and stream ids always do";
    EXPECT_TRUE(Audio_IsValidId(0));
    EXPECT_FALSE(Audio_IsValidId(3));
    EXPECT_FALSE(Audio_IsValidId(400001)) << "no voice plays";
    g_AudioSwitches.noAudio = true;
    EXPECT_FALSE(Audio_IsValidId(0));
}

// An AUDO body and its file as one exact-size image: count, offsets, then
// entries as given (length word and bytes, any of them lying).
TEST_F(SoundTest, EntriesOutsideTheirFileLeaveTheSoundWithoutData)
{
    Load({{.name = "s", .audioIndex = 0}}, {Wave(10)});
    CSoundAsset& sound = *Audio_GetSound(0);
    struct Case {
        const char* what;
        std::vector<uint32_t> words; // the whole image, word by word
        int32_t index;
        bool attached;
        bool accepted = true;
    };
    const Case cases[] = {
        {"a whole entry", {1, 8, 4, 0xAABBCCDD}, 0, true},
        {"an index past the list", {1, 8, 4, 0}, 1, false},
        {"a negative index", {1, 8, 4, 0}, -1, false},
        {"offset 0", {1, 0, 4, 0}, 0, false},
        {"an offset past the file", {1, 400, 4, 0}, 0, false},
        {"a length word cut by the end", {1, 14, 4, 0}, 0, false},
        {"a length past the end", {1, 8, 5, 0}, 0, false},
        {"a negative length", {1, 8, 0xFFFFFFFF, 0}, 0, false},
        {"a count the body cannot hold", {4, 8, 4, 0}, 0, false, false},
        {"a negative count", {0x80000000, 8, 4, 0}, 0, false, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image(c.words.size() * 4);
        std::memcpy(image.data(), c.words.data(), image.size());
        sound.audioDataIndex = c.index;
        sound.audioData = reinterpret_cast<const uint8_t*>(&c); // must be replaced
        testing::internal::CaptureStdout();
        const bool accepted = Audio_WAVs(image.data(), image.size(), image.data(), image.size(), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (!c.accepted) continue;
        EXPECT_EQ(sound.audioData != nullptr, c.attached) << c.what;
    }
    std::vector<uint8_t> tiny(3, 0);
    EXPECT_FALSE(Audio_WAVs(tiny.data(), tiny.size(), tiny.data(), tiny.size(), 0)) << "no room for a count";
}

TEST_F(SoundTest, ASondRecordOffsetPastTheFileFaultsTheChunk)
{
    std::vector<uint8_t> file(16, 0);
    const uint32_t words[] = {1, 200};
    std::memcpy(file.data() + 8, words, 8);
    ChunkFault fault;
    ChunkReader reader(file.data(), file.size(), 8, 8, "SOND", &fault);
    testing::internal::CaptureStdout();
    Audio_Load(reader);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(fault.what, nullptr);
    EXPECT_EQ(Audio_GetSound(0), nullptr);

    const uint32_t huge[] = {0x10000000, 0};
    std::memcpy(file.data() + 8, huge, 8);
    ChunkFault countFault;
    ChunkReader counted(file.data(), file.size(), 8, 8, "SOND", &countFault);
    testing::internal::CaptureStdout();
    Audio_Load(counted);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(countFault.what, nullptr);
    EXPECT_EQ(Audio_GetSoundCount(), 0) << "no table sized by a count that does not fit";
}

} // namespace
} // namespace audio_test
