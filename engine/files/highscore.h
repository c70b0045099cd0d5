// The highscore table: ten named scores in rank order, loaded from
// "hiscore.dat" in the save area at start-up and written back at game end
// when an insertion changed it. The game also keeps its control
// assignments here (it clears the table and adds its mapping entries), so
// the file must round-trip every entry exactly. A name may be absent (an
// entry loaded with an empty name). Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t SCORE_ENTRIES = 10;
constexpr int32_t SCORE_NAME_MAX = 256; // bytes of a saved name
constexpr const char* SCORE_FILE_NAME = "hiscore.dat";

// Start-up, before Score_Load: Score_ClearTable, and nothing to save yet.
void Score_Clear();
// Every entry "<nobody>" with score 0 (highscore_clear).
void Score_ClearTable();
// Inserts before the first entry with a lower score (a tie goes after);
// nothing when no entry's score is lower (highscore_add).
void Score_Add(const char* name, int32_t score);
// Place 1 to 10; null for an absent name or a place outside the table.
const char* Score_GetName(int32_t place);
// Place 1 to 10; 0 outside the table.
int32_t Score_GetValue(int32_t place);
// Reads the save-mapped file over the table; a missing or foreign file
// leaves it, a cut or corrupt one keeps the entries read before the fault.
void Score_Load();
// Game end: writes the table when an insertion changed it.
void Score_Save();
