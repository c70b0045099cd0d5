// The modal box of an uncaught script error: caption "Code Error", the
// report text, and the buttons Abort, Ignore (only when offered) and Copy.
// It is shown only where a person can answer it (Platform_HasDisplay);
// otherwise it reports that it could not be shown. Main thread only: SDL
// message boxes belong to the thread that runs video.
#pragma once

enum class ErrorBoxButton { Abort, Ignore, Copy, NotShown };

// Shows the box once and answers the button pressed (Escape: Abort).
ErrorBoxButton Platform_ShowErrorBox(const char* text, bool offerIgnore);
// Puts text on the system clipboard; false when it cannot.
bool Platform_SetClipboardText(const char* text);
