// Runtime errors of scripts and built-ins. Error_Raise formats the message,
// builds a report naming where it happened (event and object, room creation
// code, timeline moment or shader) with the script call stack and throws it
// as QXDKLException; while errors are silenced it only sets
// g_ErrorState.raised and returns, so every caller must stop after it. An
// exception no script try catches goes, at a top-level entry point, to
// Exception_HandleUnhandled, which ends the process. Message texts are never
// used as formats. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rvalue.h"

class CInstance;

// What is thrown for every script runtime error and for a script throw that
// nothing catches. For a runtime error the value is a struct of class
// "QXDKLException" holding "message", "longMessage", "script", "line" and
// "stacktrace"; for a thrown script value it is that value.
class QXDKLException {
public:
    explicit QXDKLException(const RValue& thrown) : value(thrown) {}
    // Builds the exception struct; stacktrace[0] is the innermost frame.
    QXDKLException(const char* message, const char* longMessage, const char* script, int32_t line,
                   const std::string* stacktrace, int32_t frameCount);

    RValue value;
};

struct ErrorState {
    bool silenced = false;   // errors only set `raised`
    bool raised = false;     // a silenced error was raised
    bool occurred = false;   // some error was reported (error_occurred)
    bool aborting = false;   // an error is ending the game
    bool showDialog = true;  // cleared by -noerrors
    bool headless = false;   // -headless
    bool display = false;    // the game window shows on a real display (set once it is up)
    RefString* lastError = nullptr; // error_last; replaced by each reported error
};
extern ErrorState g_ErrorState;

// The game's unhandled-exception handler (set by exception_unhandled_handler).
// The call runtime installs this hook: it runs the handler, if one is set,
// with self and other the global object and the exception's value as the one
// argument, and answers whether a handler ran; result holds its answer.
using UnhandledExceptionHook = bool (*)(const RValue& exception, RValue* result);
extern UnhandledExceptionHook g_UnhandledExceptionHook;

// printf-style; the message is cut to 1023 bytes. Returns only while errors
// are silenced; otherwise throws QXDKLException.
void Error_Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Builds the report for message and throws it.
[[noreturn]] void Error_Report(const char* message);

// Runs the game's handler and exits with its answer, or writes the report
// (Error_Output) and exits with code 1.
[[noreturn]] void Exception_HandleUnhandled(const QXDKLException& exception);
// Dialog (unless headless, -noerrors or no display), input reset, last error
// text, "ERROR!!! :: %s\n" on the output console, then asks the game to quit.
// Does nothing once aborting.
void Error_Output(const char* text);
// Sends the dialog text to a connected debugger, else to the modal error
// dialog (ErrorDialog_Show, Abort only) when a display has one; otherwise
// shows nothing.
void Error_ShowDialog(const char* text);
// The dialog form of text: a rule of 43 '_' on its own line, then the text
// with CR LF line ends (a CR or LF followed by one more CR or LF is one
// break) and tabs as 7 spaces; cut to twice text's length + 255 bytes.
std::string Error_BuildDialogText(const char* text);

// Stack-overflow guard for the interpreter's code entry (no system exception
// filter catches a stack overflow on this platform). Prints the notice; when
// headless raises "Stack overflow detected - %s", otherwise shows a message
// box and exits with code 1.
void Error_StackOverflow(const char* codeName);

// debug_get_callstack ([maximum frames = 100]): the innermost frames as
// "name" (no line) or "name:" line + 1, then the real 0.
void F_DebugGetCallstack(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Text conversions that report failure. When nothing can be read they set
// *failed (which may be null) and, when report is set, raise
// "unable to convert string \"%s\" to float|bool|int64". Parsing is
// locale-independent.
double String_ToRealOrRaise(const char* text, bool report, bool* failed);
bool String_ToBoolOrRaise(const char* text, bool report, bool* failed);
int64_t String_ToInt64OrRaise(const char* text, bool report, bool* failed);
