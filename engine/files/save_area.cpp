#include "engine/files/save_area.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the save-area files";

} // namespace

bool LoadSave_WriteFile(const char*, const void*, size_t)
{
    NotBuilt_Report(kModule, "LoadSave_WriteFile");
    return false;
}

void* LoadSave_ReadSaveFile(const char*, size_t* length)
{
    NotBuilt_Report(kModule, "LoadSave_ReadSaveFile");
    if (length) *length = 0;
    return nullptr;
}

void LoadSave_Shutdown()
{
    NotBuilt_Report(kModule, "LoadSave_Shutdown");
}

void File_CloseAll()
{
    NotBuilt_Report(kModule, "File_CloseAll");
}
