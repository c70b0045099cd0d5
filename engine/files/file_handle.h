// LoadSaveFile: a file held whole in memory behind a position, as the file
// built-ins and other modules open it. Opening reads the whole file (read
// mapping first, then the save mapping); reads and writes only touch the
// bytes; closing writes bytes 0 .. usedSize back through the save mapping
// (LoadSave_WriteFile) when the handle is to be saved. A handle opened for
// writing ("w", "a") is saved on close; one opened for reading and writing
// ("r+", "rw") only after something was written. The handle owns its bytes
// and name. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LoadSaveFile {
    std::vector<uint8_t> bytes; // the whole file; its size is the file size
    int64_t position = 0;       // may lie past the end
    int64_t usedSize = 0;       // bytes 0 .. usedSize are saved on close
    bool text = false;          // the mode held "t"
    bool writable = false;      // opened with "w", "a" or "+": the name is kept
    bool writeBack = false;     // to be saved on close
    std::string name;           // the name to save to, as it was passed in
};

// Mode letters anywhere in the mode text: "t" text, "r" read, "w" write, "a"
// read, write and append, "+" write. Null for a read-only mode whose file is
// found nowhere, or a mode that neither reads nor writes. In text mode a
// file of more than 2 bytes that begins with EF BB BF starts at byte 3.
LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode);
// Saves when due (a failed save writes a console line), then frees the
// handle. Null is ignored. False when a due save failed.
bool LoadSave_FClose(LoadSaveFile* file);

// The byte at the position, which advances by 1; at or past the end the
// position still advances and the result is -1 (low byte 0xFF).
int32_t LoadSave_FGetC(LoadSaveFile* file);
// Up to size * count bytes from the position; the bytes read.
size_t LoadSave_FRead(void* destination, size_t size, size_t count, LoadSaveFile* file);
// size * count bytes at the position (the file grows, bytes between the end
// and the position read 0); the used size rises to cover them.
size_t LoadSave_FWrite(const void* source, size_t size, size_t count, LoadSaveFile* file);
// The text with every line feed that does not follow a carriage return in
// the text (one at its very start included) written as CR LF; the bytes
// written.
size_t LoadSave_FPutText(LoadSaveFile* file, const char* text);
// Skips white space, then reads a number as the C library's strtod does in
// the C locale, from the handle's bytes only; the position moves past it
// (not at all when no number stands there, *value then 0).
void LoadSave_FReadReal(LoadSaveFile* file, double* value);
// whence 0 from the start, 1 from the position, 2 from the end (a result
// below 0 is 0); any other whence leaves the position. The position.
int64_t LoadSave_FSeek(LoadSaveFile* file, int64_t offset, int32_t whence);
int64_t LoadSave_FTell(const LoadSaveFile* file);
bool LoadSave_FEof(const LoadSaveFile* file);
// At the end, or on a CR or LF.
bool LoadSave_FEoln(const LoadSaveFile* file);
