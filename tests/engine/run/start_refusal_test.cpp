// The engine's start-up against files that are not a whole game, each run in
// a child process (this binary again, running StartRefusalChild.Run on one
// command line): exit status 1, the reason on standard error, no crash, no
// hang (a timeout kills the child), no allocation above a cap. The valid
// samples load, run and end with status 0 (their first room's creation code
// ends the game).
//
// The cap: in sanitized builds no single allocation above 1 GiB
// (ASAN_OPTIONS max_allocation_size_mb=1024, allocator_may_return_null=0,
// which makes ASan stop the child); in plain builds 4 GiB of address space
// (RLIMIT_AS; ASan cannot start under one). Children that run -headless
// also keep LeakSanitizer's exit check in sanitized builds, so a refusal
// that skips the shutdown shows as leaks.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "engine/runtime/room_change.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/sample_games.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kChildEnv = "ENGINE_START_REFUSAL_ARGS"; // the arguments, one per line
constexpr int kTimeoutSeconds = 120;
constexpr uint64_t kAddressSpaceCap = 4ull << 30;
constexpr const char* kAllocationCap = "max_allocation_size_mb=1024:allocator_may_return_null=0";

struct ChildRun {
    int exitCode = -1; // -1: ended by a signal or killed
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs StartRefusalChild.Run with args (after the program name) and env
// (NAME=value entries) in a child process, reading both of its outputs until
// it ends or the timeout kills it.
ChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    ChildRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    std::string joined;
    for (const std::string& arg : args) joined += arg + "\n";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        setenv(kChildEnv, joined.c_str(), 1);
        for (const std::string& entry : env) putenv(strdup(entry.c_str()));
        if (kSanitized) {
            const char* inherited = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(inherited ? inherited : "") + (inherited ? ":" : "") + kAllocationCap;
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        } else {
            const rlimit limit{kAddressSpaceCap, kAddressSpaceCap};
            setrlimit(RLIMIT_AS, &limit);
        }
        execl("/proc/self/exe", "engine_tests", "--gtest_filter=StartRefusalChild.Run", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

// The lines of text that begin with prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A file of size bytes that holds only the first bytes of head (the rest a
// hole, so no disk is used): a FORM header whose length is not the size.
void WriteSparse(const std::filesystem::path& path, const std::vector<uint8_t>& head, uintmax_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head.data()), 64);
    std::filesystem::resize_file(path, size);
}

// A path that exists but cannot be opened for reading, or "" when this
// process can read anything (root) and the system offers no such file.
std::string UnreadablePath(const std::filesystem::path& folder)
{
    const std::filesystem::path locked = folder / "locked.win";
    std::ofstream(locked) << "FORM";
    chmod(locked.c_str(), 0);
    if (std::FILE* file = std::fopen(locked.c_str(), "rb")) {
        std::fclose(file);
        // Root reads any file; a write-only kernel setting refuses it too.
        const char* writeOnly = "/proc/sys/vm/drop_caches";
        std::FILE* setting = std::fopen(writeOnly, "rb");
        if (setting) std::fclose(setting);
        return setting || !std::filesystem::exists(writeOnly) ? "" : writeOnly;
    }
    return locked.string();
}

class StartRefusalTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("start_refusal_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = folder / (name + ".win");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder;
};

} // namespace

