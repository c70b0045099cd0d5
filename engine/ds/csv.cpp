#include "engine/ds/csv.h"

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_tables.h"
#include "engine/files/save_area.h"

namespace {

void F_load_csv(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (args[0].Kind() != VALUE_STRING) {
        Error_Raise("load_csv - parameter should be a filename");
        return;
    }
    RValue_SetReal(result, CSV_Load(QXGS(args, 0)));
}

constexpr BuiltinTableRow kRows[] = {
    {"load_csv", F_load_csv, 1},
};

} // namespace

std::vector<std::string_view> CSV_SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

int32_t CSV_CountLines(std::string_view text)
{
    return int32_t(CSV_SplitLines(text).size());
}

std::vector<std::string> CSV_SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] != '"') {
                    field += line[i++];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (i + 1 == line.size() || line[i + 1] == ',') {
                    ++i; // the closing quote
                    break;
                } else {
                    field += line[i++];
                }
            }
        } else {
            while (i < line.size() && line[i] != ',') field += line[i++];
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) return fields;
        ++i; // the comma
    }
}

int32_t CSV_CountFields(std::string_view line)
{
    return int32_t(CSV_SplitFields(line).size());
}

int32_t CSV_Load(const char* name)
{
    size_t length = 0;
    void* text = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &length) : LoadSave_ReadFile(name, &length);
    if (!text) return -1;
    const std::string content(static_cast<const char*>(text), length);
    MemoryManager::Free(text);
    const std::vector<std::string_view> lines = CSV_SplitLines(content);
    const int32_t width = lines.empty() ? 0 : CSV_CountFields(lines[0]);
    const int32_t id = DS_CreateGrid(width, int32_t(lines.size()));
    if (id < 0) return -1;
    CDS_Grid* grid = g_DSGrids.slots[id];
    // Fields past the first line's width are dropped by the cell setter.
    for (size_t y = 0; y < lines.size(); ++y) {
        const std::vector<std::string> fields = CSV_SplitFields(lines[y]);
        for (size_t x = 0; x < fields.size(); ++x) DS_GridSetCellString(grid, int32_t(x), int32_t(y), fields[x].c_str());
    }
    return id;
}

std::span<const BuiltinTableRow> CSV_BuiltinRows()
{
    return kRows;
}
