// The seam through which the engine's waits keep the game window responsive.
// The window code installs its message pump once it exists; until then (and
// in tests) Win_ProcessMessages does nothing. The pump only ever runs on the
// main thread, the thread that ran static initialisation unless start-up
// records another with Win_SetMainThread; on any other thread
// Win_ProcessMessages returns at once.
#pragma once

using WinMessagePump = void (*)();

// Installs the pump (null removes it) and returns the previous one.
WinMessagePump Win_SetMessagePump(WinMessagePump pump);

// Records the calling thread as the main thread; start-up calls it before
// any other thread exists.
void Win_SetMainThread();

// On the main thread, removes and dispatches every pending window message
// through the installed pump; elsewhere, or with no pump, does nothing.
void Win_ProcessMessages();
