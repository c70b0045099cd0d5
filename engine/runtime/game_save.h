// Saved games: game_save and game_load write and read the whole game state,
// a load taking effect between two frames (pending room code -300) and a
// queued save or load at the start of the next step. Saved games are not
// built yet: nothing is ever queued nor loaded, and each routine reports
// once that it is not built. Main thread only.
#pragma once

#include <cstdint>

// The step's first work: a save or load queued by the last step.
void GameSave_ProcessPending();
// The requested game loaded (Run_LoadGameRequest).
void GameSave_LoadRequested();

// The cores of game_save, game_load and their buffer forms.
void Game_SaveToFile(const char* fileName);
void Game_LoadFromFile(const char* fileName);
void Game_SaveToBuffer(int32_t buffer);
void Game_LoadFromBuffer(int32_t buffer);
