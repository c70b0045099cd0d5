#include "platform/system/os_info.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

double Platform_KernelVersion()
{
    utsname name{};
    if (uname(&name) != 0) return -1.0;
    unsigned major = 0, minor = 0;
    if (std::sscanf(name.release, "%u.%u", &major, &minor) != 2) return -1.0;
    return double(major) * 65536.0 + double(minor);
}

std::string Platform_LocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

bool Platform_ReadMachineId(std::string* out)
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        if (!file) continue;
        std::string text;
        std::getline(file, text);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (text.empty()) continue;
        *out = text;
        return true;
    }
    return false;
}

bool Platform_IsNetworkUp()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* at = list; at && !up; at = at->ifa_next) {
        if (!at->ifa_addr || (at->ifa_flags & IFF_LOOPBACK) || !(at->ifa_flags & IFF_UP)) continue;
        up = at->ifa_addr->sa_family == AF_INET || at->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

float Platform_ScreenDpi(bool vertical)
{
    constexpr float kDefault = 96.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return kDefault;
    float diagonal = 0.0f, horizontal = 0.0f, down = 0.0f;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &down) != 0) return kDefault;
    const float dpi = vertical ? down : horizontal;
    return dpi > 0.0f ? dpi : kDefault;
}

std::string Platform_FindOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!program || !*program || !path) return "";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

bool Platform_SpawnDetached(const char* program, const char* const* argv)
{
    pid_t pid = 0;
    // posix_spawnp takes char* const*: the strings are not written.
    if (posix_spawnp(&pid, program, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
