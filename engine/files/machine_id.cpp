#include "engine/files/machine_id.h"

#include "engine/core/not_built.h"

const char* OS_GetMachineGuid()
{
    NotBuilt_Report("the machine identifier", "OS_GetMachineGuid");
    return "NOT SUPPORTED";
}
