#include "game/game_code.h"

#include "engine/core/console.h"

void Game_ReportUnwritten(const char* row)
{
    g_ErrorConsole.Output("%s: not written yet\n", row);
}
