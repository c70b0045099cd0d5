// The game's program: the engine run with the game's compiled code.
#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "game/game_code.h"

int main(int argc, char** argv)
{
    CompiledCode_SetInfo(&Game_CodeInfo());
    return Start_Run(argc, argv);
}
