// The file sandbox: every name handed to the file layer goes through the
// read or the save mapping. Writes land in the per-user save area, reads come
// from the game's folder; any other path is refused (an empty result) unless
// a file dialog or the game allowed it, or the options lift the restriction.
// Names are cleaned lexically, folders match whole components, and with
// symlinks resolved a mapped path must still lie under its folder. Start-up
// sets the folders; the allow lists only grow. Main thread; the read mapping
// also on the audio-group loader thread.
#pragma once

#include <cstdint>
#include <string>

// Start-up, once the data file is read: the save area (the per-user folder
// of the game's files, ending in "/"; "" when the game has none) and the
// game-data folder (the data file's folder, ending in "/"). The game folder
// text is the working directory of the value runtime (WorkingDirectory_Get).
void LoadSave_SetFolders(const std::string& saveArea, const std::string& gameDataFolder);
const std::string& LoadSave_GetSaveArea();
const std::string& LoadSave_GetGameDataFolder();

// The game's option that lets paths outside the sandbox through unchanged.
void LoadSave_SetUnrestrictedAccess(bool unrestricted);

// Paths the user chose in a file dialog (folder clear: that file, compared
// exactly) or folders the game registered (folder set: everything below it).
void LoadSave_AllowRead(const char* path, bool folder);
void LoadSave_AllowSave(const char* path, bool folder);

// The path to read name from into *out. -1 and "" for a null name; else 0,
// with "" when the path is refused: a path outside every folder (with the
// line "Error! not allowing file operation with filename '%s'.\n"), and
// silently a path inside the save area, which the save mapping serves.
int32_t LoadSave_MapReadPath(const char* name, std::string* out);
// The path to write name to into *out: -1 and "" for a null or empty name;
// else 0, with "" when the path is refused (and the refusal line). Names
// under the working directory or the game folder go to the same relative
// place in the save area; a path inside the save area stays.
int32_t LoadSave_MapSavePath(const char* name, std::string* out);

// The mapped paths alone ("" when refused or null).
std::string LoadSave_ReadPath(const char* name);
std::string LoadSave_SavePath(const char* name);

#if defined(ENGINE_TESTING_HOOKS)
// Folders, option and allow lists back to nothing.
void LoadSave_TestReset();
#endif
