// The engine-wide built-in variables the data-file header answers:
// debug_mode, game_id, game_display_name and game_project_name, read from
// g_GameHeader each time (the header changes only while a data file is
// read). Before a header is read they give its start values: debug mode on
// unless the header says otherwise, id 0, empty names. Main thread only.
#pragma once

// Attaches the header's accessors to their slots (after Variable_BuiltIn_Init).
void HeaderVariables_Attach();
