#include "engine/runtime/game_save.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "saved games";

} // namespace

void GameSave_ProcessPending() { NotBuilt_Report(kModule, "GameSave_ProcessPending"); }
void GameSave_LoadRequested() { NotBuilt_Report(kModule, "GameSave_LoadRequested"); }
