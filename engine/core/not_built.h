// Modules that are not built yet still get their real header at their real
// layer, so callers call them directly; each body reports through
// NotBuilt_Report and then does the least that keeps the caller sound
// (nothing, an empty result). A report is one console line per routine per
// process, so a per-frame call does not flood the log. Main thread only.
#pragma once

#include "engine/core/function_table.h"

// "<routine>: <module> is not built yet" on the error console, the first
// time routine is reported. Both texts are static.
void NotBuilt_Report(const char* module, const char* routine);

// Defines the built-in routine F_name (ENGINE_BUILTIN) of a module not built
// yet: it reports once and leaves the caller's result as it was given.
#define NOT_BUILT_BUILTIN(module, name) \
    ENGINE_BUILTIN(name) { NotBuilt_Report(module, #name); }

#if defined(ENGINE_TESTING_HOOKS)
// How many distinct routines have reported; forgets them all.
int NotBuilt_ReportedCount();
void NotBuilt_TestReset();
#endif
