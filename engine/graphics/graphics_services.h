// What the graphics layer needs of the engine shell and the platform layer:
// the data file's format flag and the message box. The definitions in
// graphics_services.cpp are stand-ins that give the least working behaviour
// (old-format data, message written to the error console) until the shell
// and the platform services provide their own. Main thread only.
#pragma once

// True when the game-data header's major version is 2 or more; with it a
// display reset keeps the requested render states.
extern bool Game_Version2Flag;

// Shows a UTF-8 text in a topmost message box and returns once dismissed.
void Platform_ShowMessage(const char* text);
