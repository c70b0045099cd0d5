#include "engine/extension/extension.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "extension packages";

} // namespace

bool Extension_Prepare()
{
    NotBuilt_Report(kModule, "Extension_Prepare");
    return true;
}

bool Extension_InitAll()
{
    NotBuilt_Report(kModule, "Extension_InitAll");
    return true;
}

bool Extension_FinalAll()
{
    NotBuilt_Report(kModule, "Extension_FinalAll");
    return true;
}
