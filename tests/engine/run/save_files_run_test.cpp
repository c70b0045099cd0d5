// End to end, headless: a writer-built game whose start-up script saves its
// state on the first run (a JSON text file and an INI file, and a try at a
// path outside the sandbox) and reads it back into global variables on the
// second; the save area is the XDG data folder of a temporary root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/global_scope.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/run/command_line.h"
#include "engine/run/start.h"
#include "tests/engine/run/compiled_call.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tools/datafile/datafile_writer.h"

namespace save_files_run_test {

namespace fs = std::filesystem;

#define SAVE_BUILTINS(FN)                                                                                        \
    FN(ds_map_create, "ds_map_create") FN(ds_map_add, "ds_map_add") FN(ds_map_find_value, "ds_map_find_value")   \
    FN(json_encode, "json_encode") FN(json_decode, "json_decode") FN(file_exists, "file_exists")                 \
    FN(file_text_open_write, "file_text_open_write") FN(file_text_open_read, "file_text_open_read")             \
    FN(file_text_write_string, "file_text_write_string") FN(file_text_read_string, "file_text_read_string")     \
    FN(file_text_close, "file_text_close") FN(ini_open, "ini_open") FN(ini_close, "ini_close")                   \
    FN(ini_write_real, "ini_write_real") FN(ini_write_string, "ini_write_string")                                \
    FN(ini_read_real, "ini_read_real") FN(ini_read_string, "ini_read_string")
DKL_DECLARE_BUILTINS(SAVE_BUILTINS)
DKL_DEFINE_BUILTINS(g_SaveBuiltins, SAVE_BUILTINS)

#define SAVE_VARIABLES(VAR) VAR(score, "score") VAR(pilot, "pilot") VAR(fire, "fire") VAR(keyName, "keyName")
#define SAVE_BOUND(VAR)
DKL_DECLARE_VARIABLES(SAVE_VARIABLES, SAVE_BOUND)
DKL_DEFINE_VARIABLES(g_SaveVariables, SAVE_VARIABLES, SAVE_BOUND)

RValue Text(const char* text)
{
    RValue value;
    RValue_NewString(&value, text);
    return value;
}

RValue Number(double n)
{
    RValue value;
    value.val = n;
    value.kind = VALUE_REAL;
    return value;
}

// The game's start-up script: load the save when there is one, else save.
DKL_FUNCTION(dkl_GlobalScript_saveOrLoad)
{
    if (Call(self, g_FUNC_file_exists, {Text("save.json")}).val == 0.0) {
        const RValue map = Call(self, g_FUNC_ds_map_create);
        Call(self, g_FUNC_ds_map_add, {map, Text("score"), Number(1234)});
        Call(self, g_FUNC_ds_map_add, {map, Text("pilot"), Text("Ace")});
        const RValue text = Call(self, g_FUNC_json_encode, {map});
        const RValue file = Call(self, g_FUNC_file_text_open_write, {Text("save.json")});
        Call(self, g_FUNC_file_text_write_string, {file, text});
        Call(self, g_FUNC_file_text_close, {file});
        Call(self, g_FUNC_ini_open, {Text("controls.ini")});
        Call(self, g_FUNC_ini_write_real, {Text("keys"), Text("fire"), Number(32)});
        Call(self, g_FUNC_ini_write_string, {Text("keys"), Text("name"), Text("space")});
        Call(self, g_FUNC_ini_close);
        const RValue escape = Call(self, g_FUNC_file_text_open_write, {Text("../escape.txt")});
        Call(self, g_FUNC_file_text_write_string, {escape, Text("out")});
        Call(self, g_FUNC_file_text_close, {escape});
        return result;
    }
    const RValue file = Call(self, g_FUNC_file_text_open_read, {Text("save.json")});
    const RValue text = Call(self, g_FUNC_file_text_read_string, {file});
    Call(self, g_FUNC_file_text_close, {file});
    const RValue map = Call(self, g_FUNC_json_decode, {text});
    const RValue score = Call(self, g_FUNC_ds_map_find_value, {map, Text("score")});
    const RValue pilot = Call(self, g_FUNC_ds_map_find_value, {map, Text("pilot")});
    Call(self, g_FUNC_ini_open, {Text("controls.ini")});
    const RValue fire = Call(self, g_FUNC_ini_read_real, {Text("keys"), Text("fire"), Number(0)});
    const RValue keyName = Call(self, g_FUNC_ini_read_string, {Text("keys"), Text("name"), Text("")});
    Call(self, g_FUNC_ini_close);
    Variable_Global_Set(VAR_score, ARRAY_INDEX_NONE, &score);
    Variable_Global_Set(VAR_pilot, ARRAY_INDEX_NONE, &pilot);
    Variable_Global_Set(VAR_fire, ARRAY_INDEX_NONE, &fire);
    Variable_Global_Set(VAR_keyName, ARRAY_INDEX_NONE, &keyName);
    return result;
}

// What the globals held at the end of each run's start-up.
struct Seen {
    std::string score, pilot, fire, keyName;
};
std::vector<Seen> g_Seen;

std::string Show(int32_t id)
{
    RValue value;
    if (!Variable_Global_Get(id, ARRAY_INDEX_NONE, &value, false, false)) return "<unset>";
    switch (value.Kind()) {
    case VALUE_REAL: return std::to_string(value.val);
    case VALUE_STRING: return std::string("'") + RValue_GetString(value) + "'";
    default: return "<kind " + std::to_string(value.Kind()) + ">";
    }
}

DKL_FUNCTION(dkl_GlobalScript_report)
{
    g_Seen.push_back({Show(VAR_score), Show(VAR_pilot), Show(VAR_fire), Show(VAR_keyName)});
    return result;
}

#define SAVE_ROWS(ROW) ROW(dkl_GlobalScript_saveOrLoad) ROW(dkl_GlobalScript_report)
DKL_DEFINE_ROWS(g_SaveRows, SAVE_ROWS)

class SaveFilesRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("save_files_run_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "game");
        fs::create_directories(root / "cwd");
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg) m_savedXdg = xdg;
        m_hadXdg = xdg != nullptr;
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        m_cwd = fs::current_path();
        fs::current_path(root / "cwd");
        info = CompiledCode_MakeInfo(g_SaveRows, DKL_USER_VARIABLE_COUNT, g_SaveVariables, g_SaveBuiltins);
        CompiledCode_SetInfo(&info);
        g_Seen.clear();
        m_hooks = EngineHooksSnapshot();
    }
    void TearDown() override
    {
        m_hooks.Restore();
        CompiledCode_SetInfo(nullptr);
        InitDKLFunctions_TestReset();
        Chunk_TestResetRegistrations();
        g_CommandLine = CommandLineSettings{};
        fs::current_path(m_cwd);
        if (m_hadXdg) {
            setenv("XDG_DATA_HOME", m_savedXdg.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        fs::remove_all(root);
    }

    std::string WriteGame()
    {
        const std::string path = (root / "game" / "data.win").string();
        std::vector<std::string> rows;
        for (const CompiledFunctionEntry& row : g_SaveRows) rows.emplace_back(row.name);
        DataFileWriter w;
        // The code's descriptor gives the variable counts; VARI lists no records.
        w.Gen8({.gameName = "saveRun"})
            .Room({{.name = "rmSave"}})
            .Code(rows)
            .Vari({})
            .Func({})
            .Strg()
            .Glob({0, 1})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    }

    int Run(const std::string& game, std::string* out)
    {
        std::vector<std::string> texts = {"game", "-headless", "-game", game};
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        testing::internal::CaptureStdout();
        const int rc = Start_Run(int(argv.size()), argv.data());
        *out = testing::internal::GetCapturedStdout();
        return rc;
    }

    // Every regular file below the root, relative to it.
    std::set<std::string> Files()
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
        }
        return files;
    }

    fs::path root;
    CompiledCodeInfo info;

