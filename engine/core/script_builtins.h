// The script execution built-ins of the resource group: script_execute and
// script_execute_ext run a function id (a built-in's table index below the
// table's count, or 100000 + a script index) or, in reference-values mode,
// a method value; script_exists and script_get_name ask about an id. The
// script branches run the script with the call's arguments as its argument
// list and move its result into the caller's; the built-in branch hands the
// arguments over without a copy. An id that names nothing raises "Trying
// to execute non-existing script.". Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// (id, arguments...): no argument at all raises without reading one.
ENGINE_BUILTIN(script_execute);
// (id or method, [array, [offset, [count]]]): the window of the array's
// elements from offset ("array base offset %d is out of range 0..%d"
// outside 0..length), at most count long (a negative count: empty).
ENGINE_BUILTIN(script_execute_ext);
// (n): 1.0 when a script has index n or n - 100000, else 0.0.
ENGINE_BUILTIN(script_exists);
// (method or id): a method's name (undefined when it has none); a script's
// name without its prefix ("<undefined>" when missing) from 100000 on; a
// built-in's name below its table's count; else "<unknown>".
ENGINE_BUILTIN(script_get_name);
