// The file_text_* built-ins over the text-file table.
#include <cstring>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/core/c_locale.h"
#include "engine/files/file_handle.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/file_tables.h"
#include "engine/files/file_builtin_routines.h"
#include "engine/files/save_area.h"

TextFileSlot g_TextFiles[FILE_SLOT_COUNT];

namespace {

constexpr const char* kFromString = "FileFromString";

// The lowest closed id, or -1 after raising.
int32_t TakeSlot()
{
    for (int32_t id = 1; id < FILE_SLOT_COUNT; ++id) {
        if (g_TextFiles[id].mode == TEXT_FILE_CLOSED) return id;
    }
    Error_Raise("Cannot open another file (maximum exceeded).");
    return -1;
}

// The handle of an id open in mode, or null after raising message.
LoadSaveFile* OpenIn(const RValue* args, int32_t mode, const char* message)
{
    const int32_t id = QXGI32(args, 0);
    if (id < 1 || id >= FILE_SLOT_COUNT || g_TextFiles[id].mode != mode) {
        Error_Raise("%s", message);
        return nullptr;
    }
    return g_TextFiles[id].handle;
}

LoadSaveFile* Reading(const RValue* args)
{
    return OpenIn(args, TEXT_FILE_READ, "File is not opened for reading.");
}

LoadSaveFile* Writing(const RValue* args)
{
    return OpenIn(args, TEXT_FILE_WRITE, "File not opened for writing.");
}

void Occupy(RValue* result, int32_t id, const std::string& name, LoadSaveFile* handle, int32_t mode)
{
    TextFileSlot& slot = g_TextFiles[id];
    slot.name = name;
    slot.handle = handle;
    slot.mode = mode;
    RValue_SetReal(result, id);
}

void FailedToOpen(const char* name)
{
    g_OutputConsole.Output("ERROR!!! :: Failed to open file: %s\n", name);
}

} // namespace

void F_file_text_open_from_string(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (args[0].Kind() != VALUE_STRING) {
        g_OutputConsole.Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int32_t id = TakeSlot();
    if (id < 0) return;
    const char* text = QXGS(args, 0);
    auto* handle = new LoadSaveFile;
    handle->bytes.assign(text, text + std::strlen(text));
    Occupy(result, id, kFromString, handle, TEXT_FILE_READ);
}

void F_file_text_open_read(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    const char* name = QXGS(args, 0);
    std::string path;
    LoadSaveFile* handle = File_FindExisting(name, &path) ? LoadSave_FOpen(path.c_str(), "rt") : nullptr;
    if (!handle) {
        FailedToOpen(name);
        return;
    }
    Occupy(result, id, path, handle, TEXT_FILE_READ);
}

void F_file_text_open_write(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    // A refused name still opens in memory: nothing is ever written for it.
    const std::string path = LoadSave_SavePath(QXGS(args, 0));
    LoadSave_CreateFolders(path.c_str());
    Occupy(result, id, path, LoadSave_FOpen(path.c_str(), "w"), TEXT_FILE_WRITE);
}

void F_file_text_open_append(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    const char* name = QXGS(args, 0);
    const std::string path = LoadSave_SavePath(name);
    // A file only in the game folder is copied into the save area first.
    if (!path.empty() && !LoadSave_SaveFileExists(name) && LoadSave_ReadFileExists(name)) {
        LoadSaveFile* source = LoadSave_FOpen(name, "rb");
        LoadSaveFile* copy = LoadSave_FOpen(path.c_str(), "wb");
        if (source) LoadSave_FWrite(source->bytes.data(), 1, source->bytes.size(), copy);
        LoadSave_FClose(source);
        LoadSave_FClose(copy);
    }
    LoadSave_CreateFolders(path.c_str());
    Occupy(result, id, path, LoadSave_FOpen(path.c_str(), "a+"), TEXT_FILE_WRITE);
}

void F_file_text_close(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = QXGI32(args, 0);
    if (id < 1 || id >= FILE_SLOT_COUNT) {
        Error_Raise("Trying to close text file that has not been opened.");
        return;
    }
    TextFileSlot& slot = g_TextFiles[id];
    if (slot.mode == TEXT_FILE_CLOSED) return;
    LoadSaveFile* handle = slot.handle;
    slot = TextFileSlot{};
    LoadSave_FClose(handle);
}

void F_file_text_read_string(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    // The line end stays unread; 0xFF bytes are dropped.
    std::string text;
    const int64_t size = int64_t(file->bytes.size());
    while (file->position < size) {
        const uint8_t c = file->bytes[size_t(file->position)];
        if (c == '\r' || c == '\n') break;
        ++file->position;
        if (c != 0xFF) text += char(c);
    }
    RValue_SetString(result, text.c_str());
}

void F_file_text_readln(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    // Up to and including the line feed; at the end the end marker's byte.
    std::string text;
    for (;;) {
        const int32_t c = LoadSave_FGetC(file);
        text += char(c & 0xFF);
        if (c == '\n' || LoadSave_FEof(file)) break;
    }
    RValue_SetString(result, text.c_str());
}

void F_file_text_read_real(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    double value = 0.0;
    LoadSave_FReadReal(file, &value);
    RValue_SetReal(result, value);
}

void F_file_text_eof(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (LoadSaveFile* file = Reading(args)) RValue_SetReal(result, LoadSave_FEof(file) ? 1.0 : 0.0);
}

void F_file_text_eoln(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (LoadSaveFile* file = Reading(args)) RValue_SetReal(result, LoadSave_FEoln(file) ? 1.0 : 0.0);
}

void F_file_text_write_string(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (LoadSaveFile* file = Writing(args)) LoadSave_FPutText(file, QXGS(args, 1));
}

void F_file_text_write_real(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    LoadSaveFile* file = Writing(args);
    if (!file) return;
    const std::string text = CLocale_Format("%g ", QXGR(args, 1));
    LoadSave_FWrite(text.data(), 1, text.size(), file);
}

void F_file_text_writeln(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (LoadSaveFile* file = Writing(args)) LoadSave_FWrite("\r\n", 1, 2, file);
}
