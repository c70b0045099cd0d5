// The variable reflection built-ins: global variables by name, instance and
// struct variables by target and name. Names are looked up among the built-in
// variables first, then in the name table (a read of an unknown name finds
// nothing; a write adds it). A target is an object value, used as it is, or
// a number naming instances (the get and set forms take the first one).
// Per-instance built-ins and the global object go through the variable
// access; any other id is the object's own property, a read falling back to
// the direct prototype. Main thread only.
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
