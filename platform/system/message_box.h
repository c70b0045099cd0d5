// Messages for the person at the screen. With a display, a modal SDL message
// box shows the text; without one (video not started, or the offscreen or
// dummy driver, as under tests and -headless) the text goes to standard
// error, so no message ever blocks a process that nobody can answer.
// Main thread only: SDL message boxes belong to the thread that runs video.
#pragma once

// True when SDL video runs on a driver that shows windows.
bool Platform_HasDisplay();

// Shows text under caption (null reads as ""). Without a display, or when
// the box cannot be shown, writes "caption: text" (or the text alone for an
// empty caption) and a line end to standard error.
void Platform_ShowMessage(const char* text, const char* caption);
