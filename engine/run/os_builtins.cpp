#include "engine/run/os_builtins.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the operating-system layer";

} // namespace

NOT_BUILT_BUILTIN(kModule, window_handle)
NOT_BUILT_BUILTIN(kModule, window_device)
NOT_BUILT_BUILTIN(kModule, clipboard_has_text)
NOT_BUILT_BUILTIN(kModule, clipboard_set_text)
NOT_BUILT_BUILTIN(kModule, clipboard_get_text)
