// Whole files in the game's save area (the per-user folder the run names,
// GetSavePrePend) and the files scripts open there. Written files go to the
// save area, folders made on the first write; reads look there first. The
// file module is not built yet: every routine reports once and fails, so
// nothing is written and nothing is read. Main thread only.
#pragma once

#include <cstddef>

// Writes length bytes as the whole file name; false when it cannot.
bool LoadSave_WriteFile(const char* name, const void* bytes, size_t length);
// The whole file name in a new memory-manager block the caller frees, its
// size in *length; null when it cannot be read.
void* LoadSave_ReadSaveFile(const char* name, size_t* length);
// Shutdown: forgets the save area and its bundle fallback.
void LoadSave_Shutdown();
// Shutdown: closes every file a script opened.
void File_CloseAll();
