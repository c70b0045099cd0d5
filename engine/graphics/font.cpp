#include "engine/graphics/font.h"

#include <algorithm>
#include <utility>

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "fonts";

bool g_addAntiAlias = true;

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

int32_t Font_Find(const char*)
{
    NotBuilt_Report(kModule, "Font_Find");
    return -1;
}

const char* Font_GetName(int32_t)
{
    NotBuilt_Report(kModule, "Font_GetName");
    return nullptr;
}

bool Font_GetInfo(int32_t, FontInfo*)
{
    NotBuilt_Report(kModule, "Font_GetInfo");
    return false;
}

void Font_SetAddAntiAlias(bool on) { g_addAntiAlias = on; }
bool Font_GetAddAntiAlias() { return g_addAntiAlias; }

int32_t Font_Add(const char*, float, bool, bool, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "Font_Add");
    return -1;
}

int32_t Font_AddSprite(int32_t, int32_t, bool, int32_t)
{
    NotBuilt_Report(kModule, "Font_AddSprite");
    return -1;
}

int32_t Font_AddSpriteExt(int32_t, const char*, bool, int32_t)
{
    NotBuilt_Report(kModule, "Font_AddSpriteExt");
    return -1;
}

bool Font_ReplaceSprite(int32_t, int32_t, int32_t, bool, int32_t)
{
    NotBuilt_Report(kModule, "Font_ReplaceSprite");
    return false;
}

bool Font_ReplaceSpriteExt(int32_t, int32_t, const char*, bool, int32_t)
{
    NotBuilt_Report(kModule, "Font_ReplaceSpriteExt");
    return false;
}

bool Font_Delete(int32_t)
{
    NotBuilt_Report(kModule, "Font_Delete");
    return false;
}

void Font_FreeAll() { NotBuilt_Report(kModule, "Font_FreeAll"); }
void Text_Shutdown() { NotBuilt_Report(kModule, "Text_Shutdown"); }

#ifdef ENGINE_TESTING_HOOKS
void Font_TestSetExisting(std::vector<int32_t> indices) { g_StandIns = std::move(indices); }
#endif
