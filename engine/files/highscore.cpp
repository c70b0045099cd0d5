#include "engine/files/highscore.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the highscore table";

} // namespace

void Highscore_Clear() { NotBuilt_Report(kModule, "Highscore_Clear"); }
void Highscore_Save() { NotBuilt_Report(kModule, "Highscore_Save"); }
