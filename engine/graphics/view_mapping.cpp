#include "engine/graphics/view_mapping.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "view mappings";

} // namespace

void View_SetMapping(int32_t, float, float, float, float, float, float, float, float, float, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "View_SetMapping");
}

void View_ClearMapping(int32_t) { NotBuilt_Report(kModule, "View_ClearMapping"); }
