#include "engine/core/date_builtins.h"

#include "engine/core/not_built.h"

#define DATE_BUILTIN_DEFINE_(name, count) NOT_BUILT_BUILTIN("the date built-ins", name)
DATE_BUILTINS(DATE_BUILTIN_DEFINE_)
#undef DATE_BUILTIN_DEFINE_
