// Extension packages: the native and script extensions a game ships, made
// ready after the second chunk pass, initialised when the game starts and
// finalised when it ends. Extensions are not built yet: no package is ever
// loaded, so every call succeeds with nothing to do after reporting once
// that it is not built. Main thread only.
#pragma once

// The prepare step; false stops the start-up ("Failed to prepare extension
// packages.").
bool Extension_Prepare();
// Every package's init function at game start; false stops the game start.
bool Extension_InitAll();
// Every package's final function at game end; false skips the end's last
// resets.
bool Extension_FinalAll();
