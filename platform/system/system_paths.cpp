#include "platform/system/system_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// An absolute folder from the environment variable, with a trailing '/'.
std::string AbsoluteFolderFromEnv(const char* variable, const char* suffix)
{
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return {};
    std::string folder = value;
    if (folder.back() != '/') folder += '/';
    folder += suffix;
    return folder;
}

} // namespace

std::string Platform_ExecutablePath()
{
    // readlink does not terminate and truncates silently: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (size_t(length) < buffer.size()) return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool Platform_IsSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Platform_UserDataFolder()
{
    std::string folder = AbsoluteFolderFromEnv("XDG_DATA_HOME", "");
    if (folder.empty()) folder = AbsoluteFolderFromEnv("HOME", ".local/share/");
    return folder;
}

std::string Platform_SaveArea(std::string_view gameName)
{
    if (!Platform_IsSafePathComponent(gameName)) return {};
    std::string root = Platform_UserDataFolder();
    if (root.empty()) return {};
    root.append(gameName);
    root += '/';
    return root;
}

const std::string& Platform_TempDirectory()
{
    static const std::string folder = [] {
        std::string fromEnv = AbsoluteFolderFromEnv("TMPDIR", "");
        return fromEnv.empty() ? std::string("/tmp/") : fromEnv;
    }();
    return folder;
}
