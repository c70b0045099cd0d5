#include "engine/graphics/graphics_services.h"

#include "engine/core/console.h"

bool Game_Version2Flag = false;

void Platform_ShowMessage(const char* text)
{
    g_ErrorConsole.Output("%s\n", text);
}
