#include "engine/files/zip_extract.h"

#include <zip.h>

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/file_tables.h"
#include "engine/files/save_area.h"

namespace {

constexpr zip_int64_t kMaxEntries = 65536;
constexpr uint64_t kMaxExtractedBytes = uint64_t(1) << 30;

// An absolute name or one with a ".." part could leave the folder.
bool IsUnsafeName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool IsSymlink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Reads the entry whole; false when it would pass the byte budget.
bool ReadEntry(zip_t* archive, zip_uint64_t index, uint64_t* budget, std::vector<char>* bytes)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return true;
    if (stat.size > *budget) return false;
    bytes->assign(size_t(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    size_t got = 0;
    if (file) {
        while (got < bytes->size()) {
            const zip_int64_t n = zip_fread(file, bytes->data() + got, bytes->size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        zip_fclose(file);
    }
    if (got < bytes->size()) g_OutputConsole.Output("read underflow detected\n");
    bytes->resize(got);
    *budget -= got;
    return true;
}

void F_zip_unzip(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0.0);
    const char* zipName = QXGS(args, 0);
    std::string archive;
    if (!File_FindExisting(zipName, &archive)) archive = LoadSave_SavePath(zipName);
    const std::string folder = LoadSave_SavePath(QXGS(args, 1));
    if (folder.empty()) return;
    RValue_SetReal(result, Command_Unzip(archive.c_str(), folder.c_str()));
}

constexpr BuiltinTableRow kRows[] = {
    {"zip_unzip", F_zip_unzip, 2},
};

} // namespace

int32_t Command_Unzip(const char* archivePath, const char* folder)
{
    int error = 0;
    zip_t* archive = archivePath && *archivePath ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        g_ErrorConsole.Output("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > kMaxEntries) {
        g_ErrorConsole.Output("UNZIP: %s holds more than %lld entries; only those are extracted\n", archivePath,
                              static_cast<long long>(kMaxEntries));
    }
    uint64_t budget = kMaxExtractedBytes;
    std::vector<char> bytes;
    for (zip_int64_t i = 0; i < count && i < kMaxEntries; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
        if (!name) continue;
        if (IsUnsafeName(name) || IsSymlink(archive, zip_uint64_t(i))) {
            g_ErrorConsole.Output("UNZIP: skipping the unsafe entry %s\n", name);
            continue;
        }
        const std::string path = std::string(folder) + "/" + name;
        const size_t length = std::string_view(name).size();
        if (name[length - 1] == '/') {
            // A folder entry: the folder, nothing to write.
            const std::string mapped = LoadSave_SavePath(path.c_str());
            if (mapped.empty() || !Directory_Create(mapped.c_str())) {
                g_ErrorConsole.Output("UNZIP: Failed to write compressed file entry :o\n");
            }
            continue;
        }
        if (!ReadEntry(archive, zip_uint64_t(i), &budget, &bytes)) {
            g_ErrorConsole.Output("UNZIP: %s extracts to more than 1 GiB; extraction stopped\n", archivePath);
            break;
        }
        if (!LoadSave_WriteFile(path.c_str(), bytes.data(), bytes.size())) {
            g_ErrorConsole.Output("UNZIP: Failed to write compressed file entry :o\n");
        }
    }
    zip_close(archive);
    return int32_t(count);
}

std::span<const BuiltinTableRow> Zip_BuiltinRows()
{
    return kRows;
}
