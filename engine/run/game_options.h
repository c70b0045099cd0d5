// The option sources in the order they apply: command line -> "options.ini"
// (Options_ReadIni, before the chunk passes) -> option defaults
// (Options_ResetForPass, start of every second pass) -> OPTN
// (Option_LoadChunk). The command line keeps the three "Windows" keys it
// gave; the defaults reset the error dialog, so -noerrors does not last;
// "@@SleepMargin" beats every earlier margin. Values live in g_GameOptions
// (engine/graphics/options.h), plus the few here that the defaults leave
// alone; a read chunk hands the window colour to the draw pipeline and
// "@@DrawColour" to the draw state. Main thread only.
#pragma once

#include <cstdint>

class ChunkReader;
class IniFile;

// OPTN values that Option_SetDefaults does not reset.
struct OptionChunkValues {
    bool newAudio = false;     // flag bit 2: the AGRP chunk is read only when set
    uint32_t drawColour = 0;   // "@@DrawColour": the options' draw colour
    int32_t versionMajor = 0;  // "VersionMajor", "VersionMinor"
    int32_t versionMinor = 0;
    // "options.ini" orientation keys: landscape, landscape flipped, portrait,
    // portrait flipped (1 allowed); only kept: no effect on this platform.
    int32_t orientations[4] = {1, 1, 1, 1};
};
extern OptionChunkValues g_OptionChunkValues;

// The OPTN reader. Current layout (first word negative): the layout version
// must be 2, else the chunk is refused: false, and nothing changes. Older
// layout (first word 0 or more): a row of 32-bit fields. Then the option
// constants: "@@SleepMargin" and "@@DrawColour" apply at once; every other
// pair is kept in g_GameOptions in chunk order. A short or bad chunk faults
// the reader (the pass refuses the file) and leaves the options unchanged.
bool Option_LoadChunk(ChunkReader& chunk);

// Defaults of every option at the start of a second chunk pass, the
// error-dialog switch of the error report included.
void Options_ResetForPass();

// Registers Option_LoadChunk for OPTN and Options_ResetForPass as a Reset
// stage of the second pass. Start-up calls it once per run.
void Options_RegisterChunkHandlers();

// "options.ini": the "Windows" section first, then "DEFAULT" (orientation,
// "Debug", "Trace").
void Options_ReadIni(const IniFile& ini);
// Loads path and applies it as Options_ReadIni, and keeps it for the input
// start-up (its virtual buttons need the constant table, which does not
// exist yet); a missing file changes nothing.
void Options_LoadIniFile(const char* path);
// The file the last Options_LoadIniFile of this run kept; null when none.
const IniFile* Options_GetIniFile();
// A new run: nothing kept.
void Options_ForgetIniFile();
