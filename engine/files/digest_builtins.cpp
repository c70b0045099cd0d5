#include "engine/files/digest_builtins.h"

#include <cstdio>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/rvalue.h"
#include "engine/core/utf8.h"
#include "engine/files/digest.h"
#include "engine/files/file_handle.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"

namespace {

constexpr size_t kFileChunk = 2048;

// One digest kind behind one interface: feed, then the hexadecimal text.
class Md5 {
public:
    Md5() { MD5Init(&m_context); }
    void Add(const void* bytes, size_t length) { MD5Update(&m_context, bytes, length); }
    std::string Hex()
    {
        MD5Final(&m_context);
        std::string text;
        char two[3];
        for (uint8_t byte : m_context.digest) {
            std::snprintf(two, sizeof two, "%02x", byte);
            text += two;
        }
        return text;
    }

private:
    MD5Context m_context;
};

class Sha1 {
public:
    Sha1() { SHA1Reset(&m_context); }
    void Add(const void* bytes, size_t length) { SHA1Input(&m_context, bytes, length); }
    std::string Hex()
    {
        if (!SHA1Result(&m_context)) return {};
        char text[41];
        std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", m_context.H0, m_context.H1, m_context.H2,
                      m_context.H3, m_context.H4);
        return text;
    }

private:
    SHA1Context m_context;
};

// The text's 16-bit units, two little-endian bytes each.
std::vector<uint8_t> UnicodeBytes(const char* text)
{
    std::vector<unsigned short> units(size_t(UTF8_Length(text)) * 2 + 1);
    const int count = Platform_UTF8ToUTF16(text, units.data());
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(units[size_t(i)] & 0xFF));
        bytes.push_back(uint8_t(units[size_t(i)] >> 8));
    }
    return bytes;
}

// The file's digest: the save area's copy read in chunks, else the game
// folder's read whole; false when the file is found nowhere.
template <class Digest>
bool AddFile(Digest* digest, const char* name)
{
    if (LoadSave_SaveFileExists(name)) {
        std::FILE* file = LoadSave_OpenFile(LoadSave_SavePath(name).c_str(), "rb");
        if (!file) return false;
        char chunk[kFileChunk];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) digest->Add(chunk, got);
        std::fclose(file);
        return true;
    }
    if (!LoadSave_ReadFileExists(name)) return false;
    LoadSaveFile* file = LoadSave_FOpen(name, "rb");
    if (!file) return false;
    digest->Add(file->bytes.data(), file->bytes.size());
    LoadSave_FClose(file);
    return true;
}

template <class Digest>
void StringDigest(RValue* result, const char* text, bool unicode)
{
    Digest digest;
    if (unicode) {
        const std::vector<uint8_t> bytes = UnicodeBytes(text);
        digest.Add(bytes.data(), bytes.size());
    } else {
        digest.Add(text, std::char_traits<char>::length(text));
    }
    RValue_SetString(result, digest.Hex().c_str());
}

template <class Digest>
void FileDigest(RValue* result, const char* name)
{
    Digest digest;
    RValue_SetString(result, AddFile(&digest, name) ? digest.Hex().c_str() : "");
}

} // namespace

std::string Digest_MD5Hex(const void* bytes, size_t length)
{
    Md5 digest;
    digest.Add(bytes, length);
    return digest.Hex();
}

std::string Digest_SHA1Hex(const void* bytes, size_t length)
{
    Sha1 digest;
    digest.Add(bytes, length);
    return digest.Hex();
}

void F_md5_string_unicode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    StringDigest<Md5>(result, QXGS(args, 0), true);
}

void F_md5_string_utf8(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    StringDigest<Md5>(result, QXGS(args, 0), false);
}

void F_md5_file(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FileDigest<Md5>(result, QXGS(args, 0));
}

void F_sha1_string_unicode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    StringDigest<Sha1>(result, QXGS(args, 0), true);
}

void F_sha1_string_utf8(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    StringDigest<Sha1>(result, QXGS(args, 0), false);
}

void F_sha1_file(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FileDigest<Sha1>(result, QXGS(args, 0));
}
