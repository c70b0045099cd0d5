#include "engine/world/instance_accessors.h"

#include "engine/core/not_built.h"

void Instance_AddBuiltinAccessors(CInstance*)
{
    NotBuilt_Report("instance accessor properties", "Instance_AddBuiltinAccessors");
}
