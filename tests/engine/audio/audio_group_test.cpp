// Audio groups: refused loads read no file, file faults are reported with
// the file's name, a load runs on its thread and posts one kind-72 event,
// progress steps, and an unload waits for a fading voice before the data
// goes (and the sounds forget it).
#include "tests/engine/audio/audio_engine_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/files/file_sandbox.h"
#include "engine/net/http_requests.h"
#include "tools/datafile/audio_files.h"

namespace audio_test {
namespace {

class GroupTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("audio_group_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        LoadSave_SetFolders("", folder.string() + "/");
        Http_FreeAll();
        MakeGroups(3);
        // Group 1 has four sounds (entries 0..3), group 2 none; group 0 one.
        AddSound(Constant(10), 0, 48000, "zero");
        for (int32_t i = 0; i < 4; ++i) {
            auto sound = std::make_unique<CSoundAsset>();
            sound->Load(SoundRecord{.name = "g1", .kind = 101, .audioGroup = 1, .audioDataIndex = i});
            Audio_TestAddSound(std::move(sound), "g1");
        }
        AudioGroup_BuildSoundLists();
    }
    void TearDown() override
    {
        AudioEngineTest::TearDown();
        Http_FreeAll();
        LoadSave_TestReset();
        std::filesystem::remove_all(folder);
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteGroupOne()
    {
        std::vector<std::vector<uint8_t>> entries;
        for (int i = 0; i < 4; ++i) entries.push_back(DataFile_WaveImage16(1, 48000, Constant(4800)));
        Write("audiogroup1.dat", DataFile_AudioGroupFile(entries));
    }
    // Ticks until group 1 is loaded (the load thread is joined first).
    void FinishLoad()
    {
        AudioGroup_JoinLoads();
        Printed([&] { Tick(16000); });
    }

    std::filesystem::path folder;
};

TEST_F(GroupTest, RefusedLoadsReadNoFile)
{
    for (int32_t group : {0, -1, 3, 2}) {
        EXPECT_EQ(Printed([&] { EXPECT_FALSE(AudioGroup_LoadFile(group)) << group; }), "") << group;
    }
    EXPECT_EQ(AudioGroup_GetProgress(0), 100.0);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_IsLoaded(5));
}

TEST_F(GroupTest, MissingAndMalformedFilesAreReportedByName)
{
    EXPECT_EQ(Printed([] { EXPECT_FALSE(AudioGroup_LoadFile(1)); }), "Failed to load audiogroup1.dat\n");
    std::vector<uint8_t> good = DataFile_AudioGroupFile({DataFile_WaveImage16(1, 48000, Constant(10))});
    std::vector<uint8_t> tag = good;
    tag[8] = 'X';
    std::vector<uint8_t> empty = good;
    std::fill(empty.begin() + 12, empty.begin() + 16, 0);
    std::vector<uint8_t> oversized = good;
    oversized[14] = 0x7F; // a chunk size past the file
    const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(good.begin(), good.begin() + 15), tag, empty,
                                          oversized};
    for (const std::vector<uint8_t>& bytes : cases) {
        Write("audiogroup1.dat", bytes);
        EXPECT_EQ(Printed([] { EXPECT_FALSE(AudioGroup_LoadFile(1)); }), "Format error loading audiogroup1.dat\n");
        EXPECT_EQ(AudioGroup_Get(1)->state, AudioGroupState::Unloaded);
    }
}

TEST_F(GroupTest, ALoadPreparesOnItsThreadAndPostsOneEvent)
{
    WriteGroupOne();
    const int32_t first = 1;
    std::string printed = Printed([] { EXPECT_TRUE(AudioGroup_LoadFile(1)); });
    EXPECT_NE(printed.find("Audio group 1 -> Loading...\n"), std::string::npos) << printed;
    EXPECT_FALSE(AudioGroup_LoadFile(1)) << "a second load while loading";
    EXPECT_EQ(Audio_PlaySoundSimple(first, 1, 0), -1) << "not loaded yet";

    AudioGroup_JoinLoads();
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(first), -1.0f) << "answers as without data until loaded";
    printed = Printed([&] { Tick(16000); });
    EXPECT_NE(printed.find("Audio group 1 -> Loaded\n"), std::string::npos) << printed;
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(first), 0.1f);
    Printed([&] { Tick(16000); });

    ASSERT_EQ(Http_RequestCount(), 1) << "exactly one event per load";
    HTTP_REQ_CONTEXT* request = Http_FirstRequest();
    EXPECT_EQ(request->status, HTTP_STATUS_DONE);
    int32_t map = -1;
    EXPECT_EQ(request->completion(request, &map), AUDIO_GROUP_LOAD_EVENT);
    EXPECT_EQ(MapText(map, "type"), "audiogroup_load");
    EXPECT_EQ(MapReal(map, "group_id"), 1.0);
    DS_DestroyMap(map);
    EXPECT_GT(Audio_PlaySoundSimple(first, 1, 0), 400000);
}

