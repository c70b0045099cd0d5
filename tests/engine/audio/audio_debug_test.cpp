// The audio overlay rows drawn through a recording of the overlay's three
// drawing calls: headings only for sources that never played, the row of a
// stopped source without a voice, and the tick of a source halfway through
// its only queued buffer.
#include "tests/engine/audio/audio_test_support.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/audio/audio_debug.h"
#include "engine/audio/audio_voice.h"

namespace audio_test {
namespace {

struct Call {
    std::string kind; // "text" or "rect"
    float x, y, w, h;
    uint32_t outline, colour;
    std::string text;
};
std::vector<Call> g_Calls;

void PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_Calls.push_back({"text", x, y, 0, 0, outline, colour, text});
}
void FillRect(float x, float y, float w, float h, uint32_t colour)
{
    g_Calls.push_back({"rect", x, y, w, h, 0, colour, ""});
}
float TextWidth(const char*, int32_t count)
{
    return 7.0f * float(count);
}
constexpr AudioDebugCanvas kCanvas = {PrintOutlined, FillRect, TextWidth, 15.0f};

class AudioDebugTest : public AudioLibraryTest {
protected:
    void SetUp() override
    {
        AudioLibraryTest::SetUp();
        g_Calls.clear();
    }
    void TearDown() override
    {
        g_AudioVoices.clear();
        AudioLibraryTest::TearDown();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Call& c : g_Calls) {
            if (c.kind == "text") texts.push_back(c.text);
        }
        return texts;
    }
};

TEST_F(AudioDebugTest, SourcesThatNeverPlayedGetNoRow)
{
    GenSource();
    GenSource();
    AudioDebug_Draw(kCanvas);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Audio Debug!", "Active Sources"}));
    EXPECT_EQ(g_Calls[1].y, 115.0f);
    EXPECT_EQ(g_Calls[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(g_Calls[0].outline, 0x0FF00000u);

    g_Calls.clear();
    alcMakeContextCurrent(nullptr);
    AudioDebug_Draw(kCanvas);
    EXPECT_TRUE(g_Calls.empty());
    alcMakeContextCurrent(context);
}

TEST_F(AudioDebugTest, AStoppedSourceWithoutAVoiceShowsNoBuffer)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t s = GenSource();
    alSourcei(s, AL_BUFFER, Mono16(data));
    alSourcef(s, AL_GAIN, 0.5f);
    alSourcePlay(s);
    device->Render(48); // applies the gain
    alSourceStop(s);
    AudioDebug_Draw(kCanvas);
    const std::vector<std::string> expected = {"Audio Debug!", "Active Sources", "1", "-1", "0", "0", "32768",
                                               "none      ", "00000030"};
    EXPECT_EQ(Texts(), expected);
    for (size_t i = 2; i < g_Calls.size(); ++i) {
        EXPECT_EQ(g_Calls[i].colour, 0xFF0000FFu) << i;
        EXPECT_EQ(g_Calls[i].y, 130.0f) << i;
    }
    // Columns: 10, then 3, 3, 3, 3, 5 and 2 × 8 character widths on.
    const float xs[] = {10, 31, 52, 73, 94, 129, 241};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(g_Calls[2 + i].x, xs[i]) << i;
}

TEST_F(AudioDebugTest, ASourceHalfwayThroughItsOnlyBufferHasItsTickFiftyPixelsIn)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t buffer = Mono16(data);
    alBufferLabel(buffer, "shot");
    const int32_t s = GenSource();
    alSourceQueueBuffers(s, 1, &buffer);
    alSourcePlay(s);
    alSourcef(s, AL_SAMPLE_OFFSET, 50.0f);
    g_AudioVoices.push_back(std::make_unique<CAudioVoice>());
    g_AudioVoices.back()->active = true; // voice 0 plays source 1
    AudioDebug_Draw(kCanvas);

    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[3], std::to_string(buffer));
    EXPECT_EQ(texts[7], "shot      ");
    EXPECT_EQ(texts[9], std::to_string(buffer)) << "the bar's label";
    std::vector<const Call*> rects;
    for (const Call& c : g_Calls) {
        if (c.kind == "rect") rects.push_back(&c);
    }
    ASSERT_EQ(rects.size(), 2u);
    const float barX = 241.0f + 56.0f;
    EXPECT_EQ(rects[0]->x, barX);
    EXPECT_EQ(rects[0]->w, 100.0f);
    EXPECT_EQ(rects[0]->h, 15.0f);
    EXPECT_EQ(rects[0]->colour, 0xFFFFFFFFu);
    EXPECT_EQ(rects[1]->x - rects[0]->x, 50.0f);
    EXPECT_EQ(rects[1]->w, 1.0f);
    EXPECT_EQ(rects[1]->colour, 0xFFFF0000u);
}

} // namespace
} // namespace audio_test
