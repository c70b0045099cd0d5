#include "engine/files/file_sandbox.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/engine_variables.h"
#include "engine/files/path_text.h"
#include "platform/system/file_system.h"

namespace {

struct AllowEntry {
    std::string path; // normalised
    bool folder;
};

struct Sandbox {
    std::string saveArea;
    std::string gameDataFolder;
    bool unrestricted = false;
    std::vector<AllowEntry> readList;
    std::vector<AllowEntry> saveList;
};
Sandbox g_sandbox;
// Guards the allow lists: the loader thread reads them while the main
// thread may add to them.
std::mutex g_listLock;

void Refuse(const std::string& path)
{
    g_OutputConsole.Output("Error! not allowing file operation with filename '%s'.\n", path.c_str());
}

bool Listed(const std::vector<AllowEntry>& list, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_listLock);
    for (const AllowEntry& entry : list) {
        if (entry.folder ? Path_IsUnder(path, entry.path) : path == entry.path) return true;
    }
    return false;
}

void Allow(std::vector<AllowEntry>* list, const char* path, bool folder)
{
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(g_listLock);
    list->push_back({Path_MakeAbsolute(path, Platform_CurrentDirectory()), folder});
}

// name made absolute against the working directory and cleaned; false when
// the name or the result would not fit a system path (refused, never cut).
bool FullPath(const char* name, std::string* full)
{
    if (std::strlen(name) >= PATH_MAX) {
        *full = name;
        return false;
    }
    const std::string cwd = Platform_CurrentDirectory();
    if (cwd.empty()) {
        *full = name;
        return false;
    }
    *full = Path_MakeAbsolute(name, cwd);
    return full->size() < PATH_MAX;
}

// A folder text as a path for Path_IsUnder; "" stays "" (matches nothing).
bool Under(const std::string& path, const std::string& folder)
{
    return !folder.empty() && Path_IsUnder(path, folder);
}

std::string Join(const std::string& folder, const std::string& rest)
{
    std::string out = folder;
    if (!out.empty() && out.back() != '/') out += '/';
    out += rest;
    return Path_Normalize(out);
}

// After every symlink is resolved the path still lies under root.
bool StaysUnder(const std::string& path, const std::string& root)
{
    const std::string realRoot = Platform_ResolvePath(Path_Normalize(root));
    const std::string realPath = Platform_ResolvePath(path);
    return !realRoot.empty() && !realPath.empty() && Path_IsUnder(realPath, realRoot);
}

} // namespace

void LoadSave_SetFolders(const std::string& saveArea, const std::string& gameDataFolder)
{
    g_sandbox.saveArea = saveArea;
    g_sandbox.gameDataFolder = gameDataFolder;
}

const std::string& LoadSave_GetSaveArea()
{
    return g_sandbox.saveArea;
}

const std::string& LoadSave_GetGameDataFolder()
{
    return g_sandbox.gameDataFolder;
}

void LoadSave_SetUnrestrictedAccess(bool unrestricted)
{
    g_sandbox.unrestricted = unrestricted;
}

void LoadSave_AllowRead(const char* path, bool folder)
{
    Allow(&g_sandbox.readList, path, folder);
}

void LoadSave_AllowSave(const char* path, bool folder)
{
    Allow(&g_sandbox.saveList, path, folder);
}

int32_t LoadSave_MapReadPath(const char* name, std::string* out)
{
    out->clear();
    if (!name) return -1;
    std::string full;
    if (!FullPath(name, &full)) {
        Refuse(full);
        return 0;
    }
    const Sandbox& s = g_sandbox;
    // The save area's files are read through the save mapping.
    if (Under(full, s.saveArea)) return 0;
    const std::string cwd = Platform_CurrentDirectory();
    const std::string gameFolder = WorkingDirectory_Get();
    std::string mapped;
    if (Under(full, cwd) && !s.gameDataFolder.empty()) {
        mapped = Under(full, s.gameDataFolder) ? full : Join(s.gameDataFolder, Path_RestUnder(full, cwd));
    } else if (Under(full, gameFolder) && !s.gameDataFolder.empty()) {
        mapped = Join(s.gameDataFolder, Path_RestUnder(full, gameFolder));
    } else if (s.unrestricted || Listed(s.readList, full)) {
        *out = full;
        return 0;
    } else {
        Refuse(full);
        return 0;
    }
    if (!StaysUnder(mapped, s.gameDataFolder)) {
        Refuse(mapped);
        return 0;
    }
    *out = mapped;
    return 0;
}

int32_t LoadSave_MapSavePath(const char* name, std::string* out)
{
    out->clear();
    if (!name || !*name) return -1;
    std::string full;
    if (!FullPath(name, &full)) {
        Refuse(full);
        return 0;
    }
    const Sandbox& s = g_sandbox;
    const bool listed = Listed(s.saveList, full);
    const std::string cwd = Platform_CurrentDirectory();
    const std::string gameFolder = WorkingDirectory_Get();
    std::string mapped;
    if (s.saveArea.empty()) {
        // No save area: nothing is written inside the sandbox.
    } else if (Under(full, s.saveArea)) {
        mapped = full;
    } else if (Under(full, cwd)) {
        mapped = Join(s.saveArea, Path_RestUnder(full, cwd));
    } else if (Under(full, gameFolder)) {
        mapped = Join(s.saveArea, Path_RestUnder(full, gameFolder));
    }
    if (mapped.empty()) {
        if (s.unrestricted || listed) {
            *out = full;
        } else {
            Refuse(full);
        }
        return 0;
    }
    if (!StaysUnder(mapped, s.saveArea)) {
        Refuse(mapped);
        return 0;
    }
    if (listed) g_OutputConsole.Output("Warning! Save location - redirected to: '%s'\n", mapped.c_str());
    *out = mapped;
    return 0;
}

std::string LoadSave_ReadPath(const char* name)
{
    std::string path;
    LoadSave_MapReadPath(name, &path);
    return path;
}

std::string LoadSave_SavePath(const char* name)
{
    std::string path;
    LoadSave_MapSavePath(name, &path);
    return path;
}

#if defined(ENGINE_TESTING_HOOKS)
void LoadSave_TestReset()
{
    std::lock_guard<std::mutex> lock(g_listLock);
    g_sandbox = Sandbox{};
}
#endif
