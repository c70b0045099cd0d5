#include "engine/store/dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/core/console.h"
#include "engine/core/mutex.h"
#include "engine/ds/ds_map.h"
#include "engine/net/http_requests.h"
#include "platform/system/dialog_provider.h"

namespace {

// A queued dialog: what it shows, then its answer once given.
struct QueuedDialog {
    DialogSpec spec;
    bool answered = false;
    DialogAnswer answer;
    ~QueuedDialog()
    {
        answer.Wipe();
        if (spec.kind == DialogKind::Login) explicit_bzero(spec.value.data(), spec.value.size());
    }
};

// Oldest first; the front is on screen when g_shown is set.
std::deque<HTTP_REQ_CONTEXT*> g_queue;
HTTP_REQ_CONTEXT* g_shown = nullptr;

QueuedDialog* DialogOf(HTTP_REQ_CONTEXT* request)
{
    return static_cast<QueuedDialog*>(request->userData);
}

std::string Cut(const char* text, size_t max)
{
    std::string s = text ? text : "";
    if (s.size() > max) s.resize(max);
    return s;
}

// Copies the answer into the request (the caller wipes its own copy).
void Complete(HTTP_REQ_CONTEXT* request, const DialogAnswer& answer)
{
    std::lock_guard<Mutex> lock(Http_GetMutex());
    QueuedDialog* dialog = DialogOf(request);
    dialog->answer = answer;
    if (dialog->answer.text.size() > DIALOG_TEXT_MAX) dialog->answer.text.resize(DIALOG_TEXT_MAX);
    dialog->answered = true;
    request->status = HTTP_STATUS_DONE;
}

void WriteQuestionResult(bool yes)
{
    g_OutputConsole.Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
}

// Opens the oldest queued dialog unless it is answered and waits for its
// delivery; one that cannot be shown completes as Cancel, and its delivery
// opens the next.
void ShowNext()
{
    if (g_shown || g_queue.empty()) return;
    HTTP_REQ_CONTEXT* request = g_queue.front();
    QueuedDialog* dialog = DialogOf(request);
    if (dialog->answered) return;
    if (Dialog_Provider().Open(dialog->spec)) {
        g_shown = request;
        return;
    }
    g_ErrorConsole.Output("Dialog %d could not be shown: cancelled\n", request->id);
    DialogAnswer cancel;
    cancel.ok = dialog->spec.kind == DialogKind::Message;
    Complete(request, cancel);
}

void Forget(HTTP_REQ_CONTEXT* request)
{
    g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), request), g_queue.end());
    if (g_shown == request) {
        Dialog_Provider().Close();
        g_shown = nullptr;
    }
}

int32_t ResultMap(int32_t id, const QueuedDialog& dialog)
{
    const DialogAnswer& a = dialog.answer;
    const char* none = nullptr;
    switch (dialog.spec.kind) {
    case DialogKind::Input: {
        const std::string text = a.ok ? a.text : "";
        return DS_CreateMapFromPairs(4, "id", double(id), none, "result", 0.0, text.c_str(), "value",
                                     std::atof(text.c_str()), none, "status", a.ok ? 1.0 : 0.0, none);
    }
    case DialogKind::Question:
        return DS_CreateMapFromPairs(4, "id", double(id), none, "result", 0.0, a.ok ? "1" : "", "value",
                                     a.ok ? 1.0 : 0.0, none, "status", a.ok ? 1.0 : 0.0, none);
    case DialogKind::Message:
        return DS_CreateMapFromPairs(2, "id", double(id), none, "status", 1.0, none);
    case DialogKind::Login: {
        // Status: the user name's bytes plus one; 0 after Cancel or for an
        // empty user name.
        const bool named = a.ok && !a.text.empty();
        const double status = named ? double(a.text.size() + 1) : 0.0;
        return DS_CreateMapFromPairs(4, "id", double(id), none, "username", 0.0, a.ok ? a.text.c_str() : "",
                                     "password", 0.0, a.ok ? a.password.c_str() : "", "status", status, none);
    }
    }
    return -1;
}

// The pump's delivery: the result map, the request out of the queue, the
// next dialog on screen.
int32_t Delivered(HTTP_REQ_CONTEXT* request, int32_t* resultMap)
{
    QueuedDialog* dialog = DialogOf(request);
    *resultMap = ResultMap(request->id, *dialog);
    dialog->answer.Wipe();
    Forget(request);
    ShowNext();
    return EVENT_OTHER_ASYNC_DIALOG;
}

