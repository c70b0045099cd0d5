#include "engine/core/variable_names.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace {

struct NameTables {
    // A deque never moves its elements, so the texts handed out stay valid.
    std::deque<std::string> names;
    std::unordered_map<std::string, int32_t> ids;
};

NameTables& Tables()
{
    static NameTables tables;
    return tables;
}

} // namespace

int32_t Variable_FindOrAddInstanceName(const char* name)
{
    NameTables& tables = Tables();
    auto found = tables.ids.find(name);
    if (found != tables.ids.end()) return found->second;
    const int32_t id = VARIABLE_USER_BASE + int32_t(tables.names.size());
    tables.names.emplace_back(name);
    tables.ids.emplace(tables.names.back(), id);
    return id;
}

int32_t Variable_FindName(const char* name)
{
    const NameTables& tables = Tables();
    auto found = tables.ids.find(name);
    return found == tables.ids.end() ? -1 : found->second;
}

const char* Variable_GetName(int32_t id)
{
    if (id < VARIABLE_USER_BASE) return "<unknown built-in variable>";
    const NameTables& tables = Tables();
    const size_t position = size_t(id - VARIABLE_USER_BASE);
    if (position >= tables.names.size()) return "<unknown variable>";
    return tables.names[position].c_str();
}
