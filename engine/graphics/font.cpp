#include "engine/graphics/font.h"

#include <algorithm>
#include <utility>

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "fonts";

#ifdef ENGINE_TESTING_HOOKS
std::vector<int32_t> g_StandIns;
#endif

} // namespace

bool Font_Exists(int32_t index)
{
#ifdef ENGINE_TESTING_HOOKS
    if (std::find(g_StandIns.begin(), g_StandIns.end(), index) != g_StandIns.end()) return true;
#endif
    NotBuilt_Report(kModule, "Font_Exists");
    return false;
}

int32_t Font_Count()
{
    NotBuilt_Report(kModule, "Font_Count");
    return 0;
}

const char* Font_GetName(int32_t)
{
    NotBuilt_Report(kModule, "Font_GetName");
    return nullptr;
}

void Font_FreeAll() { NotBuilt_Report(kModule, "Font_FreeAll"); }
void Text_Shutdown() { NotBuilt_Report(kModule, "Text_Shutdown"); }

#ifdef ENGINE_TESTING_HOOKS
void Font_TestSetExisting(std::vector<int32_t> indices) { g_StandIns = std::move(indices); }
#endif
