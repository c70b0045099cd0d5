// Where the program and its files live on this system: the executable's own
// path, the per-user save area and the temporary folder. Folders come back
// with a trailing '/'; an empty text means "none" (a refused name, or no
// usable environment), never a fallback location. Nothing here creates a
// folder: the file layer makes the save area on its first write. Any thread;
// the values are read from the environment on each call, except the
// temporary folder, which is fixed by its first call.
#pragma once

#include <string>
#include <string_view>

// The running executable's absolute path (/proc/self/exe), "" when unreadable.
std::string Platform_ExecutablePath();

// True when name can stand as one folder name under the save root: not "",
// ".", "..", and holding no '/' and no NUL.
bool Platform_IsSafePathComponent(std::string_view name);

// The per-user data root: $XDG_DATA_HOME when it is absolute, else
// $HOME/.local/share; "" when neither gives an absolute folder.
std::string Platform_UserDataFolder();

// The save area of the game named gameName: the data root + gameName + "/";
// "" when the name is not a safe path component or there is no data root.
std::string Platform_SaveArea(std::string_view gameName);

// The temporary-files folder: $TMPDIR when absolute, else "/tmp/".
const std::string& Platform_TempDirectory();
