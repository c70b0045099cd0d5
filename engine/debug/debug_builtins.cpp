#include "engine/debug/debug_builtins.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the debug built-ins";

} // namespace

NOT_BUILT_BUILTIN(kModule, show_debug_message)
NOT_BUILT_BUILTIN(kModule, show_debug_overlay)
NOT_BUILT_BUILTIN(kModule, debug_event)
