#include "platform/system/error_box.h"

#include <SDL.h>


#include "platform/system/message_box.h"

ErrorBoxButton Platform_ShowErrorBox(const char* text, bool offerIgnore)
{
    if (!Platform_HasDisplay()) return ErrorBoxButton::NotShown;
    enum : int { kAbort = 3, kIgnore = 4, kCopy = 1063 };
    const SDL_MessageBoxButtonData all[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAbort, "Abort"},
        {0, kIgnore, "Ignore"},
        {0, kCopy, "Copy"},
    };
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    for (const SDL_MessageBoxButtonData& button : all) {
        if (button.buttonid == kIgnore && !offerIgnore) continue;
        buttons[count++] = button;
    }
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, nullptr, "Code Error", text ? text : "", count, buttons,
                                    nullptr};
    int pressed = kAbort;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return ErrorBoxButton::NotShown;
    switch (pressed) {
    case kIgnore: return ErrorBoxButton::Ignore;
    case kCopy: return ErrorBoxButton::Copy;
    default: return ErrorBoxButton::Abort;
    }
}

bool Platform_SetClipboardText(const char* text)
{
    return SDL_SetClipboardText(text ? text : "") == 0;
}
