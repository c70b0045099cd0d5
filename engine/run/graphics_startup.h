// The renderer's side of a run: the game window made at "Create Window",
// the "Init Graphics" step that installs the GPU backend and starts the
// display on that window, and the device's shutdown step. Under -headless
// no window and no device are made: no backend is installed and every
// drawing path does nothing. The backend is owned here from "Init Graphics"
// to Game_ShutdownGraphics, which releases every device object before the
// device; the window goes in a later step. Main thread only.
#pragma once

#include <string>

// "Create Window": the window at the header's size; none under -headless.
// False, with the system's reason in *failure, when it cannot be made.
bool Game_CreateWindow(std::string* failure);
// "Init Graphics": false when no device can be started (the reason in
// *failure) or the device cannot hold the header's window size (the file is
// refused, *failure empty); the run then ends after shutdown. True at once
// under -headless.
bool Game_InitGraphics(std::string* failure);
// The GraphicsDevice shutdown step; nothing without a backend.
void Game_ShutdownGraphics();