// The load thread against the main thread (run once under ThreadSanitizer):
// the main thread plays, mixes and asks about the group's sounds while
// they are prepared.
TEST_F(GroupTest, TheMainThreadPlaysAndQueriesWhileAGroupLoads)
{
    WriteGroupOne();
    Printed([] { EXPECT_TRUE(AudioGroup_LoadFile(1)); });
    int32_t rounds = 0;
    while (!AudioGroup_IsLoaded(1) && rounds++ < 100000) {
        EXPECT_GT(Audio_PlaySoundSimple(0, 1, 0), 400000);
        for (int32_t id = 1; id <= 4; ++id) {
            EXPECT_FLOAT_EQ(Audio_GetSoundLength(id), -1.0f);
            EXPECT_FALSE(Audio_IsPlaying(id));
        }
        const double progress = AudioGroup_GetProgress(1);
        EXPECT_TRUE(progress >= 0.0 && progress <= 100.0) << progress;
        Render(160);
        Printed([&] { Tick(1000); });
    }
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    for (int32_t id = 1; id <= 4; ++id) EXPECT_FLOAT_EQ(Audio_GetSoundLength(id), 0.1f);
}

TEST_F(GroupTest, ProgressStepsWithEachPreparedSound)
{
    WriteGroupOne();
    Printed([] { AudioGroup_LoadFile(1); });
    AudioGroup_JoinLoads();
    CAudioGroup& group = *AudioGroup_Get(1);
    EXPECT_EQ(AudioGroup_GetProgress(1), 100.0) << "all four prepared, not yet called loaded";
    group.preparedCount = 0;
    for (double expected : {25.0, 50.0, 75.0, 100.0}) {
        AudioGroup_StepProgress(1);
        EXPECT_EQ(AudioGroup_GetProgress(1), expected);
    }
}

TEST_F(GroupTest, AnUnloadWaitsForAFadingVoiceThenForgetsTheData)
{
    WriteGroupOne();
    Printed([] { AudioGroup_LoadFile(1); });
    FinishLoad();
    const int32_t voice = Audio_PlaySoundSimple(1, 1, 1);
    ASSERT_GT(voice, 400000);
    const int32_t buffer = Audio_GetSound(1)->libraryBuffer;
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 0.1f);
    EXPECT_NE(Printed([] { EXPECT_TRUE(AudioGroup_Unload(1)); }).find("Audio group 1 -> Unloading...\n"),
              std::string::npos);
    EXPECT_FALSE(AudioGroup_Unload(1));
    Printed([&] { Tick(16000); }); // countdown 2: still fading
    EXPECT_EQ(AudioGroup_Get(1)->state, AudioGroupState::Unloading);
    EXPECT_TRUE(alIsBuffer(buffer));
    Printed([&] { Tick(16000); }); // countdown 3: stopped; the group goes in the next pass
    const std::string printed = Printed([&] { Tick(16000); });
    EXPECT_NE(printed.find("Audio group 1 -> Unloaded\n"), std::string::npos) << printed;
    EXPECT_FALSE(alIsBuffer(buffer));
    for (int32_t id = 1; id <= 4; ++id) {
        EXPECT_EQ(Audio_GetSound(id)->audioData, nullptr) << "no pointer into the freed file";
        EXPECT_EQ(Audio_GetSound(id)->libraryBuffer, -1);
    }
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 0.1f) << "the length found before stays";

    Printed([] { EXPECT_TRUE(AudioGroup_LoadFile(1)); });
    FinishLoad();
    EXPECT_TRUE(AudioGroup_IsLoaded(1)) << "loaded again on the same thread record";
}

} // namespace
} // namespace audio_test
