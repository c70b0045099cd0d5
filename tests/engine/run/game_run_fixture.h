// Test support: the fixture of end-to-end runs of writer-built games. SetUp
// marks the GL driver started, selects the offscreen video and dummy audio
// drivers (unless set), makes a temporary folder for the data file and
// installs the test's compiled-code rows and built-in records; TearDown puts
// the hooks back, drops the run's state and removes the folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/compiled_code.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/gl_leak_check.h"

class GameRunFixture : public testing::Test {
protected:
    // folder: a name unique to the test file; rows and builtins outlive the test.
    void StartGame(const char* folder, const CompiledFunctionEntry* rows, int32_t rowCount,
                   FunctionRecord* const* builtins)
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder = std::filesystem::temp_directory_path() / (std::string(folder) + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        m_info.functionCount = rowCount;
        m_info.table = rows;
        m_info.functions = builtins;
        m_info.stackTraceHead = &g_StackTraceHead;
        CompiledCode_SetInfo(&m_info);
        m_hooks = EngineHooksSnapshot();
    }
    void TearDown() override
    {
        m_hooks.Restore();
        ResetRunState();
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    CompiledCodeInfo m_info;
    EngineHooksSnapshot m_hooks;
};
