#include "engine/world/sequence_builtins.h"

#include "engine/core/not_built.h"

#define SEQUENCE_BUILTIN_DEFINE_(name, count) NOT_BUILT_BUILTIN("the sequence and curve built-ins", name)
SEQUENCE_BUILTINS(SEQUENCE_BUILTIN_DEFINE_)
#undef SEQUENCE_BUILTIN_DEFINE_
