// The dialog and highscore built-ins of the interaction group: message,
// question and input dialogs with their asynchronous forms, the file-name
// dialogs and the highscore table's built-ins. Not built yet: each reports
// once that it is not built and leaves its result undefined. Main thread
// only.
#pragma once

#include "engine/core/function_table.h"

#define DIALOG_MESSAGE_BUILTINS(X) \
    X(show_message, 1) X(show_question, 1) X(show_message_async, 1) X(show_question_async, 1)
#define HIGHSCORE_BUILTINS(X) \
    X(highscore_add, 2) X(highscore_clear, 0) X(highscore_name, 1) X(highscore_value, 1) X(draw_highscore, 4)
#define DIALOG_INPUT_BUILTINS(X)                                                                         \
    X(get_integer, 2) X(get_string, 2) X(get_integer_async, 2) X(get_string_async, 2) X(get_login_async, 2)
#define DIALOG_FILE_BUILTINS(X) \
    X(get_open_filename, 2) X(get_open_filename_ext, 4) X(get_save_filename, 2) X(get_save_filename_ext, 4)

#define DIALOG_DECLARE_(name, count) ENGINE_BUILTIN(name);
DIALOG_MESSAGE_BUILTINS(DIALOG_DECLARE_)
HIGHSCORE_BUILTINS(DIALOG_DECLARE_)
DIALOG_INPUT_BUILTINS(DIALOG_DECLARE_)
DIALOG_FILE_BUILTINS(DIALOG_DECLARE_)
#undef DIALOG_DECLARE_
