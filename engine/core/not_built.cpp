#include "engine/core/not_built.h"

#include <set>
#include <string>

#include "engine/core/console.h"

namespace {

std::set<std::string>& Reported()
{
    static std::set<std::string> reported;
    return reported;
}

} // namespace

void NotBuilt_Report(const char* module, const char* routine)
{
    if (!Reported().insert(routine).second) return;
    g_ErrorConsole.Output("%s: %s is not built yet\n", routine, module);
}

#if defined(ENGINE_TESTING_HOOKS)
int NotBuilt_ReportedCount()
{
    return int(Reported().size());
}

void NotBuilt_TestReset()
{
    Reported().clear();
}
#endif
