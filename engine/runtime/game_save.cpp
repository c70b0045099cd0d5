#include "engine/runtime/game_save.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "saved games";

} // namespace

void GameSave_ProcessPending() { NotBuilt_Report(kModule, "GameSave_ProcessPending"); }
void GameSave_LoadRequested() { NotBuilt_Report(kModule, "GameSave_LoadRequested"); }
void Game_SaveToFile(const char*) { NotBuilt_Report(kModule, "Game_SaveToFile"); }
void Game_LoadFromFile(const char*) { NotBuilt_Report(kModule, "Game_LoadFromFile"); }
void Game_SaveToBuffer(int32_t) { NotBuilt_Report(kModule, "Game_SaveToBuffer"); }
void Game_LoadFromBuffer(int32_t) { NotBuilt_Report(kModule, "Game_LoadFromBuffer"); }
