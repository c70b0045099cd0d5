#include "engine/store/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/mutex.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/net/http_requests.h"
#include "platform/system/dialog_provider.h"
#include "tests/engine/store/scripted_dialogs.h"

namespace {

using scripted_dialogs::Cancel;
using scripted_dialogs::Ok;
using scripted_dialogs::ScriptedProvider;


// One delivered event: the map's keys as texts or numbers.
struct Event {
    int32_t kind = 0;
    int32_t id = -1;
    std::string Text(const char* key) const
    {
        auto it = texts.find(key);
        return it == texts.end() ? "<none>" : it->second;
    }
    double Real(const char* key) const
    {
        auto it = reals.find(key);
        return it == reals.end() ? std::nan("") : it->second;
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, double> reals;
};

class DialogsTest : public testing::Test {
protected:
    void SetUp() override { Dialog_SetProvider(&provider); }
    void TearDown() override
    {
        Http_FreeAll();
        Dialog_SetProvider(nullptr);
        EXPECT_EQ(Dialog_QueuedCount(), 0);
    }

    // What one step's async phase does with dialogs: the open dialog is
    // served, then each finished request delivered as the pump delivers it.
    std::vector<Event> Step()
    {
        Dialog_Pump();
        std::vector<Event> events;
        std::lock_guard<Mutex> lock(Http_GetMutex());
        for (HTTP_REQ_CONTEXT* r = Http_FirstRequest(); r;) {
            if (r->status != HTTP_STATUS_DONE) {
                r = r->next;
                continue;
            }
            Http_Unlink(r);
            int32_t map = -1;
            Event e;
            e.kind = r->completion(r, &map);
            e.id = r->id;
            if (const CDS_Map* m = DS_GetMap(map)) {
                for (const CDS_MapPair* p = m->FindFirst(); p; p = m->FindNext(p->key)) {
                    const std::string key = p->key.pRefString->Get();
                    if (p->value.Kind() == VALUE_STRING) e.texts[key] = p->value.pRefString->Get();
                    else e.reals[key] = p->value.val;
                }
            }
            DS_DestroyMap(map);
            Http_DeleteRequest(r);
            events.push_back(std::move(e));
            r = Http_FirstRequest();
        }
        return events;
    }

    ScriptedProvider provider;
};

TEST_F(DialogsTest, QueuedDialogsOpenOneAtATimeAfterThePreviousEvent)
{
    const int32_t first = Dialog_QueueInput("cap", "first?", "a");
    const int32_t second = Dialog_QueueInput("cap", "second?", "b");
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(provider.shown.size(), 1u);
    EXPECT_EQ(provider.shown[0].text, "first?");

    EXPECT_TRUE(Step().empty()) << "nobody answered yet";
    provider.answers.push_back(Ok("12.5"));
    std::vector<Event> events = Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EVENT_OTHER_ASYNC_DIALOG);
    EXPECT_EQ(events[0].Real("id"), first);
    EXPECT_EQ(events[0].Text("result"), "12.5");
    EXPECT_EQ(events[0].Real("value"), 12.5);
    EXPECT_EQ(events[0].Real("status"), 1);
    ASSERT_EQ(provider.shown.size(), 2u) << "the second opens after the first's event";
    EXPECT_EQ(provider.shown[1].text, "second?");
    EXPECT_EQ(provider.shown[1].value, "b");

    provider.answers.push_back(Cancel());
    events = Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), second);
    EXPECT_EQ(events[0].Text("result"), "");
    EXPECT_EQ(events[0].Real("status"), 0);
}

TEST_F(DialogsTest, ResultMapsOfEachKind)
{
    const struct {
        const char* what;
        int32_t (*queue)();
        DialogAnswer answer;
        std::map<std::string, std::string> texts;
        std::map<std::string, double> reals; // "id" checked apart
    } cases[] = {
        {"question no", [] { return Dialog_ShowQuestionAsync("c", "q"); }, Cancel(), {{"result", ""}},
         {{"value", 0}, {"status", 0}}},
        {"question yes", [] { return Dialog_ShowQuestionAsync("c", "q"); }, Ok(), {{"result", "1"}},
         {{"value", 1}, {"status", 1}}},
        {"message", [] { return Dialog_ShowMessageAsync("c", "m"); }, Ok(), {}, {{"status", 1}}},
        {"login ab", [] { return Dialog_GetLoginAsync("u", "p"); }, Ok("ab", "secret"),
         {{"username", "ab"}, {"password", "secret"}}, {{"status", 3}}},
        {"login empty user", [] { return Dialog_GetLoginAsync("u", "p"); }, Ok("", "secret"),
         {{"username", ""}, {"password", "secret"}}, {{"status", 0}}},
        {"login cancel", [] { return Dialog_GetLoginAsync("u", "p"); }, Cancel(),
         {{"username", ""}, {"password", ""}}, {{"status", 0}}},
        {"input text", [] { return Dialog_QueueInput("c", "p", ""); }, Ok("x1"), {{"result", "x1"}},
         {{"value", 0}, {"status", 1}}},
    };
    for (const auto& c : cases) {
        const int32_t id = c.queue();
        provider.answers.push_back(c.answer);
        const std::vector<Event> events = Step();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].Real("id"), id) << c.what;
        EXPECT_EQ(events[0].texts, c.texts) << c.what;
        std::map<std::string, double> reals = events[0].reals;
        reals.erase("id");
        EXPECT_EQ(reals, c.reals) << c.what;
    }
}

