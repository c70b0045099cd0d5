// Test support: a dialog provider that answers what the test scripted, in
// order, and records every dialog it was asked to show. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/system/dialog_provider.h"

namespace scripted_dialogs {

// Answers what the test scripted, in order; records what was shown.
class ScriptedProvider final : public DialogProvider {
public:
    std::deque<DialogAnswer> answers;
    std::vector<DialogSpec> shown;
    bool canOpen = true;
    bool open = false;

    bool ShowModal(const DialogSpec& spec, DialogAnswer* answer) override
    {
        shown.push_back(spec);
        return Next(answer);
    }
    bool Open(const DialogSpec& spec) override
    {
        shown.push_back(spec);
        open = canOpen;
        return canOpen;
    }
    bool Poll(DialogAnswer* answer) override
    {
        if (!open || answers.empty()) return false;
        open = false;
        return Next(answer);
    }
    void Close() override { open = false; }
    // The next scripted path, or cancel when none is left.
    std::deque<std::string> files;
    std::vector<FileDialogSpec> fileDialogs;
    bool ChooseFile(const FileDialogSpec& spec, std::string* path) override
    {
        fileDialogs.push_back(spec);
        if (files.empty()) return false;
        *path = files.front();
        files.pop_front();
        return true;
    }

private:
    bool Next(DialogAnswer* answer)
    {
        if (answers.empty()) return false;
        *answer = answers.front();
        answers.pop_front();
        return true;
    }
};

inline DialogAnswer Ok(std::string text = "", std::string password = "")
{
    DialogAnswer a;
    a.ok = true;
    a.text = std::move(text);
    a.password = std::move(password);
    return a;
}
inline DialogAnswer Cancel() { return DialogAnswer{}; }

} // namespace scripted_dialogs
