#include "engine/graphics/options.h"

GameOptions g_GameOptions;

void Option_SetDefaults()
{
    g_GameOptions = GameOptions{};
    g_GameOptions.windowColour = 0xFFFFFF;
}
