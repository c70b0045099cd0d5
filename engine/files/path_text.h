// Path and file-name texts, without touching the disk: the lexical clean-up
// every file name gets before the save-area rules look at it ("\" and "/"
// both separate, "." and ".." folded), the whole-component folder test those
// rules use, and the file-name pieces the file built-ins hand out. Pure
// functions over caller-owned texts; any thread.
#pragma once

#include <string>
#include <string_view>

// "\" becomes "/", runs of separators become one, "." parts go and ".." parts
// remove the part before them (at the root they stay at the root). An
// absolute path stays absolute; a relative one stays relative (leading ".."
// kept); no trailing separator except for "/" itself; "" stays "".
std::string Path_Normalize(std::string_view path);
// name made absolute against folder (an absolute folder) and normalised.
std::string Path_MakeAbsolute(std::string_view name, std::string_view folder);
// True when path is folder or lies below it, whole components compared:
// "/g/Foo" is not under "/g/Fo". folder may end in "/". Both are normalised.
bool Path_IsUnder(std::string_view path, std::string_view folder);
// The part of path after folder and the separator that follows it ("" when
// path is folder). Only for a path that Path_IsUnder the folder.
std::string Path_RestUnder(std::string_view path, std::string_view folder);

// The text before the last "\" or "/" (with that separator when keep is set);
// "" when there is no separator or that text would be empty.
std::string Path_ExtractDirectory(const char* name, bool keepSeparator);

// After the last "\" or "/", the whole name when there is none.
std::string Filename_GetName(const char* name);
// From the last "." on, the dot included; "" when there is no ".".
std::string Filename_GetExtension(const char* name);
// A drive prefix such as "C:" (the first two characters when the second is
// ":"), else "".
std::string Filename_GetDrive(const char* name);
// The name up to its last "." followed by ext; without a ".", name + "." +
// ext when ext is not empty and does not begin with ".", else name + ext.
std::string Filename_ChangeExtension(const char* name, const char* ext);
