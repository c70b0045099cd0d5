// The windows that ask the person at the screen: message, yes/no, text input
// and login dialogs and the file choosers, behind one provider. With a
// display, SDL message boxes answer modal messages and questions (Yes on
// Enter, No on Escape), dialog windows of its own (dialog_window.h) the rest
// and zenity the file choosers; without one (headless, tests) the
// console provider writes caption and text to standard error and never
// blocks: a message is OK, a question No, input, login and files Cancel.
// A password is never written anywhere; the caller wipes answers it holds.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DialogKind : int32_t { Input = 0, Question = 1, Message = 2, Login = 3 };

// What a dialog shows: for a login, text is the default user name and value
// the default password; for input, value is the default answer.
struct DialogSpec {
    DialogKind kind = DialogKind::Message;
    std::string caption;
    std::string text;
    std::string value;
};

// ok: OK or Yes. text: the input answer or the user name; password: the
// login's password.
struct DialogAnswer {
    bool ok = false;
    std::string text;
    std::string password;
    // Overwrites both texts before they are dropped.
    void Wipe();
};

struct FileDialogSpec {
    bool save = false;
    std::string filter;      // "description|pattern|description|pattern..."
    std::string defaultName; // pre-fills the name
    std::string folder;      // start folder, "" for none
    std::string caption;     // "" for none
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // Modal: false when the dialog cannot be shown (*answer then cancels).
    virtual bool ShowModal(const DialogSpec& spec, DialogAnswer* answer) = 0;
    // Modeless: opens the dialog and returns; false when it cannot be shown.
    virtual bool Open(const DialogSpec& spec) = 0;
    // The open dialog's answer once given (the dialog closes); false while
    // it waits.
    virtual bool Poll(DialogAnswer* answer) = 0;
    // Closes the open dialog unanswered.
    virtual void Close() = 0;
    // Modal file chooser: true and the chosen path, false on cancel.
    virtual bool ChooseFile(const FileDialogSpec& spec, std::string* path) = 0;
};

// The provider in use: the SDL one when a display exists, else the console.
DialogProvider& Dialog_Provider();
// Replaces the provider (tests script answers through one); null restores.
void Dialog_SetProvider(DialogProvider* provider);

// The console provider's answers for a dialog kind (message OK, the rest
// cancel), with the caption and text written to standard error.
DialogAnswer Dialog_ConsoleAnswer(const DialogSpec& spec);

// The save dialog's default extension: the text after the first "." that
// follows the first "|" of the filter, up to the next "|" ("txt" of
// "Text|*.txt|All|*.*"); "" when the filter has none.
std::string Dialog_DefaultExtension(const std::string& filter);
// The zenity arguments of a file chooser (after the program name).
std::vector<std::string> Dialog_ZenityArguments(const FileDialogSpec& spec);
// A saved path whose last component has no "." gets ".extension" (unless the
// extension is "" or a pattern).
std::string Dialog_WithDefaultExtension(const std::string& path, const std::string& extension);
