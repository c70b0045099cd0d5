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

int32_t DLL_Define(const char*, const char*, int32_t, int32_t, uint32_t, bool)
{
    NotBuilt_Report(kModule, "DLL_Define");
    return -1;
}

void DLL_Call(int32_t, int32_t, RValue*, RValue*)
{
    NotBuilt_Report(kModule, "DLL_Call");
}

void DLL_Free(const char*)
{
    NotBuilt_Report(kModule, "DLL_Free");
}
