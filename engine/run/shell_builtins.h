// The engine shell's built-ins: sleep and the scheduler resolution (game
// group), and the extension options and external library calls of the
// miscellaneous group. extension_get_string reads "options.ini" beside the
// data file; the external_ built-ins check their arguments and hand the
// call to the extension module. Main thread only.
#pragma once

#include "engine/core/function_table.h"

// (milliseconds): a plain (not precise) sleep.
ENGINE_BUILTIN(sleep);
ENGINE_BUILTIN(scheduler_resolution_set);
// The period set, -1 when none is.
ENGINE_BUILTIN(scheduler_resolution_get);
// (dll, name, calltype, restype, argnumb, argtype...): the function's id.
ENGINE_BUILTIN(external_define);
// (id, arguments...): the function's result; -1 for a negative id.
ENGINE_BUILTIN(external_call);
ENGINE_BUILTIN(external_free);
// (extension, option): the option of the extension's section, "<none>"
// when the section lacks it.
ENGINE_BUILTIN(extension_get_string);
