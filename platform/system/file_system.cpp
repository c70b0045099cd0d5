#include "platform/system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(ENGINE_TESTING_HOOKS)
void (*g_writeFault)() = nullptr;
#endif

int32_t AttributesOf(const struct stat& st, const char* name, bool writable)
{
    int32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= PLATFORM_ATTR_FOLDER;
    if (S_ISREG(st.st_mode)) attributes |= PLATFORM_ATTR_ARCHIVE;
    if (!writable) attributes |= PLATFORM_ATTR_READONLY;
    if (name[0] == '.') attributes |= PLATFORM_ATTR_HIDDEN;
    return attributes;
}

// The last component of path (the whole path when it holds no '/').
const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool WriteAll(int fd, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t wrote = write(fd, at, length);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += wrote;
        length -= size_t(wrote);
    }
    return true;
}

bool RemoveTreeAt(int parentFd, const char* name)
{
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(dir)) {
        const char* child = entry->d_name;
        if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
        struct stat st;
        if (fstatat(fd, child, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        // A link to a folder is a link: unlinked, its target untouched.
        ok = S_ISDIR(st.st_mode) ? RemoveTreeAt(fd, child) : unlinkat(fd, child, 0) == 0;
        if (!ok) break;
    }
    closedir(dir);
    return ok && unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

PlatformFileKind Platform_FileKind(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) {
        return path && Platform_PathPresent(path) ? PlatformFileKind::Other : PlatformFileKind::None;
    }
    if (S_ISREG(st.st_mode)) return PlatformFileKind::File;
    if (S_ISDIR(st.st_mode)) return PlatformFileKind::Folder;
    return PlatformFileKind::Other;
}

bool Platform_PathPresent(const char* path)
{
    struct stat st;
    return path && lstat(path, &st) == 0;
}

std::string Platform_CurrentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string Platform_ResolvePath(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/') return {};
    std::string existing = absolutePath;
    std::string rest;
    for (;;) {
        char buffer[PATH_MAX];
        if (realpath(existing.c_str(), buffer)) {
            std::string resolved = buffer;
            if (!rest.empty()) {
                if (resolved.back() != '/') resolved += '/';
                resolved += rest;
            }
            return resolved;
        }
        if (errno != ENOENT && errno != ENOTDIR) return {};
        // Present but not resolvable: a dangling or looping link.
        if (Platform_PathPresent(existing.c_str()) || existing == "/") return {};
        const size_t cut = existing.find_last_of('/');
        const std::string component = existing.substr(cut + 1);
        rest = rest.empty() ? component : component + "/" + rest;
        existing = cut == 0 ? std::string("/") : existing.substr(0, cut);
    }
}

bool Platform_MakeFolder(const char* path)
{
    if (mkdir(path, 0777) == 0) return true;
    return errno == EEXIST && Platform_FileKind(path) == PlatformFileKind::Folder;
}

bool Platform_WriteFileAtomic(const char* path, const void* bytes, size_t length)
{
    if (!path || !*path) return false;
    const char* base = BaseName(path);
    const std::string folder(path, size_t(base - path));
    std::string temporary = folder + "." + base + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    struct stat old;
    const bool replacing = stat(path, &old) == 0 && S_ISREG(old.st_mode);
    bool ok = fchmod(fd, replacing ? old.st_mode & 07777 : 0644) == 0;
    ok = ok && WriteAll(fd, bytes, length) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
#if defined(ENGINE_TESTING_HOOKS)
    if (ok && g_writeFault) g_writeFault();
#endif
    ok = ok && std::rename(temporary.c_str(), path) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

bool Platform_RemoveFile(const char* path)
{
    return path && unlink(path) == 0;
}

bool Platform_Rename(const char* from, const char* to)
{
    return from && to && std::rename(from, to) == 0;
}

bool Platform_RemoveTree(const char* path)
{
    return path && *path && RemoveTreeAt(AT_FDCWD, path);
}

int32_t Platform_FileAttributes(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return -1;
    return AttributesOf(st, BaseName(path), access(path, W_OK) == 0);
}

bool Platform_ListFolder(const char* folder, const char* pattern, std::vector<PlatformFolderEntry>* out)
{
    DIR* dir = opendir(folder);
    if (!dir) return false;
    const char* match = std::strcmp(pattern, "*.*") == 0 ? "*" : pattern;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (fnmatch(match, name, 0) != 0) continue;
        struct stat st;
        if (fstatat(fd, name, &st, 0) != 0 && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        out->push_back({name, AttributesOf(st, name, faccessat(fd, name, W_OK, 0) == 0)});
    }
    closedir(dir);
    return true;
}

#if defined(ENGINE_TESTING_HOOKS)
void Platform_TestSetWriteFault(void (*beforeRename)())
{
    g_writeFault = beforeRename;
}
#endif
