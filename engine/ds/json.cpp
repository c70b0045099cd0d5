#include "engine/ds/json.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the JSON module";

} // namespace

bool Json_EncodeMapToString(int32_t, char** outText)
{
    NotBuilt_Report(kModule, "Json_EncodeMapToString");
    *outText = nullptr;
    return false;
}

int32_t Json_DecodeToMap(const char*, int32_t)
{
    NotBuilt_Report(kModule, "Json_DecodeToMap");
    return -1;
}