private:
    fs::path m_cwd;
    std::string m_savedXdg;
    bool m_hadXdg = false;
    EngineHooksSnapshot m_hooks;
};

TEST_F(SaveFilesRunTest, TheFirstRunSavesAndTheSecondReadsItBack)
{
    const std::string game = WriteGame();
    std::string out;
    ASSERT_EQ(Run(game, &out), 0) << out;
    EXPECT_NE(out.find("Error! not allowing file operation with filename '" + (root / "escape.txt").string() + "'."),
              std::string::npos)
        << out;
    const fs::path save = root / "xdg" / "saveRun";
    EXPECT_EQ(Files(), (std::set<std::string>{"game/data.win", "xdg/saveRun/save.json", "xdg/saveRun/controls.ini"}));
    ASSERT_EQ(g_Seen.size(), 1u);
    EXPECT_EQ(g_Seen[0].score, "<unset>");

    ASSERT_EQ(Run(game, &out), 0) << out;
    ASSERT_EQ(g_Seen.size(), 2u);
    EXPECT_EQ(g_Seen[1].score, std::to_string(1234.0));
    EXPECT_EQ(g_Seen[1].pilot, "'Ace'");
    EXPECT_EQ(g_Seen[1].fire, std::to_string(32.0));
    EXPECT_EQ(g_Seen[1].keyName, "'space'");
    EXPECT_EQ(Files(), (std::set<std::string>{"game/data.win", "xdg/saveRun/save.json", "xdg/saveRun/controls.ini"}));
}

} // namespace save_files_run_test
