#include "engine/core/builtin_constants.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the built-in constant table";

} // namespace

void Constants_Init() { NotBuilt_Report(kModule, "Constants_Init"); }

bool Constants_Prepare()
{
    NotBuilt_Report(kModule, "Constants_Prepare");
    return true;
}

void Constants_Free() { NotBuilt_Report(kModule, "Constants_Free"); }
