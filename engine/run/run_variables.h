// The built-in variables the run answers: fps (frames the loop counted in
// the last whole second), fps_real (the measured frame rate, which the
// frame loop does not measure yet) and game_save_id (the save area's
// folder). Main thread only.
#pragma once

// Attaches the run's accessors to their slots (after Variable_BuiltIn_Init).
void RunVariables_Attach();
