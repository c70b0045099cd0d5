#include "engine/files/save_area.h"

#include <sys/stat.h>

#include <string>

#include "engine/core/memory_manager.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/path_text.h"
#include "platform/system/file_system.h"

namespace {

constexpr size_t kReadBufferSize = 32768;

} // namespace

bool LoadSave_ReadFileExists(const char* name)
{
    const std::string path = LoadSave_ReadPath(name);
    return !path.empty() && LoadSave_CanRead(path.c_str());
}

bool LoadSave_SaveFileExists(const char* name)
{
    const std::string path = LoadSave_SavePath(name);
    return !path.empty() && LoadSave_CanRead(path.c_str());
}

void* LoadSave_ReadFile(const char* name, size_t* length)
{
    const std::string path = LoadSave_ReadPath(name);
    if (length) *length = 0;
    return path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), length);
}

void* LoadSave_ReadSaveFile(const char* name, size_t* length)
{
    const std::string path = LoadSave_SavePath(name);
    if (length) *length = 0;
    return path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), length);
}

void* LoadSave_LoadWholeFile(const char* path, size_t* length)
{
    if (length) *length = 0;
    std::FILE* file = LoadSave_OpenFile(path, "rb");
    if (!file) return nullptr;
    struct stat st;
    // A folder or a device opens too; only a regular file has a whole.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, kReadBufferSize);
    const size_t size = size_t(st.st_size);
    char* block = static_cast<char*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, false));
    const size_t got = std::fread(block, 1, size, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        MemoryManager::Free(block);
        return nullptr;
    }
    // A file that shrank meanwhile gives what was there.
    block[got] = '\0';
    if (length) *length = got;
    return block;
}

bool LoadSave_WriteFile(const char* name, const void* bytes, size_t length)
{
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return false;
    LoadSave_CreateFolders(path.c_str());
    return Platform_WriteFileAtomic(path.c_str(), bytes, length);
}

bool LoadSave_DeleteFile(const char* name)
{
    const std::string path = LoadSave_SavePath(name);
    return !path.empty() && Platform_RemoveFile(path.c_str());
}

std::FILE* LoadSave_OpenFile(const char* path, const char* mode)
{
    return path && *path && mode ? std::fopen(path, mode) : nullptr;
}

bool LoadSave_CanRead(const char* path)
{
    if (Platform_FileKind(path) != PlatformFileKind::File) return false;
    std::FILE* file = LoadSave_OpenFile(path, "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

void LoadSave_CreateFolders(const char* path)
{
    const std::string folder = Path_ExtractDirectory(path, false);
    if (!folder.empty()) Directory_Create(folder.c_str());
}

void LoadSave_ApplyOptions() {}

void LoadSave_Shutdown() {}

bool File_Exists(const char* path)
{
    return Platform_FileKind(path) == PlatformFileKind::File;
}

bool Directory_Exists(const char* path)
{
    return Platform_FileKind(path) == PlatformFileKind::Folder;
}

bool Directory_Create(const char* path)
{
    if (!path || !*path) return false;
    std::string folder = path;
    if (folder.size() >= 2 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder == "/" || Directory_Exists(folder.c_str())) return true;
    std::string parent = Path_ExtractDirectory(folder.c_str(), false);
    if (parent.empty()) {
        // Only the root stands before a leading separator.
        if (folder[0] != '/') return false;
        parent = "/";
    }
    return Directory_Create(parent.c_str()) && Platform_MakeFolder(folder.c_str());
}

bool Directory_Delete(const char* path)
{
    return Platform_RemoveTree(path);
}
