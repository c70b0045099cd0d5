// Captures standard output and standard error together (gtest's capture),
// for tests that read both the log lines of a load and the reports that
// refuse a file. One capture at a time; Take ends it (the destructor ends one
// that was not taken).
#pragma once

#include <gtest/gtest.h>

#include <string>

class CapturedOutput {
public:
    CapturedOutput()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~CapturedOutput()
    {
        if (m_open) Take();
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Standard output, then standard error.
    std::string Take()
    {
        m_open = false;
        std::string out = testing::internal::GetCapturedStdout();
        out += testing::internal::GetCapturedStderr();
        return out;
    }

private:
    bool m_open = true;
};
