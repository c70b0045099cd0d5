// Test support: one run of the engine (Start_Run) on a data file, with
// extra command-line words, its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/start.h"

// The run's exit code; what it printed goes to *printed.
inline int RunGameFile(const std::string& path, const std::vector<std::string>& extra, std::string* printed)
{
    std::vector<std::string> texts = {"game", "-game", path};
    texts.insert(texts.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    testing::internal::CaptureStdout();
    const int rc = Start_Run(int(argv.size()), argv.data());
    *printed = testing::internal::GetCapturedStdout();
    return rc;
}
