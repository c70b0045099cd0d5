#include "engine/run/dialog_builtins.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kDialogs = "the dialogs";
constexpr const char* kHighscores = "the highscore table";

} // namespace

#define DIALOG_DEFINE_(name, count) NOT_BUILT_BUILTIN(kDialogs, name)
#define HIGHSCORE_DEFINE_(name, count) NOT_BUILT_BUILTIN(kHighscores, name)
DIALOG_MESSAGE_BUILTINS(DIALOG_DEFINE_)
HIGHSCORE_BUILTINS(HIGHSCORE_DEFINE_)
DIALOG_INPUT_BUILTINS(DIALOG_DEFINE_)
DIALOG_FILE_BUILTINS(DIALOG_DEFINE_)
#undef DIALOG_DEFINE_
#undef HIGHSCORE_DEFINE_
