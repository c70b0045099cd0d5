// The input event phases of the step: keyboard events (key press, key
// release, keyboard), joystick events and mouse events with the gestures,
// each over the objects that have them. Not built yet: these events never
// run, and each phase reports once that it is not built. Main thread only.
#pragma once

void InputEvents_Keyboard();
void InputEvents_Joystick();
// Mouse and gesture events.
void InputEvents_Mouse();
