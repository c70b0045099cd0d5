// The interaction group's own rows: the legacy shows that clear input,
// show_info, load_info and show_error's message taken as it is. The group's
// registration is tested with the other groups (builtin_groups_test.cpp).
#include "engine/run/interaction_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/input/input_latch.h"
#include "tests/engine/core/object_cleanup.h"

namespace {

using object_cleanup::Str;

class InteractionBuiltinsTest : public testing::Test {
protected:
    // The result's text or number, the message raised, and the console.
    static std::string Run(BuiltinRoutine routine, const char* name, std::vector<RValue> args,
                           std::string* console = nullptr)
    {
        RValue result;
        testing::internal::CaptureStdout();
        const std::string raised = object_cleanup::RaisedBy([&] {
            BuiltinNameScope scope(name);
            routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        });
        const std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        if (raised != "<nothing raised>") return raised;
        return result.Kind() == VALUE_REAL ? std::to_string(int(result.val)) : "<undefined>";
    }
};

TEST_F(InteractionBuiltinsTest, InfoBuiltinsSayTheyAreNotSupported)
{
    std::string console;
    EXPECT_EQ(Run(F_show_info, "show_info", {}, &console), "<undefined>");
    EXPECT_EQ(console, "show_info(str) not supported\n");
    EXPECT_EQ(Run(F_load_info, "load_info", {Str("x")}, &console), "0");
    EXPECT_EQ(console, "load_info(str) not supported\n");
}

TEST_F(InteractionBuiltinsTest, ShowErrorTakesItsTextAsTheMessage)
{
    for (const bool abort : {false, true}) {
        EXPECT_EQ(Run(F_show_error, "show_error", {Str("%s%d"), RValue(abort ? 1 : 0)}), "%s%d") << abort;
    }
}

TEST_F(InteractionBuiltinsTest, LegacyShowsClearTheInput)
{
    IO_Init();
    IO_UpdateFrame();
    IO_OnKeyDown('A', 0, false);
    IO_UpdateFrame();
    ASSERT_TRUE(IO_KeyDown('A'));
    EXPECT_EQ(Run(F_show_text, "show_text", {Str("a.txt"), RValue(1), RValue(0xFF), RValue(0)}), "<undefined>");
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_TRUE(Splash_GetSettings().fullscreen);
    EXPECT_FALSE(Splash_GetSettings().main);
    EXPECT_EQ(Splash_GetSettings().colour, 0xFF);
    IO_Init();
}

} // namespace
