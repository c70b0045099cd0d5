#include "engine/files/file_handle.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/c_locale.h"
#include "engine/files/save_area.h"

namespace {

// Files are script data with 32-bit sizes: a write that would take one past
// this is refused rather than allocating without bound.
constexpr int64_t kMaxFileSize = 0x7FFFFFFF;

bool Has(const char* mode, char letter)
{
    return std::strchr(mode, letter) != nullptr;
}

bool StartsWithByteOrderMark(const std::vector<uint8_t>& bytes)
{
    return bytes.size() > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

// The characters strtod can take after the white space: signs, digits, the
// point, exponents, hexadecimal digits and prefixes, "inf", "nan(...)".
bool MayBelongToNumber(uint8_t c)
{
    return std::isalnum(c) || c == '+' || c == '-' || c == '.' || c == '_' || c == '(' || c == ')';
}

// Whole file of name, read mapping first; null when found nowhere.
LoadSaveFile* LoadExisting(const char* name)
{
    size_t length = 0;
    void* block = LoadSave_ReadFile(name, &length);
    if (!block) block = LoadSave_ReadSaveFile(name, &length);
    if (!block) return nullptr;
    auto* file = new LoadSaveFile;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    file->bytes.assign(bytes, bytes + length);
    MemoryManager::Free(block);
    return file;
}

} // namespace

LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode)
{
    if (!name || !mode) return nullptr;
    const bool text = Has(mode, 't');
    const bool append = Has(mode, 'a');
    const bool readable = Has(mode, 'r') || append;
    const bool writable = Has(mode, 'w') || append || Has(mode, '+');
    LoadSaveFile* file = readable ? LoadExisting(name) : nullptr;
    if (file && text && StartsWithByteOrderMark(file->bytes)) file->position = 3;
    if (writable) {
        // Read and write without appending: the file stays as it was unless
        // something is written.
        const bool readWrite = readable && !append;
        if (!file) {
            file = new LoadSaveFile;
        } else if (append) {
            file->position = int64_t(file->bytes.size());
        }
        const int64_t size = int64_t(file->bytes.size());
        file->usedSize = readWrite ? size : std::min(size, file->position);
        file->name = name;
        file->writable = true;
        file->writeBack = !readWrite;
    }
    if (file) file->text = text;
    return file;
}

bool LoadSave_FClose(LoadSaveFile* file)
{
    if (!file) return true;
    bool saved = true;
    if (file->writable && file->writeBack) {
        saved = LoadSave_WriteFile(file->name.c_str(), file->bytes.data(), size_t(file->usedSize));
        if (!saved) g_OutputConsole.Output("Unable to save file %s\n", file->name.c_str());
    }
    delete file;
    return saved;
}

int32_t LoadSave_FGetC(LoadSaveFile* file)
{
    const int64_t at = file->position++;
    return at >= 0 && at < int64_t(file->bytes.size()) ? file->bytes[size_t(at)] : -1;
}

size_t LoadSave_FRead(void* destination, size_t size, size_t count, LoadSaveFile* file)
{
    const int64_t available = int64_t(file->bytes.size()) - file->position;
    if (available <= 0 || size == 0) return 0;
    const size_t n = std::min<size_t>(size * count, size_t(available));
    std::memcpy(destination, file->bytes.data() + file->position, n);
    file->position += int64_t(n);
    return n;
}

size_t LoadSave_FWrite(const void* source, size_t size, size_t count, LoadSaveFile* file)
{
    const size_t n = size * count;
    if (n == 0) return 0;
    const int64_t end = file->position + int64_t(n);
    if (n > size_t(kMaxFileSize) || end > kMaxFileSize) {
        g_OutputConsole.Output("Error! file write past %lld bytes refused in %s\n",
                               static_cast<long long>(kMaxFileSize), file->name.c_str());
        return 0;
    }
    if (end > int64_t(file->bytes.size())) file->bytes.resize(size_t(end));
    std::memcpy(file->bytes.data() + file->position, source, n);
    file->position = end;
    file->usedSize = std::max(file->usedSize, end);
    if (file->writable) file->writeBack = true;
    return n;
}

size_t LoadSave_FPutText(LoadSaveFile* file, const char* text)
{
    if (!text || !*text) return 0;
    std::string out;
    for (size_t i = 0; text[i]; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return LoadSave_FWrite(out.data(), 1, out.size(), file);
}

void LoadSave_FReadReal(LoadSaveFile* file, double* value)
{
    *value = 0.0;
    const int64_t size = int64_t(file->bytes.size());
    while (file->position >= 0 && file->position < size && std::isspace(file->bytes[size_t(file->position)])) {
        ++file->position;
    }
    if (file->position < 0 || file->position >= size) return;
    // strtod runs on a terminated copy of the bytes it could take, never
    // past the end of the file.
    int64_t end = file->position;
    while (end < size && MayBelongToNumber(file->bytes[size_t(end)])) ++end;
    const std::string candidate(file->bytes.begin() + file->position, file->bytes.begin() + end);
    char* stop = nullptr;
    const double parsed = CLocale_ParseReal(candidate.c_str(), &stop);
    const int64_t consumed = stop - candidate.c_str();
    if (consumed == 0) return;
    *value = parsed;
    file->position += consumed;
}

int64_t LoadSave_FSeek(LoadSaveFile* file, int64_t offset, int32_t whence)
{
    int64_t target;
    switch (whence) {
    case 0: target = offset; break;
    case 1: target = file->position + offset; break;
    case 2: target = int64_t(file->bytes.size()) + offset; break;
    default: return file->position;
    }
    file->position = std::max<int64_t>(0, target);
    return file->position;
}

int64_t LoadSave_FTell(const LoadSaveFile* file)
{
    return file->position;
}

bool LoadSave_FEof(const LoadSaveFile* file)
{
    return file->position >= int64_t(file->bytes.size());
}

bool LoadSave_FEoln(const LoadSaveFile* file)
{
    if (LoadSave_FEof(file) || file->position < 0) return true;
    const uint8_t c = file->bytes[size_t(file->position)];
    return c == '\r' || c == '\n';
}
