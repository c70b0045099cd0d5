#include "platform/system/message_box.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

// Tests run with SDL_VIDEODRIVER=offscreen: a message must never wait for
// an answer, started video or not.
TEST(MessageBox, WithoutDisplayGoesToStandardError)
{
    struct Case {
        bool startVideo;
        const char* caption;
        const char* expected;
    };
    const Case cases[] = {
        {false, "Title", "Title: hello\n"},
        {false, "", "hello\n"},
        {false, nullptr, "hello\n"},
        {true, "Title", "Title: hello\n"},
    };
    for (const Case& c : cases) {
        if (c.startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        EXPECT_FALSE(Platform_HasDisplay());
        testing::internal::CaptureStderr();
        Platform_ShowMessage("hello", c.caption);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
        if (c.startVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
