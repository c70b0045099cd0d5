// Test support for the file layer: a temporary root per process holding a
// game folder ("<root>/game/", the working directory and the game folder
// text while a test runs) and a save area ("<root>/data/game/"), installed
// as the sandbox's folders. The output console copies its lines to a file,
// so tests can check what the file layer wrote there. The destructor puts
// the working directory, the folders and the file tables back and removes
// the root. Main thread only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "engine/core/console.h"
#include "engine/core/engine_variables.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_builtins.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/ini_builtins.h"

namespace file_test {

namespace fs = std::filesystem;

// Registers the rows unless their first name is in the function table
// already (a run earlier in the process may have freed the table).
inline void EnsureRegistered(std::span<const BuiltinTableRow> rows)
{
    int32_t index = -1;
    if (!Function_FindByName(rows[0].name, &index)) Function_AddTable(rows.data(), rows.size());
}

// The text of a string value, else "<not a text>".
inline std::string Text(const RValue& value)
{
    return value.Kind() == VALUE_STRING && value.pRefString && value.pRefString->text ? value.pRefString->text
                                                                                       : "<not a text>";
}

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The sandbox of one test: made by the constructor, undone by the destructor.
class ScopedSandbox {
public:
    ScopedSandbox()
    {
        root = fs::temp_directory_path() / ("engine_files_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        game = root / "game";
        save = root / "data" / "game";
        fs::create_directories(game);
        fs::create_directories(save.parent_path());
        m_cwd = fs::current_path();
        fs::current_path(game);
        EngineVariables_TestReset();
        testing::internal::CaptureStdout();
        WorkingDirectory_Derive((game / "game.win").c_str());
        testing::internal::GetCapturedStdout();
        LoadSave_SetFolders(save.string() + "/", game.string() + "/");
        File_ResetTables();
        // The output console's lines also go to a file the test reads.
        m_log = root / "console.log";
        g_OutputConsole.SetOutputFile(m_log.c_str());
    }

    ~ScopedSandbox()
    {
        g_OutputConsole.SetOutputFile(nullptr);
        Ini_TestReset();
        File_ResetTables();
        LoadSave_TestReset();
        EngineVariables_TestReset();
        fs::current_path(m_cwd);
        fs::remove_all(root);
    }

    ScopedSandbox(const ScopedSandbox&) = delete;
    ScopedSandbox& operator=(const ScopedSandbox&) = delete;

    // The console lines written since the last call.
    std::string Console()
    {
        const std::string all = ReadAll(m_log);
        std::string text = all.substr(std::min(m_logRead, all.size()));
        m_logRead = all.size();
        return text;
    }

    fs::path root;
    fs::path game; // the game folder and working directory
    fs::path save; // the save area

private:
    fs::path m_cwd;
    fs::path m_log;
    size_t m_logRead = 0;
};

class SandboxTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_sandbox = std::make_unique<ScopedSandbox>();
        root = m_sandbox->root;
        game = m_sandbox->game;
        save = m_sandbox->save;
    }
    void TearDown() override { m_sandbox.reset(); }

    std::string Console() { return m_sandbox->Console(); }

    fs::path root;
    fs::path game;
    fs::path save;

private:
    std::unique_ptr<ScopedSandbox> m_sandbox;
};

} // namespace file_test
