// Whole files and folders through the file sandbox (file_sandbox.h): reads
// through the read mapping (the game's folder) or the save mapping (the save
// area), writes through the save mapping, every write atomic (a temporary
// file renamed over the old one, so a crash never leaves half a file), and
// the folder routines the file built-ins use. A refused name behaves as a
// missing file. Blocks handed out are the memory manager's; the caller frees
// them. Main thread; the read side also from the audio-group loader thread.
#pragma once

#include <cstddef>
#include <cstdio>

// The read-mapped / save-mapped path names a regular file that opens.
bool LoadSave_ReadFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);

// The whole file in a new block followed by one NUL byte, its size (without
// the NUL) in *length when given; null when it cannot be read.
void* LoadSave_ReadFile(const char* name, size_t* length);     // read mapping
void* LoadSave_ReadSaveFile(const char* name, size_t* length); // save mapping
// The same for a path that is already mapped (no mapping).
void* LoadSave_LoadWholeFile(const char* path, size_t* length);

// Save-maps name, creates the missing folders and writes the bytes as the
// whole file, atomically; false (the old file kept) when it cannot.
bool LoadSave_WriteFile(const char* name, const void* bytes, size_t length);
// Save-maps name and deletes that file; true on success.
bool LoadSave_DeleteFile(const char* name);

// A C stream on an already mapped path; null on failure.
std::FILE* LoadSave_OpenFile(const char* path, const char* mode);
// The mapped path names a regular file that opens for reading.
bool LoadSave_CanRead(const char* path);
// Creates the folder that holds path (its text up to the last separator).
void LoadSave_CreateFolders(const char* path);

// After "options.ini" beside the game file was read: nothing to apply here.
void LoadSave_ApplyOptions();
// Shutdown: file-system clean-up at game end. The folders stay set so that
// files still open are written by File_CloseAll; the next start-up sets them
// again.
void LoadSave_Shutdown();

// No mapping in these: the path names a regular file / a folder.
bool File_Exists(const char* path);
bool Directory_Exists(const char* path);
// Creates the folder and every missing parent; true when it exists
// afterwards. A path without any separator gives false.
bool Directory_Create(const char* path);
// Removes the folder and everything in it, never following a symlink.
bool Directory_Delete(const char* path);
