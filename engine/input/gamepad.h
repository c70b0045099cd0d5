// Gamepads: the device slots, their polling each step, and the discovery
// events when a pad comes or goes. Gamepads are not built yet: no pad is
// ever opened, so every call has nothing to do after reporting once that it
// is not built. Main thread only.
#pragma once

// Window creation: the slots made before the window, the devices opened
// after it.
void Gamepad_CreateSlots();
void Gamepad_Start();
// A joystick or controller came or went.
void Gamepad_DevicesChanged();
// The step's input update: every pad's buttons and axes.
void Gamepad_Update();
// A game restart announces the connected pads again.
void Gamepad_AnnounceConnected();
// Run_ShutdownIO: every pad closed.
void Gamepad_Shutdown();