void Cleanup(HTTP_REQ_CONTEXT* request)
{
    Forget(request);
    delete DialogOf(request);
    request->userData = nullptr;
}

int32_t Queue(DialogSpec spec)
{
    auto* request = new HTTP_REQ_CONTEXT();
    request->id = Http_NextRequestId();
    request->status = 1;
    auto* dialog = new QueuedDialog();
    dialog->spec = std::move(spec);
    request->userData = dialog;
    request->completion = Delivered;
    request->cleanup = Cleanup;
    Http_AddRequest(request);
    g_queue.push_back(request);
    ShowNext();
    return request->id;
}

bool ChooseFile(bool save, const char* filter, const char* name, const char* folder, const char* caption,
                std::string* path)
{
    FileDialogSpec spec;
    spec.save = save;
    spec.filter = filter ? filter : "";
    spec.defaultName = Cut(name, DIALOG_PATH_MAX);
    spec.folder = folder ? folder : "";
    spec.caption = caption ? caption : "";
    // The chooser may change the current folder; the game's stays.
    char here[PATH_MAX];
    const bool kept = getcwd(here, sizeof here) != nullptr;
    std::string chosen;
    const bool ok = Dialog_Provider().ChooseFile(spec, &chosen);
    if (kept && chdir(here) != 0) g_ErrorConsole.Output("Could not return to the folder %s\n", here);
    if (!ok) return false;
    if (save) chosen = Dialog_WithDefaultExtension(chosen, Dialog_DefaultExtension(spec.filter));
    *path = Cut(chosen.c_str(), DIALOG_PATH_MAX);
    return true;
}

} // namespace

void Dialog_ShowMessage(const char* caption, const char* text)
{
    DialogAnswer answer;
    Dialog_Provider().ShowModal({DialogKind::Message, caption ? caption : "", text ? text : "", ""}, &answer);
}

bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out)
{
    DialogAnswer answer;
    const DialogSpec spec{DialogKind::Input, caption ? caption : "", prompt ? prompt : "",
                          Cut(defaultText, DIALOG_TEXT_MAX)};
    const bool shown = Dialog_Provider().ShowModal(spec, &answer);
    const bool ok = shown && answer.ok;
    if (ok) *out = Cut(answer.text.c_str(), DIALOG_TEXT_MAX);
    answer.Wipe();
    return ok;
}

bool Dialog_Question(const char* caption, const char* text)
{
    DialogAnswer answer;
    const bool shown =
        Dialog_Provider().ShowModal({DialogKind::Question, caption ? caption : "", text ? text : "", ""}, &answer);
    const bool yes = shown && answer.ok;
    WriteQuestionResult(yes);
    return yes;
}

int32_t Dialog_QueueInput(const char* caption, const char* prompt, const char* defaultText)
{
    return Queue({DialogKind::Input, caption ? caption : "", prompt ? prompt : "", Cut(defaultText, DIALOG_TEXT_MAX)});
}

int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text)
{
    return Queue({DialogKind::Question, caption ? caption : "", text ? text : "", ""});
}

int32_t Dialog_ShowMessageAsync(const char* caption, const char* text)
{
    return Queue({DialogKind::Message, caption ? caption : "", text ? text : "", ""});
}

int32_t Dialog_GetLoginAsync(const char* userName, const char* password)
{
    return Queue({DialogKind::Login, "Login", Cut(userName, DIALOG_TEXT_MAX), Cut(password, DIALOG_TEXT_MAX)});
}

void Dialog_Pump()
{
    if (!g_shown) return;
    DialogAnswer answer;
    if (!Dialog_Provider().Poll(&answer)) return;
    HTTP_REQ_CONTEXT* request = g_shown;
    g_shown = nullptr;
    if (DialogOf(request)->spec.kind == DialogKind::Question) WriteQuestionResult(answer.ok);
    Complete(request, answer);
    answer.Wipe();
}

int32_t Dialog_QueuedCount()
{
    return int32_t(g_queue.size());
}

bool Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder, const char* caption,
                            std::string* path)
{
    return ChooseFile(false, filter, name, folder, caption, path);
}

bool Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder, const char* caption,
                            std::string* path)
{
    return ChooseFile(true, filter, name, folder, caption, path);
}
