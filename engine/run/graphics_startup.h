// The renderer's side of a run: the game window made at "Create Window",
// the "Init Graphics" step that installs the GPU backend and starts the
// display on that window, and the device's shutdown step. Under -headless
// no window and no device are made: no backend is installed and every
// drawing path does nothing. The backend is owned here from "Init Graphics"
// to Game_ShutdownGraphics, which releases every device object before the
// device; the window goes in a later step. Main thread only.
#pragma once

// "Create Window": the window at the header's size; none under -headless.
void Game_CreateWindow();
// "Init Graphics": false when no device can be started (the run then ends
// after shutdown); true at once under -headless.
bool Game_InitGraphics();
// The GraphicsDevice shutdown step; nothing without a backend.
void Game_ShutdownGraphics();
