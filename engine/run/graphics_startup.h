// The renderer's side of a run: the game window made at "Create Window", the
// "Init Graphics" step that installs the GPU backend and starts the display
// on that window, the frame's scene begin and end (with the present), the
// display timing and size reset of the frame loop, the step's input update
// and drawing phase, the frame draw pipeline's hooks over the running room
// (its layers, objects, event dispatch and sprites) and the graphics steps of
// shutdown. Under -headless no window and no device are made: no backend is
// installed and every drawing path does nothing. The backend is owned here
// from "Init Graphics" to the GraphicsDevice shutdown step, which releases
// every device object before the device and the window go. Main thread only.
#pragma once

// Sets the seams above; run by the module wiring before each run.
void GraphicsStartup_Install();

// "Init Graphics": false when no device can be started (the run then ends
// after shutdown); true at once under -headless.
bool Game_InitGraphics();
