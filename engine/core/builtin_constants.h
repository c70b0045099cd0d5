// The built-in constant table: the named constants of the engine and the
// game's own (macros, option constants), made at start-up, resolved after
// the second chunk pass and freed at shutdown. The table is not built yet:
// constants reach scripts already folded by the compiler, so each routine
// has nothing to do after reporting once that it is not built. Main thread
// only.
#pragma once

// Early start-up: the engine's constants.
void Constants_Init();
// The prepare step; false stops the start-up ("Failed to define the
// constants.").
bool Constants_Prepare();
// Shutdown: the table freed.
void Constants_Free();
