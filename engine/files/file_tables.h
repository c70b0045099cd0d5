// The two open-file tables the file built-ins share: binary and text files,
// 32 slots each, ids 1 to 31 in use. A slot owns its handle and keeps the
// mapped path it was opened from. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/file_handle.h"

constexpr int32_t FILE_SLOT_COUNT = 32;

struct BinaryFileSlot {
    std::string name;             // the mapped path
    int32_t mode = 0;             // file_bin_open's mode argument
    LoadSaveFile* handle = nullptr;
    bool open = false;
};

enum TextFileMode : int32_t { TEXT_FILE_CLOSED = 0, TEXT_FILE_READ = 1, TEXT_FILE_WRITE = 2 };

struct TextFileSlot {
    std::string name; // the mapped path, or "FileFromString"
    LoadSaveFile* handle = nullptr;
    int32_t mode = TEXT_FILE_CLOSED;
};

extern BinaryFileSlot g_BinaryFiles[FILE_SLOT_COUNT];
extern TextFileSlot g_TextFiles[FILE_SLOT_COUNT];

// The mapped path name is read from: the save mapping when the file is in
// the save area, else the read mapping when it is found there; false when
// it is found nowhere.
bool File_FindExisting(const char* name, std::string* path);