TEST_F(DialogsTest, AQuestionAnsweredNoWritesTheCancelLine)
{
    Dialog_ShowQuestionAsync("c", "q");
    provider.answers.push_back(Cancel());
    testing::internal::CaptureStdout();
    Step();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Finished dialog - IDCANCEL\n"), std::string::npos);
    provider.answers.push_back(Ok());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Dialog_Question("c", "modal"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Finished dialog - IDOK\n"), std::string::npos);
}

TEST_F(DialogsTest, ADialogThatCannotBeShownCancelsAndTheNextOpens)
{
    provider.canOpen = false;
    const int32_t first = Dialog_QueueInput("c", "first", "");
    Dialog_QueueInput("c", "second", "");
    provider.canOpen = true;
    std::vector<Event> events = Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), first);
    EXPECT_EQ(events[0].Real("status"), 0);
    ASSERT_EQ(provider.shown.size(), 2u);
    EXPECT_TRUE(provider.open) << "the second is on screen";
}

TEST_F(DialogsTest, AModalDialogDoesNotTakeTheQueuedDialogsAnswer)
{
    Dialog_QueueInput("c", "queued", "");
    provider.answers.push_back(Ok("modal answer"));
    std::string modal;
    ASSERT_TRUE(Dialog_InputQuery("c", "modal", "", &modal));
    EXPECT_EQ(modal, "modal answer");
    EXPECT_TRUE(Step().empty()) << "the queued one still waits";
    provider.answers.push_back(Ok("queued answer"));
    const std::vector<Event> events = Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("result"), "queued answer");
}

TEST_F(DialogsTest, ModalInputLeavesTheAnswerAloneOnCancel)
{
    provider.answers.push_back(Cancel());
    std::string out = "kept";
    EXPECT_FALSE(Dialog_InputQuery("c", "p", "d", &out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(Dialog_InputQuery("c", "p", "d", &out)) << "nothing scripted: the dialog cannot be shown";
}

TEST_F(DialogsTest, TheConsoleProviderNeverBlocks)
{
    Dialog_SetProvider(nullptr); // no display in tests: the console provider
    testing::internal::CaptureStderr();
    Dialog_ShowMessage("caption", "text");
    EXPECT_FALSE(Dialog_Question("caption", "question"));
    std::string out = "kept";
    EXPECT_FALSE(Dialog_InputQuery("caption", "prompt", "d", &out));
    std::string path;
    EXPECT_FALSE(Dialog_GetOpenFileName("All|*.*", "", nullptr, nullptr, &path));
    const int32_t id = Dialog_GetLoginAsync("user", "hunter2");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("caption: text"), std::string::npos);
    EXPECT_EQ(written.find("hunter2"), std::string::npos) << "a password is never written";
    const std::vector<Event> events = Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Real("status"), 0);
    Dialog_SetProvider(&provider);
}

TEST(DialogFiles, FiltersGiveZenityFiltersAndTheDefaultExtension)
{
    EXPECT_EQ(Dialog_DefaultExtension("Text|*.txt|All|*.*"), "txt");
    EXPECT_EQ(Dialog_DefaultExtension("Images|*.png;*.jpg"), "png;*.jpg");
    EXPECT_EQ(Dialog_WithDefaultExtension("/home/u/notes", "png;*.jpg"), "/home/u/notes") << "not one extension";
    EXPECT_EQ(Dialog_DefaultExtension("no bar"), "");
    EXPECT_EQ(Dialog_WithDefaultExtension("/home/u/notes", "txt"), "/home/u/notes.txt");
    EXPECT_EQ(Dialog_WithDefaultExtension("/home/u/notes.md", "txt"), "/home/u/notes.md");
    EXPECT_EQ(Dialog_WithDefaultExtension("/home/u.d/notes", "txt"), "/home/u.d/notes.txt");
    EXPECT_EQ(Dialog_WithDefaultExtension("/home/u/notes", "*"), "/home/u/notes");

    FileDialogSpec spec;
    spec.save = true;
    spec.filter = "Text|*.txt|Images|*.png;*.jpg";
    spec.defaultName = "a.txt";
    spec.folder = "/tmp";
    spec.caption = "Save";
    const std::vector<std::string> expected = {"--file-selection", "--save", "--confirm-overwrite", "--title=Save",
                                               "--filename=/tmp/a.txt", "--file-filter=Text | *.txt",
                                               "--file-filter=Images | *.png *.jpg"};
    EXPECT_EQ(Dialog_ZenityArguments(spec), expected);
}

} // namespace
