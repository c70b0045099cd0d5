// The engine's dialogs: modal ones that block the main thread until closed
// (message, question, text input, file choosers) and modeless ones queued as
// asynchronous requests, shown one at a time oldest first, whose answers
// reach scripts as the dialog event (kind 63) with a result map. A dialog
// that cannot be shown completes as Cancel, so the next one still opens.
// Modal and modeless dialogs keep separate answers; a login's password is
// wiped from every engine copy once delivered. Windows come from the
// platform's dialog provider. Main thread only; completion takes
// "HttpMutex".
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t EVENT_OTHER_ASYNC_DIALOG = 63;
// The input default and answer are cut to this many bytes.
constexpr size_t DIALOG_TEXT_MAX = 8193;
// File dialog names and paths are cut to this many bytes.
constexpr size_t DIALOG_PATH_MAX = 260;

// The game's message box: the text under caption, OK to close.
void Dialog_ShowMessage(const char* caption, const char* text);
// Modal input: true and the answer in *out on OK; false on Cancel (*out
// untouched).
bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out);
// Modal yes/no: true for Yes. Writes "Finished dialog - IDOK\n" or
// "Finished dialog - IDCANCEL\n" on the output console.
bool Dialog_Question(const char* caption, const char* text);

// Queued dialogs; each answers its request id.
int32_t Dialog_QueueInput(const char* caption, const char* prompt, const char* defaultText);
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text);
int32_t Dialog_ShowMessageAsync(const char* caption, const char* text);
int32_t Dialog_GetLoginAsync(const char* userName, const char* password);

// Serves the open modeless dialog: once answered, its request is done and
// the next step's async pump delivers it (and opens the next one).
void Dialog_Pump();
// Dialogs queued and not yet delivered (the one on screen included).
int32_t Dialog_QueuedCount();

// File choosers: true and the chosen path (cut to DIALOG_PATH_MAX bytes);
// false on cancel. The current folder is kept. The save chooser adds the
// filter's first extension to a name typed without one.
bool Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder, const char* caption,
                            std::string* path);
bool Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder, const char* caption,
                            std::string* path);
