#include "platform/system/dialog_provider.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/dialog_window.h"
#include "platform/system/message_box.h"
#include "platform/system/os_info.h"

extern char** environ;

void DialogAnswer::Wipe()
{
    explicit_bzero(text.data(), text.size());
    explicit_bzero(password.data(), password.size());
    text.clear();
    password.clear();
}

namespace {

// The console provider: every dialog answers at once.
class ConsoleProvider final : public DialogProvider {
public:
    bool ShowModal(const DialogSpec& spec, DialogAnswer* answer) override
    {
        *answer = Dialog_ConsoleAnswer(spec);
        return true;
    }
    bool Open(const DialogSpec& spec) override
    {
        m_answer = Dialog_ConsoleAnswer(spec);
        m_open = true;
        return true;
    }
    bool Poll(DialogAnswer* answer) override
    {
        if (!m_open) return false;
        m_open = false;
        *answer = std::move(m_answer);
        m_answer = DialogAnswer{};
        return true;
    }
    void Close() override { m_open = false; }
    bool ChooseFile(const FileDialogSpec& spec, std::string*) override
    {
        std::fprintf(stderr, "%s file dialog%s%s: cancelled (no display)\n", spec.save ? "save" : "open",
                     spec.caption.empty() ? "" : " ", spec.caption.c_str());
        return false;
    }

private:
    bool m_open = false;
    DialogAnswer m_answer;
};

// Runs zenity with args and reads the path it prints; false on cancel or
// failure.
bool RunZenity(const std::string& zenity, const std::vector<std::string>& args, std::string* path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(zenity.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, zenity.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "Could not start %s: %s\n", zenity.c_str(), std::strerror(spawned));
        return false;
    }
    std::string out;
    char chunk[512];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(chunk, size_t(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return false;
    *path = out;
    return true;
}

// With a display: SDL message boxes for the modal message and question,
// dialog windows of its own for the rest, zenity for files.
class SdlProvider final : public DialogProvider {
public:
    bool ShowModal(const DialogSpec& spec, DialogAnswer* answer) override
    {
        *answer = DialogAnswer{};
        if (spec.kind == DialogKind::Message) {
            Platform_ShowMessage(spec.text.c_str(), spec.caption.c_str());
            answer->ok = true;
            return true;
        }
        if (spec.kind == DialogKind::Question) {
            const SDL_MessageBoxButtonData buttons[] = {
                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            };
            const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, spec.caption.c_str(),
                                            spec.text.c_str(), 2, buttons, nullptr};
            int pressed = 0;
            if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
            answer->ok = pressed == 1;
            return true;
        }
        DialogWindow window;
        if (!window.Open(spec)) return false;
        *answer = window.RunModal();
        return true;
    }
    bool Open(const DialogSpec& spec) override { return Platform_ModelessDialog().Open(spec); }
    bool Poll(DialogAnswer* answer) override
    {
        DialogWindow& window = Platform_ModelessDialog();
        if (!window.IsOpen() || !window.Answered()) return false;
        *answer = window.TakeAnswer();
        window.Close();
        return true;
    }
    void Close() override { Platform_ModelessDialog().Close(); }
    bool ChooseFile(const FileDialogSpec& spec, std::string* path) override
    {
        const std::string zenity = Platform_FindOnPath("zenity");
        if (zenity.empty()) {
            std::fprintf(stderr, "No file dialog: zenity is not installed; cancelled\n");
            return false;
        }
        return RunZenity(zenity, Dialog_ZenityArguments(spec), path);
    }
};

DialogProvider* g_override = nullptr;

} // namespace

DialogProvider& Dialog_Provider()
{
    static ConsoleProvider console;
    static SdlProvider sdl;
    if (g_override) return *g_override;
    if (Platform_HasDisplay()) return sdl;
    return console;
}

void Dialog_SetProvider(DialogProvider* provider)
{
    g_override = provider;
}

DialogAnswer Dialog_ConsoleAnswer(const DialogSpec& spec)
{
    // A login shows its caption only: the defaults may hold a password.
    if (spec.kind == DialogKind::Login) {
        std::fprintf(stderr, "%s: (login)\n", spec.caption.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", spec.caption.c_str(), spec.text.c_str());
    }
    std::fflush(stderr);
    DialogAnswer answer;
    answer.ok = spec.kind == DialogKind::Message;
    return answer;
}

std::string Dialog_DefaultExtension(const std::string& filter)
{
    const size_t bar = filter.find('|');
    if (bar == std::string::npos) return "";
    const size_t dot = filter.find('.', bar + 1);
    if (dot == std::string::npos) return "";
    const size_t end = filter.find('|', dot + 1);
    return filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}

std::string Dialog_WithDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || extension.find_first_of("*?;") != std::string::npos) return path;
    const size_t slash = path.rfind('/');
    const std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (last.empty() || last.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

std::vector<std::string> Dialog_ZenityArguments(const FileDialogSpec& spec)
{
    std::vector<std::string> args{"--file-selection"};
    if (spec.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (!spec.caption.empty()) args.push_back("--title=" + spec.caption);
    std::string start = spec.folder;
    if (!start.empty() && start.back() != '/') start += '/';
    if (!start.empty() || !spec.defaultName.empty()) args.push_back("--filename=" + start + spec.defaultName);
    // Pairs of description and patterns ("*.png;*.jpg" as zenity's spaces).
    size_t at = 0;
    while (at < spec.filter.size()) {
        const size_t bar = spec.filter.find('|', at);
        if (bar == std::string::npos) break;
        const size_t end = spec.filter.find('|', bar + 1);
        const std::string name = spec.filter.substr(at, bar - at);
        std::string patterns = spec.filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        args.push_back("--file-filter=" + name + " | " + patterns);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return args;
}
