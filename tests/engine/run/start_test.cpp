#include "engine/run/start.h"

#include <gtest/gtest.h>

#include <string>

TEST(Start, MissingGameFileFailsWithExitCodeOne)
{
    std::string arg0 = "game";
    std::string opt = "-game";
    std::string file = "/nonexistent/data.win";
    char* argv[] = {arg0.data(), opt.data(), file.data()};
    testing::internal::CaptureStdout();
    int rc = Start_Run(3, argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out, "Unable to find game!!: /nonexistent/data.win\n");
}
