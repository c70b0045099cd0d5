// The built-in variable the draw pipeline answers: view_current, the view
// the frame is drawing now (g_DrawFrame). Main thread only.
#pragma once

// Attaches the pipeline's accessor to its slot (after Variable_BuiltIn_Init).
void SceneVariables_Attach();
