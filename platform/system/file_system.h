// The POSIX file-system calls the engine's file layer stands on: what a path
// names, symlink resolution, one-level folder creation, atomic whole-file
// writes, removal of a folder tree that never follows symlinks, and folder
// listings with a wildcard. Paths are UTF-8 byte strings passed through
// unchanged; nothing here maps or checks a name against the save area (the
// caller did that). Every routine answers failure instead of throwing. Any
// thread; no state except the test build's fault point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PlatformFileKind { None, File, Folder, Other };

// What path names, symlinks followed: a regular file, a folder, something
// else (device, socket, dangling link), or nothing.
PlatformFileKind Platform_FileKind(const char* path);
// True when something stands at path itself (a dangling symlink counts).
bool Platform_PathPresent(const char* path);

// The process's current folder, "" when it cannot be read.
std::string Platform_CurrentDirectory();

// The absolute, lexically clean path with every symlink resolved: the real
// path of path when it exists, else that of its deepest existing folder
// followed by the components that do not exist yet. "" when a component that
// is present cannot be resolved (a dangling or looping link, no permission).
std::string Platform_ResolvePath(const std::string& absolutePath);

// Creates one folder (the parent must exist); true when it exists afterwards.
bool Platform_MakeFolder(const char* path);

// Writes the bytes as the whole file at path: a temporary file in the same
// folder, flushed to disk, then renamed over path, so a crash leaves either
// the old file or the new one. On failure the temporary file is removed and
// the old file stays. A new file gets mode 0644, an existing one keeps its mode.
bool Platform_WriteFileAtomic(const char* path, const void* bytes, size_t length);

bool Platform_RemoveFile(const char* path);
bool Platform_Rename(const char* from, const char* to);

// Removes the folder at path and everything inside it without following any
// symlink (a link is removed, never its target); path itself must be a real
// folder. Stops at the first failure (false).
bool Platform_RemoveTree(const char* path);

// File attribute bits as the file built-ins report them.
constexpr int32_t PLATFORM_ATTR_READONLY = 1;
constexpr int32_t PLATFORM_ATTR_HIDDEN = 2; // the name begins with "."
constexpr int32_t PLATFORM_ATTR_FOLDER = 16;
constexpr int32_t PLATFORM_ATTR_ARCHIVE = 32; // every regular file

// The attribute bits of what path names (symlinks followed), -1 when nothing.
int32_t Platform_FileAttributes(const char* path);

struct PlatformFolderEntry {
    std::string name;
    int32_t attributes;
};
// The entries of folder whose names match pattern (fnmatch, case-sensitive,
// "*" also matching a leading "."; "*.*" matches every name), "." and ".."
// left out, in the order the system lists them. False when the folder cannot
// be opened.
bool Platform_ListFolder(const char* folder, const char* pattern, std::vector<PlatformFolderEntry>* out);

#if defined(ENGINE_TESTING_HOOKS)
// Called by Platform_WriteFileAtomic after the temporary file is written and
// flushed, before the rename; null: none.
void Platform_TestSetWriteFault(void (*beforeRename)());
#endif
