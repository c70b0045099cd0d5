#include "engine/files/highscore.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using file_test::ReadAll;
using file_test::WriteAll;

class HighscoreTest : public testing::Test {
protected:
    void SetUp() override { Score_Clear(); }
    void TearDown() override { Score_Clear(); }
    std::string Name(int32_t place)
    {
        const char* name = Score_GetName(place);
        return name ? name : "<null>";
    }
    std::string File() { return ReadAll(sandbox.save / SCORE_FILE_NAME); }
    void Reload()
    {
        Score_Clear();
        Score_Load();
    }
    static std::string Int(int32_t v)
    {
        const uint32_t u = uint32_t(v);
        return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    }
    // A record of name and score as the file holds it.
    static std::string Record(const std::string& name, int32_t score)
    {
        return Int(int32_t(name.size())) + name + std::string((4 - name.size() % 4) % 4, '\xF0') + Int(score);
    }

    file_test::ScopedSandbox sandbox;
};

TEST_F(HighscoreTest, TiesGoAfterTheEntriesAlreadyThere)
{
    Score_Add("ten", 10);
    Score_Add("first twenty", 20);
    Score_Add("second twenty", 20);
    EXPECT_EQ(Name(1), "first twenty");
    EXPECT_EQ(Score_GetValue(1), 20);
    EXPECT_EQ(Name(2), "second twenty");
    EXPECT_EQ(Score_GetValue(2), 20);
    EXPECT_EQ(Name(3), "ten");
    EXPECT_EQ(Score_GetValue(3), 10);
    for (int32_t place = 4; place <= 10; ++place) {
        EXPECT_EQ(Name(place), "<nobody>") << place;
        EXPECT_EQ(Score_GetValue(place), 0) << place;
    }
}

TEST_F(HighscoreTest, ScoresNotAboveTheLowestChangeNothing)
{
    Score_Add("zero", 0);
    Score_Add("minus", -1);
    for (int32_t place = 1; place <= 10; ++place) EXPECT_EQ(Name(place), "<nobody>");
    Score_Save();
    EXPECT_FALSE(std::filesystem::exists(sandbox.save / SCORE_FILE_NAME)) << "nothing changed, nothing written";
}

TEST_F(HighscoreTest, PlacesOutsideTheTableAnswerNothing)
{
    Score_Add("a", 5);
    for (int32_t place : {0, -1, 11, 1 << 30}) {
        EXPECT_EQ(Score_GetName(place), nullptr) << place;
        EXPECT_EQ(Score_GetValue(place), 0) << place;
    }
}

TEST_F(HighscoreTest, TheFileLayoutPadsNamesToFourBytes)
{
    Score_Add("abcde", 7);
    Score_Add("abcd", 3);
    Score_Save();
    std::string expected = "HISC" + Int(0) + Record("abcde", 7) + Record("abcd", 3);
    for (int i = 0; i < 8; ++i) expected += Record("<nobody>", 0);
    expected.replace(4, 4, Int(int32_t(expected.size())));
    EXPECT_EQ(File(), expected);
}

TEST_F(HighscoreTest, AClearedTableSavesAs168Bytes)
{
    Score_Add("x", 1);
    Score_ClearTable();
    Score_Save();
    const std::string file = File();
    ASSERT_EQ(file.size(), 168u);
    EXPECT_EQ(file.substr(4, 4), Int(168));
}

TEST_F(HighscoreTest, ATableRoundTripsThroughTheFile)
{
    Score_Add("left", 37);
    Score_Add("\xC3\xA9t\xC3\xA9", 38);
    Score_Save();
    Reload();
    EXPECT_EQ(Name(1), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Score_GetValue(1), 38);
    EXPECT_EQ(Name(2), "left");
    EXPECT_EQ(Score_GetValue(2), 37);
    EXPECT_EQ(Name(3), "<nobody>");
}

TEST_F(HighscoreTest, ALongNameIsSavedCutAtACodePointAndReloads)
{
    Score_Add(std::string(300, 'n').c_str(), 2);
    // 255 ASCII bytes, then a two-byte character across the 256-byte limit.
    Score_Add((std::string(255, 'm') + "\xC3\xA9").c_str(), 1);
    Score_Save();
    Reload();
    EXPECT_EQ(Name(1), std::string(256, 'n'));
    EXPECT_EQ(Name(2), std::string(255, 'm'));
    EXPECT_EQ(Score_GetValue(2), 1) << "the records after a cut name still load";
}

TEST_F(HighscoreTest, AnEntryLoadedWithoutANameKeepsItsScoreOverTwoRounds)
{
    std::string image = "HISC" + Int(0) + Record("", 42);
    for (int i = 0; i < 9; ++i) image += Record("<nobody>", 0);
    image.replace(4, 4, Int(int32_t(image.size())));
    for (int round = 0; round < 2; ++round) {
        WriteAll(sandbox.save / SCORE_FILE_NAME, image);
        Reload();
        EXPECT_EQ(Score_GetName(1), nullptr) << round;
        EXPECT_EQ(Score_GetValue(1), 42) << round;
        Score_Add("low", 1); // marks the table changed
        Score_Save();
        image = File();
    }
    EXPECT_EQ(image.substr(8, 8), Int(0) + Int(42));
}

TEST_F(HighscoreTest, DamagedFilesKeepWhatWasReadBeforeTheDamage)
{
    std::string whole = "HISC" + Int(0);
    for (int i = 1; i <= 10; ++i) whole += Record("p" + std::to_string(i), 100 - i);
    whole.replace(4, 4, Int(int32_t(whole.size())));
    const size_t fourth = 8 + 3 * 12; // each "pN" record is 12 bytes

    const struct {
        const char* what;
        std::string image;
        int32_t kept; // places 1..kept come from the file
    } cases[] = {
        {"whole", whole, 10},
        {"cut inside record 4, size lowered to match",
         whole.substr(0, fourth + 6).replace(4, 4, Int(int32_t(fourth + 6))), 3},
        {"cut, size field still whole", whole.substr(0, fourth + 6), 0},
        {"foreign magic", "HISX" + whole.substr(4), 0},
        {"over-long name in record 2", std::string(whole).replace(8 + 12, 4, Int(257)), 1},
        {"negative name length in record 1", std::string(whole).replace(8, 4, Int(-4)), 0},
        {"only the magic", "HISC", 0},
    };
    for (const auto& c : cases) {
        Score_ClearTable();
        Score_Add("before", 1000);
        WriteAll(sandbox.save / SCORE_FILE_NAME, c.image);
        Score_Load();
        for (int32_t place = 1; place <= c.kept; ++place) {
            EXPECT_EQ(Name(place), "p" + std::to_string(place)) << c.what;
        }
        if (c.kept < 10) {
            EXPECT_EQ(Name(c.kept + 1), c.kept == 0 ? "before" : "<nobody>") << c.what;
        }
    }
}

} // namespace
