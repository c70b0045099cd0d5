// Variable names and ids: user variables (instance variables, struct
// members, globals) share one id space, 100000 + the name's position in the
// instance-variable name list. This is the least form the object model
// needs: names are added at run time and never removed, so an id and the
// text it names stay valid for the rest of the run. The load-time binding of
// compiled records and the built-in names are not here. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_USER_BASE = 100000;

// The name's id, adding the name when it has none.
int32_t Variable_FindOrAddInstanceName(const char* name);
// The name's id, or -1.
int32_t Variable_FindName(const char* name);
// The name of id: "<unknown built-in variable>" below 100000,
// "<unknown variable>" for a user id nothing was registered under.
const char* Variable_GetName(int32_t id);
