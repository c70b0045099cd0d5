#include "platform/system/dialog_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/gl_leak_check.h"

namespace {

class DialogWindowTest : public testing::Test {
protected:
    // SDL video and its GL library stay loaded for the whole process, as in
    // the window tests, so leak reports from inside the driver name it.
    static void SetUpTestSuite()
    {
        static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        Test_MarkGlDriverStarted();
        s_started = started;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << SDL_GetError(); }
    void TearDown() override { window.Close(); }
    static inline bool s_started = false;
    void Open(DialogKind kind, std::string text = "Prompt", std::string value = "")
    {
        ASSERT_TRUE(window.Open({kind, "Caption", std::move(text), std::move(value)}));
    }
    bool Type(uint32_t id, const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        return window.HandleEvent(e);
    }
    bool Key(uint32_t id, SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = key;
        return window.HandleEvent(e);
    }
    DialogWindow window;
};

TEST_F(DialogWindowTest, TypedTextEditsTheDefaultAndEnterAnswers)
{
    Open(DialogKind::Input, "Name?", "ab\xC3\xA9");
    const uint32_t id = window.WindowId();
    EXPECT_FALSE(Type(id + 1000, "x")) << "another window's event is not taken";
    EXPECT_TRUE(Key(id, SDLK_BACKSPACE)) << "removes the whole two-byte character";
    EXPECT_TRUE(Type(id, "c"));
    EXPECT_FALSE(window.Answered());
    EXPECT_TRUE(Key(id, SDLK_RETURN));
    ASSERT_TRUE(window.Answered());
    const DialogAnswer answer = window.TakeAnswer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "abc");
}

TEST_F(DialogWindowTest, TabMovesToThePasswordAndEscapeCancels)
{
    Open(DialogKind::Login, "", "");
    const uint32_t id = window.WindowId();
    Type(id, "me");
    Key(id, SDLK_TAB);
    Type(id, "pw");
    Key(id, SDLK_RETURN);
    DialogAnswer answer = window.TakeAnswer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "me");
    EXPECT_EQ(answer.password, "pw");

    Open(DialogKind::Question);
    Key(window.WindowId(), SDLK_ESCAPE);
    answer = window.TakeAnswer();
    EXPECT_FALSE(answer.ok) << "Escape answers No";
    EXPECT_TRUE(answer.text.empty());
}

TEST_F(DialogWindowTest, ClosingTheWindowCancelsButConfirmsAMessage)
{
    for (DialogKind kind : {DialogKind::Input, DialogKind::Message}) {
        Open(kind);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = window.WindowId();
        EXPECT_TRUE(window.HandleEvent(e));
        ASSERT_TRUE(window.Answered());
        EXPECT_EQ(window.TakeAnswer().ok, kind == DialogKind::Message);
    }
}

TEST(DialogWindowText, PromptsWrapAtLineFeedsAndBetweenWords)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(DialogWindow::WrapText("a\nb", 10), (Lines{"a", "b"}));
    EXPECT_EQ(DialogWindow::WrapText("one two three", 8), (Lines{"one two", "three"}));
    EXPECT_EQ(DialogWindow::WrapText("abcdefghij", 4), (Lines{"abcd", "efgh", "ij"}));
    EXPECT_EQ(DialogWindow::WrapText("", 4), (Lines{""}));
}

} // namespace