// The child: runs the engine's start-up on the arguments the parent gave
// and ends the process with its exit code (LeakSanitizer checks at exit).
TEST(StartRefusalChild, Run)
{
    const char* args = std::getenv(kChildEnv);
    if (!args) GTEST_SKIP() << "runs only as the child of StartRefusalTest";
    std::vector<std::string> texts = {"game"};
    for (const char* p = args; *p;) {
        const char* end = std::strchr(p, '\n');
        texts.emplace_back(p, end ? size_t(end - p) : std::strlen(p));
        p = end ? end + 1 : p + std::strlen(p);
    }
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    // A run with a window starts the GL driver, whose threads the exit-time
    // leak check cannot stop; the -headless runs keep the check.
    if (std::find(texts.begin(), texts.end(), "-headless") == texts.end()) Test_MarkGlDriverStarted();
    CompiledCode_SetInfo(&SampleGames_CodeInfo());
    g_SampleRoomCreation = [] { Command_GameEnd(); };
    const int rc = Start_Run(int(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(rc);
}

TEST_F(StartRefusalTest, EveryClassOfBadFileIsRefusedWithItsReason)
{
    struct Case {
        std::string label;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int exitCode;
        std::string report; // the start of the one report line on standard error; empty: none
        std::string reason; // words that line holds after it
    };
    std::vector<Case> cases;
    const std::string display = "SDL_VIDEODRIVER=offscreen";
    for (const SampleGame& game : SampleGames_Valid()) {
        cases.push_back({"valid " + game.name, {"-game", Write(game.name, game.bytes)}, {display}, 0, "", ""});
    }
    for (const SampleGame& game : SampleGames_Refused()) {
        const std::string path = Write(game.name, game.bytes);
        const std::string report = "Bad game file: " + path + ": ";
        cases.push_back({game.name, {"-game", path}, {display}, 1, report, game.reason});
        if (game.needsDevice) continue;
        // Start-up refuses it as well with -headless, before any window.
        cases.push_back({game.name + " headless", {"-headless", "-game", path}, {}, 1, report, game.reason});
    }
    // What is no game file at all, and files too large to be one.
    const std::string missing = (folder / "missing.win").string();
    cases.push_back({"missing", {"-game", missing}, {display}, 1, "Unable to find game!!: " + missing,
                     " (No such file or directory)"});
    std::filesystem::create_directories(folder / "folder.win");
    const std::string directory = (folder / "folder.win").string();
    cases.push_back({"a directory", {"-game", directory}, {display}, 1, "Unable to find game!!: " + directory,
                     " (a directory, not a file)"});
    const std::string empty = Write("empty", {});
    cases.push_back({"0 bytes", {"-game", empty}, {display}, 1, "Unable to find game!!: " + empty, " (0 bytes)"});
    const std::string locked = UnreadablePath(folder);
    if (!locked.empty()) {
        cases.push_back({"permission denied", {"-game", locked}, {display}, 1, "Unable to find game!!: " + locked,
                         " (Permission denied)"});
    }
    const std::vector<uint8_t> small = SampleGame_Small();
    const std::string big = (folder / "3GiB.win").string();
    WriteSparse(big, small, 3ull << 30);
    const std::string formLength = "FORM length " + std::to_string(small.size() - 8);
    cases.push_back({"3 GiB", {"-game", big}, {display}, 1, "Bad game file: " + big + ": ",
                     formLength + " + 8 is not the file size 3221225472"});
    const std::string huge = (folder / "64GiB.win").string();
    WriteSparse(huge, small, 64ull << 30);
    cases.push_back({"64 GiB", {"-game", huge}, {display}, 1, "Bad game file: " + huge + ": ",
                     formLength + " + 8 is not the file size 68719476736"});
    // A start-up that cannot open its window says why and fails.
    cases.push_back({"no video driver", {"-game", Write("small-game", small)}, {"SDL_VIDEODRIVER=bogus"}, 1,
                     "Failed to create mainwindow: ", "bogus"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildRun run = RunChild(c.args, c.env);
        EXPECT_FALSE(run.timedOut) << "hangs";
        EXPECT_EQ(run.signal, 0) << "crashed\n" << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const size_t reports = LinesStartingWith(run.err, "Bad game file").size() +
                               LinesStartingWith(run.err, "Unable to find game").size() +
                               LinesStartingWith(run.err, "Failed to").size();
        if (c.report.empty()) {
            EXPECT_EQ(reports, 0u) << run.err;
            continue;
        }
        // One report, with the reason.
        EXPECT_EQ(reports, 1u) << run.err;
        const std::vector<std::string> lines = LinesStartingWith(run.err, c.report);
        EXPECT_EQ(lines.size(), 1u) << run.err;
        if (lines.size() == 1) {
            EXPECT_NE(lines[0].find(c.reason, c.report.size()), std::string::npos) << lines[0];
        }
        EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
    }
}
