// The built-in variables the renderer answers: application_surface (the
// surface table's id of the application surface) and display_aa, the
// display's antialiasing capability, which the display code records when it
// learns it (0 until then). Main thread only.
#pragma once

#include <cstdint>

extern int32_t g_DisplayAntialiasLevels;

// Attaches the renderer's accessors to their slots (after Variable_BuiltIn_Init).
void GraphicsVariables_Attach();
