// The engine-wide built-in variables of the keyboard and mouse:
// mouse_button, mouse_lastbutton and the keyboard_ family. They read and
// write input_state.h's values (device 0 for the mouse), which the input
// latch merges each frame; mouse_x and mouse_y are the view mappings' (they
// need the room). Main thread only.
#pragma once

// Attaches the input accessors to their slots (after Variable_BuiltIn_Init).
void InputVariables_Attach();
