#include "platform/gpu/gpu_gl.h"

#include <SDL2/SDL.h>

namespace gpu_gl {

Functions gl;

bool Load(const char** missing)
{
#define GPU_GL_LOAD(type, name)                                                                              \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                     \
    if (gl.name == nullptr) {                                                                                \
        *missing = "gl" #name;                                                                               \
        return false;                                                                                        \
    }
    GPU_GL_FUNCTIONS(GPU_GL_LOAD)
#undef GPU_GL_LOAD
    return true;
}

}  // namespace gpu_gl
