#include "engine/run/shell_builtins.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/not_built.h"
#include "engine/run/start.h"
#include "tests/engine/core/object_cleanup.h"

namespace {

using object_cleanup::Real;
using object_cleanup::Str;

class ShellBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("shell_builtins_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        g_RunState.gameFileDirectory = m_folder.string() + "/";
    }
    void TearDown() override
    {
        g_RunState.gameFileDirectory.clear();
        std::filesystem::remove_all(m_folder);
    }

    // The result's text or number, or the message raised.
    static std::string Run(BuiltinRoutine routine, const char* name, std::vector<RValue> args)
    {
        RValue result;
        const std::string raised = object_cleanup::RaisedBy([&] {
            BuiltinNameScope scope(name);
            routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        });
        if (raised != "<nothing raised>") return raised;
        if (result.Kind() == VALUE_STRING) return result.pRefString->Get();
        return result.Kind() == VALUE_REAL ? std::to_string(int(result.val)) : "<undefined>";
    }

    std::filesystem::path m_folder;
};

TEST_F(ShellBuiltinsTest, ExtensionOptionsComeFromTheOptionsFile)
{
    const std::string notFound = "extension_get_string() - Extension not found, extension name not listed with options";
    EXPECT_EQ(Run(F_extension_get_string, "extension_get_string", {Str("ext"), Str("key")}), notFound)
        << "no options file";
    std::ofstream(m_folder / "options.ini") << "[ext]\nkey=value\n";
    struct Case {
        std::vector<RValue> args;
        std::string answer;
    };
    const Case cases[] = {
        {{Str("ext"), Str("key")}, "value"},
        {{Str("ext"), Str("missing")}, "<none>"},
        {{Str("other"), Str("key")}, notFound},
        {{Str("ext")}, "extension_get_string() - should be passed two parameters"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(F_extension_get_string, "extension_get_string", c.args), c.answer);
}

TEST_F(ShellBuiltinsTest, ExternalDefineChecksItsArguments)
{
    const std::vector<RValue> head = {Str("lib.so"), Str("fn"), Real(0), Real(0)};
    const auto with = [&head](std::vector<RValue> tail) {
        std::vector<RValue> args = head;
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string answer;
    };
    const Case cases[] = {
        {"6 arguments, argnumb 2", with({Real(2), Real(0)}), "Wrong number of arguments to external_define()"},
        {"4 arguments", head, "Wrong number of arguments to external_define()"},
        {"17 arguments", with({Real(17), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0),
                               Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}),
         "DLL functions can have at most 16 arguments"},
        {"5 with a text", with({Real(5), Real(0), Real(0), Real(1), Real(0), Real(0)}),
         "DLL functions with more than 4 arguments cannot have string arguments"},
        // Extensions are not built: no function can be defined.
        {"refused", with({Real(1), Real(1)}), "Error defining an external function."},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(F_external_define, "external_define", c.args), c.answer) << c.name;
    EXPECT_EQ(Run(F_external_call, "external_call", {Real(-1), Real(3)}), "-1");
}

} // namespace
