#include "engine/sequence/sequence_assets.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kSequences = "sequences";
constexpr const char* kCurves = "animation curves";

} // namespace

int32_t Sequence_FindByName(const char*)
{
    NotBuilt_Report(kSequences, "Sequence_FindByName");
    return -1;
}

int32_t AnimCurve_Find(const char*)
{
    NotBuilt_Report(kCurves, "AnimCurve_Find");
    return -1;
}

const char* Sequence_GetName(int32_t)
{
    NotBuilt_Report(kSequences, "Sequence_GetName");
    return nullptr;
}

const char* AnimCurve_GetName(int32_t)
{
    NotBuilt_Report(kCurves, "AnimCurve_GetName");
    return nullptr;
}
