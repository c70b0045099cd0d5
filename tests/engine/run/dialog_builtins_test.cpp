#include "engine/run/dialog_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/rvalue.h"
#include "tests/engine/core/direct_call.h"
#include "engine/data/gen8.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/highscore.h"
#include "engine/net/http_requests.h"
#include "tests/engine/store/scripted_dialogs.h"

namespace {

using direct_call::Call;
using direct_call::Number;
using direct_call::Text;
using direct_call::TextOf;

using scripted_dialogs::Cancel;
using scripted_dialogs::Ok;





class DialogBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_major = g_GameHeader.majorVersion;
        Dialog_SetProvider(&provider);
    }
    void TearDown() override
    {
        Dialog_SetProvider(nullptr);
        Http_FreeAll();
        g_GameHeader.majorVersion = m_major;
        LoadSave_TestReset();
    }
    scripted_dialogs::ScriptedProvider provider;

private:
    int32_t m_major = 0;
};

TEST_F(DialogBuiltinsTest, OldGamesReadHashAsANewLineInTextsAndDefaultsOnly)
{
    const struct {
        int32_t major;
        const char* text;
        const char* shown;
    } cases[] = {{1, "a#b", "a\nb"}, {1, "a\\#b", "a#b"}, {2, "a#b", "a#b"}};
    for (const auto& c : cases) {
        g_GameHeader.majorVersion = c.major;
        provider.shown.clear();
        provider.answers.push_back(Ok());
        Call(F_show_message, {Text(c.text)});
        ASSERT_EQ(provider.shown.size(), 1u);
        EXPECT_EQ(provider.shown[0].text, c.shown) << c.major << " " << c.text;
    }
    g_GameHeader.majorVersion = 1;
    provider.shown.clear();
    provider.answers.push_back(Cancel());
    Call(F_get_string, {Text("p#q"), Text("d#e")});
    ASSERT_EQ(provider.shown.size(), 1u);
    EXPECT_EQ(provider.shown[0].text, "p#q") << "the prompt is shown unchanged";
    EXPECT_EQ(provider.shown[0].value, "d\ne");
}

TEST_F(DialogBuiltinsTest, DefaultsPrefillAsValueTexts)
{
    g_GameHeader.majorVersion = 2;
    const struct {
        double value;
        const char* shown;
    } cases[] = {{12.5, "12.50"}, {12, "12"}, {-0.25, "-0.25"}};
    for (const auto& c : cases) {
        provider.shown.clear();
        provider.answers.push_back(Cancel());
        Call(F_get_integer, {Text("p"), Number(c.value)});
        ASSERT_EQ(provider.shown.size(), 1u);
        EXPECT_EQ(provider.shown[0].value, c.shown) << c.value;
    }
}

TEST_F(DialogBuiltinsTest, AnswersAndCancels)
{
    g_GameHeader.majorVersion = 2;
    const struct {
        const char* typed;
        double number;
    } numbers[] = {{"  3.5abc", 3.5}, {"-2e2x", -200.0}, {"0x10", 0.0}, {"inf", 0.0}, {"abc", 0.0}, {".5", 0.5}};
    for (const auto& n : numbers) {
        provider.answers.push_back(Ok(n.typed));
        const RValue r = Call(F_get_integer, {Text("p"), Number(0)});
        EXPECT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << n.typed;
        EXPECT_EQ(r.val, n.number) << n.typed;
    }
    provider.answers.push_back(Cancel());
    EXPECT_EQ(Call(F_get_integer, {Text("p"), Number(0)}).Kind(), uint32_t(VALUE_UNDEFINED));
    provider.answers.push_back(Ok("typed"));
    EXPECT_EQ(TextOf(Call(F_get_string, {Text("p"), Text("")})), "typed");
    provider.answers.push_back(Cancel());
    EXPECT_EQ(TextOf(Call(F_get_string, {Text("p"), Text("d")})), "");
    provider.answers.push_back(Ok());
    EXPECT_EQ(Call(F_show_question, {Text("q")}).val, 1.0);
    provider.answers.push_back(Cancel());
    EXPECT_EQ(Call(F_show_question, {Text("q")}).val, 0.0);
}

TEST_F(DialogBuiltinsTest, AsyncDialogsAnswerRisingIds)
{
    const double first = Call(F_get_string_async, {Text("a"), Text("")}).val;
    const double second = Call(F_get_integer_async, {Text("b"), Number(1)}).val;
    const double third = Call(F_show_question_async, {Text("c")}).val;
    const double fourth = Call(F_get_login_async, {Text("u"), Text("p")}).val;
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    EXPECT_EQ(fourth, first + 3);
    ASSERT_EQ(provider.shown.size(), 1u) << "one at a time";
}

TEST_F(DialogBuiltinsTest, AChosenFileBecomesReadableOrWritableWhereItIs)
{
    const std::string outside = "/tmp/dialog_builtins_test_chosen.txt";
    EXPECT_EQ(LoadSave_ReadPath(outside.c_str()), "") << "refused before the dialog";
    provider.files.push_back(outside);
    EXPECT_EQ(TextOf(Call(F_get_open_filename, {Text("Text|*.txt"), Text("")})), outside);
    EXPECT_EQ(LoadSave_ReadPath(outside.c_str()), outside);
    EXPECT_EQ(LoadSave_SavePath(outside.c_str()), "") << "open allows reading only";

    const std::string target = "/tmp/dialog_builtins_test_saved";
    provider.files.push_back(target);
    EXPECT_EQ(TextOf(Call(F_get_save_filename_ext,
                          {Text("Text|*.txt|All|*.*"), Text("n"), Text("/tmp"), Text("Save as")})),
              target + ".txt");
    EXPECT_EQ(LoadSave_SavePath((target + ".txt").c_str()), target + ".txt");
    ASSERT_EQ(provider.fileDialogs.size(), 2u);
    EXPECT_TRUE(provider.fileDialogs[1].save);
    EXPECT_EQ(provider.fileDialogs[1].caption, "Save as");

    EXPECT_EQ(TextOf(Call(F_get_open_filename, {Text(""), Text("")})), "") << "cancelled";
}

TEST(DialogBuiltinsHeadless, TheConsoleAnswersWithoutWaiting)
{
    Dialog_SetProvider(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(F_show_message, {Text("hello")}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call(F_show_question, {Text("sure?")}).val, 0.0);
    EXPECT_EQ(TextOf(Call(F_get_string, {Text("name"), Text("x")})), "");
    EXPECT_EQ(Call(F_get_integer, {Text("n"), Number(3)}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hello"), std::string::npos);
}

TEST(HighscoreBuiltins, NamesAndValuesByPlace)
{
    Score_ClearTable();
    Call(F_highscore_add, {Text("ace"), Number(300)});
    EXPECT_EQ(TextOf(Call(F_highscore_name, {Number(1)})), "ace");
    EXPECT_EQ(Call(F_highscore_value, {Number(1)}).val, 300.0);
    EXPECT_EQ(TextOf(Call(F_highscore_name, {Number(2)})), "<nobody>");
    EXPECT_EQ(TextOf(Call(F_highscore_name, {Number(11)})), "");
    EXPECT_EQ(Call(F_highscore_value, {Number(0)}).val, 0.0);
    Call(F_highscore_clear);
    EXPECT_EQ(TextOf(Call(F_highscore_name, {Number(1)})), "<nobody>");
    Score_Clear();
}

} // namespace
