#include "engine/files/highscore.h"

#include <cstring>
#include <string>

#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/files/save_area.h"

namespace {

constexpr char kDefaultName[] = "<nobody>";
constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t kPad = 0xF0;

struct Entry {
    bool hasName = true;
    std::string name = kDefaultName;
    int32_t score = 0;
};

struct Table {
    Entry entries[SCORE_ENTRIES];
    bool changed = false;
    int32_t lastInsert = 0;
};

Table g_table;

size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

void PutInt(std::string* out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out->append(bytes, 4);
}

int32_t GetInt(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The name cut to SCORE_NAME_MAX bytes without splitting a code point, so
// the file never holds a name that would stop its own load.
std::string SavedName(const std::string& name)
{
    if (name.size() <= size_t(SCORE_NAME_MAX)) return name;
    size_t cut = size_t(SCORE_NAME_MAX);
    while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// Reads the records of a file image into the table, stopping at the first
// record that is over-long or runs past the bytes read.
void ReadRecords(const uint8_t* bytes, size_t length)
{
    size_t at = 8;
    for (Entry& entry : g_table.entries) {
        if (length - at < 4) return;
        const int32_t n = GetInt(bytes + at);
        if (n < 0 || n > SCORE_NAME_MAX) return;
        const size_t nameBytes = size_t(n);
        if (length - at - 4 < Padded(nameBytes) + 4) return;
        entry.hasName = nameBytes != 0;
        entry.name.assign(reinterpret_cast<const char*>(bytes + at + 4), nameBytes);
        entry.score = GetInt(bytes + at + 4 + Padded(nameBytes));
        at += 4 + Padded(nameBytes) + 4;
    }
}

} // namespace

void Score_Clear()
{
    Score_ClearTable();
    // A new run starts unchanged: only its own insertions are saved.
    g_table.changed = false;
    g_table.lastInsert = 0;
}

void Score_ClearTable()
{
    for (Entry& entry : g_table.entries) entry = Entry{};
}

void Score_Add(const char* name, int32_t score)
{
    int32_t i = 0;
    while (i < SCORE_ENTRIES && g_table.entries[i].score >= score) ++i;
    if (i == SCORE_ENTRIES) return;
    g_table.lastInsert = i;
    for (int32_t k = SCORE_ENTRIES - 1; k > i; --k) g_table.entries[k] = std::move(g_table.entries[k - 1]);
    g_table.entries[i] = Entry{name != nullptr, name ? name : "", score};
    g_table.changed = true;
}

const char* Score_GetName(int32_t place)
{
    if (place < 1 || place > SCORE_ENTRIES) return nullptr;
    const Entry& entry = g_table.entries[place - 1];
    return entry.hasName ? entry.name.c_str() : nullptr;
}

int32_t Score_GetValue(int32_t place)
{
    if (place < 1 || place > SCORE_ENTRIES) return 0;
    return g_table.entries[place - 1].score;
}

void Score_Load()
{
    size_t length = 0;
    void* block = LoadSave_ReadSaveFile(SCORE_FILE_NAME, &length);
    if (!block) return;
    const auto* bytes = static_cast<const uint8_t*>(block);
    // A file shorter than its own size field is cut: the table stays.
    if (length >= 8 && std::memcmp(bytes, kMagic, 4) == 0 && GetInt(bytes + 4) >= 0 &&
        size_t(GetInt(bytes + 4)) <= length) {
        ReadRecords(bytes, length);
        g_table.changed = false;
    }
    MemoryManager::Free(block);
}

void Score_Save()
{
    if (!g_table.changed) return;
    g_table.changed = false;
    std::string image(kMagic, 4);
    PutInt(&image, 0);
    for (const Entry& entry : g_table.entries) {
        const std::string name = entry.hasName ? SavedName(entry.name) : std::string();
        PutInt(&image, int32_t(name.size()));
        image += name;
        image.append(Padded(name.size()) - name.size(), char(kPad));
        // An absent name keeps its score (the entry reloads as it was).
        PutInt(&image, entry.score);
    }
    std::string size;
    PutInt(&size, int32_t(image.size()));
    image.replace(4, 4, size);
    if (!LoadSave_WriteFile(SCORE_FILE_NAME, image.data(), image.size())) {
        g_ErrorConsole.Output("Could not save the highscore table to %s\n", SCORE_FILE_NAME);
    }
}
