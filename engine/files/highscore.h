// The highscore table: the game's ten best scores with their names, kept in
// the save area between runs. The table is not built yet: it is never read
// nor written, and each routine reports once that it is not built. Main
// thread only.
#pragma once

// Early start-up: the table emptied.
void Highscore_Clear();
// Shutdown: the table saved.
void Highscore_Save();
