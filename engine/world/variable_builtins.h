// The variable reflection built-ins of the miscellaneous group: variables
// of the global object by name, and of instances and structs by target and
// name. A name is looked up among the built-in variables first, then in
// the variable name table (a read of a name that is in neither finds
// nothing; a write adds it). A target is an object value (struct, instance
// or method: used as it is) or a number naming instances; the get and set
// forms use the first instance of it. Per-instance built-ins and every
// variable of the global object go through the variable access (their
// getters and setters); any other id reads or writes the object's own
// property, a read falling back to the direct prototype. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(variable_global_exists);
ENGINE_BUILTIN(variable_global_get);
ENGINE_BUILTIN(variable_global_set);
ENGINE_BUILTIN(variable_instance_exists);
ENGINE_BUILTIN(variable_instance_get);
ENGINE_BUILTIN(variable_instance_set);
ENGINE_BUILTIN(variable_instance_get_names);
// -1 without an object, 0 without properties.
ENGINE_BUILTIN(variable_instance_names_count);
ENGINE_BUILTIN(variable_struct_exists);
ENGINE_BUILTIN(variable_struct_get);
ENGINE_BUILTIN(variable_struct_set);
// As variable_struct_set, answering a copy of the value written.
ENGINE_BUILTIN(variable_struct_set_pre);
// As variable_struct_set, answering the value it had before.
ENGINE_BUILTIN(variable_struct_set_post);
ENGINE_BUILTIN(variable_struct_get_names);
ENGINE_BUILTIN(variable_struct_names_count);
ENGINE_BUILTIN(variable_struct_remove);
