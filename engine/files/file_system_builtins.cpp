// The built-ins on files, folders and file names: existence, delete, rename,
// copy, folders, the file search and the filename_* texts.
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_builtin_routines.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/file_tables.h"
#include "engine/files/path_text.h"
#include "engine/files/save_area.h"
#include "platform/system/file_system.h"

namespace {

constexpr int32_t kAttributeMask = 0x37;

// The names the last file_find_first found, and where file_find_next stands.
struct FileSearch {
    std::vector<std::string> names;
    size_t index = 0;
    bool active = false;
};
FileSearch g_search;

void SetBool(RValue* result, bool value)
{
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

// An entry passes when it is a folder and attr asks for folders, or it is a
// file and attr asks for nothing but folders or shares a bit with it.
bool PassesFilter(int32_t attributes, int32_t attr)
{
    if (attributes & PLATFORM_ATTR_FOLDER) return (attr & PLATFORM_ATTR_FOLDER) != 0;
    if (attr & ~PLATFORM_ATTR_FOLDER) return (attributes & kAttributeMask & attr) != 0;
    return true;
}

void SearchIn(const std::string& mask, int32_t attr)
{
    if (mask.empty()) return;
    std::string folder = Path_ExtractDirectory(mask.c_str(), false);
    if (folder.empty()) folder = mask[0] == '/' ? "/" : ".";
    std::vector<PlatformFolderEntry> entries;
    Platform_ListFolder(folder.c_str(), Filename_GetName(mask.c_str()).c_str(), &entries);
    for (const PlatformFolderEntry& entry : entries) {
        if (!PassesFilter(entry.attributes, attr)) continue;
        bool known = false;
        for (const std::string& name : g_search.names) known = known || name == entry.name;
        if (!known) g_search.names.push_back(entry.name);
    }
}

// A null text, which only a string value without text can give.
bool IsNullText(const RValue& value)
{
    return value.Kind() == VALUE_STRING && !RValue_GetString(value);
}

bool EndsWithSeparator(const std::string& text)
{
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

} // namespace

bool File_FindExisting(const char* name, std::string* path)
{
    path->clear();
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_MapSavePath(name, path);
    } else if (LoadSave_ReadFileExists(name)) {
        LoadSave_MapReadPath(name, path);
    }
    return !path->empty();
}

void File_ResetSearch()
{
    g_search = FileSearch{};
}

void F_file_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = QXGS(args, 0);
    SetBool(result, LoadSave_ReadFileExists(name) || LoadSave_SaveFileExists(name));
}

void F_file_delete(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = QXGS(args, 0);
    SetBool(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name));
}

void F_file_rename(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* from = QXGS(args, 0);
    const char* to = QXGS(args, 1);
    SetBool(result, false);
    if (!LoadSave_SaveFileExists(from)) return;
    const std::string source = LoadSave_SavePath(from);
    const std::string target = LoadSave_SavePath(to);
    SetBool(result, !source.empty() && !target.empty() && Platform_Rename(source.c_str(), target.c_str()));
}

void F_file_copy(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const char* from = QXGS(args, 0);
    const char* to = QXGS(args, 1);
    std::string source;
    size_t length = 0;
    void* bytes = File_FindExisting(from, &source) ? LoadSave_LoadWholeFile(source.c_str(), &length) : nullptr;
    if (!bytes) {
        g_OutputConsole.Output("Unable to open source file %s\n", from);
        return;
    }
    // Written whole and atomically, like every save.
    const std::string target = LoadSave_SavePath(to);
    const bool written = !target.empty() && LoadSave_WriteFile(target.c_str(), bytes, length);
    MemoryManager::Free(bytes);
    if (!written) {
        g_OutputConsole.Output("Unable to open destination file %s\n", to);
        return;
    }
    RValue_SetReal(result, 0.0);
}

void F_directory_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = QXGS(args, 0);
    const std::string saved = LoadSave_SavePath(name);
    if (!saved.empty() && Directory_Exists(saved.c_str())) return SetBool(result, true);
    const std::string read = LoadSave_ReadPath(name);
    SetBool(result, !read.empty() && Directory_Exists(read.c_str()));
}

void F_directory_create(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string path = LoadSave_SavePath(QXGS(args, 0));
    SetBool(result, !path.empty() && Directory_Create(path.c_str()));
}

void F_directory_destroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string path = LoadSave_SavePath(QXGS(args, 0));
    if (path.empty()) return;
    // The save area itself holds every save: never removed from a script.
    const std::string root = Platform_ResolvePath(Path_Normalize(LoadSave_GetSaveArea()));
    if (Platform_ResolvePath(path) == root) {
        g_OutputConsole.Output("Error! not allowing directory_destroy of the save area '%s'.\n", path.c_str());
        return;
    }
    if (!Directory_Delete(path.c_str())) g_OutputConsole.Output("Unable to remove folder %s\n", path.c_str());
}

void F_file_find_first(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    File_ResetSearch();
    const char* mask = QXGS(args, 0);
    const int32_t attr = QXGI32(args, 1);
    SearchIn(LoadSave_SavePath(mask), attr);
    SearchIn(LoadSave_ReadPath(mask), attr);
    g_search.active = !g_search.names.empty();
    RValue_SetString(result, g_search.active ? g_search.names[0].c_str() : "");
}

void F_file_find_next(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const bool more = g_search.active && g_search.index + 1 < g_search.names.size();
    if (more) ++g_search.index;
    RValue_SetString(result, more ? g_search.names[g_search.index].c_str() : "");
}

void F_file_find_close(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (g_search.active) File_ResetSearch();
}

void F_file_attributes(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::string path;
    const int32_t attributes = File_FindExisting(QXGS(args, 0), &path) ? Platform_FileAttributes(path.c_str()) : 0;
    RValue_SetReal(result, attributes > 0 ? attributes & kAttributeMask : 0);
}

void F_filename_name(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(result, Filename_GetName(QXGS(args, 0)).c_str());
}

void F_filename_path(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IsNullText(args[0])) {
        Error_Raise("null string passed to filename_path");
        return;
    }
    const char* name = QXGS(args, 0);
    std::string path = Path_ExtractDirectory(name, true);
    if (path.empty()) {
        std::string mapped;
        if (!File_FindExisting(name, &mapped)) return RValue_SetString(result, "");
        path = Path_ExtractDirectory(mapped.c_str(), true);
    }
    if (!EndsWithSeparator(path)) path += '/';
    RValue_SetString(result, path.c_str());
}

void F_filename_dir(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IsNullText(args[0])) {
        Error_Raise("null string passed to filename_dir");
        return;
    }
    const char* name = QXGS(args, 0);
    std::string folder = Path_ExtractDirectory(name, false);
    if (folder.empty()) {
        std::string mapped;
        if (!File_FindExisting(name, &mapped)) return RValue_SetString(result, "");
        folder = Path_ExtractDirectory(mapped.c_str(), false);
    }
    if (folder.size() > 1 && EndsWithSeparator(folder)) folder.pop_back();
    RValue_SetString(result, folder.c_str());
}

void F_filename_drive(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(result, Filename_GetDrive(QXGS(args, 0)).c_str());
}

void F_filename_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(result, Filename_GetExtension(QXGS(args, 0)).c_str());
}

void F_filename_change_ext(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(result, Filename_ChangeExtension(QXGS(args, 0), QXGS(args, 1)).c_str());
}
