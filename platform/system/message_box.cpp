#include "platform/system/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

bool Platform_HasDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void Platform_ShowMessage(const char* text, const char* caption)
{
    if (!text) text = "";
    if (!caption) caption = "";
    if (Platform_HasDisplay() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0) {
        return;
    }
    if (*caption) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
    std::fflush(stderr);
}
