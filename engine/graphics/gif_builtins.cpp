#include "engine/graphics/gif_builtins.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the GIF writer";

} // namespace

NOT_BUILT_BUILTIN(kModule, gif_add_surface)
NOT_BUILT_BUILTIN(kModule, gif_save)
NOT_BUILT_BUILTIN(kModule, gif_save_buffer)
NOT_BUILT_BUILTIN(kModule, gif_open)
