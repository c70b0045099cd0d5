// The file_bin_* built-ins over the binary-file table. Modes: 0 reads, 1
// starts an empty file, 2 reads and writes the existing bytes; any other
// mode opens as 2 but neither reads nor writes bytes.
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/files/file_builtin_routines.h"
#include "engine/files/file_handle.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/file_tables.h"
#include "engine/files/save_area.h"

BinaryFileSlot g_BinaryFiles[FILE_SLOT_COUNT];

namespace {

enum BinaryMode : int32_t { BIN_READ = 0, BIN_WRITE = 1, BIN_READ_WRITE = 2 };

int32_t TakeSlot()
{
    for (int32_t id = 1; id < FILE_SLOT_COUNT; ++id) {
        if (!g_BinaryFiles[id].open) return id;
    }
    Error_Raise("Cannot open another file (maximum exceeded).");
    return -1;
}

// The slot of an open id, or null after raising message.
BinaryFileSlot* Opened(const RValue* args, const char* message)
{
    const int32_t id = QXGI32(args, 0);
    if (id < 1 || id >= FILE_SLOT_COUNT || !g_BinaryFiles[id].open) {
        Error_Raise("%s", message);
        return nullptr;
    }
    return &g_BinaryFiles[id];
}

BinaryFileSlot* OpenedForBytes(const RValue* args)
{
    return Opened(args, "File is not opened.");
}

} // namespace

void F_file_bin_open(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    const char* name = QXGS(args, 0);
    const int32_t mode = QXGI32(args, 1);
    BinaryFileSlot& slot = g_BinaryFiles[id];
    LoadSave_FClose(slot.handle);
    slot = BinaryFileSlot{};
    std::string path;
    if (!File_FindExisting(name, &path)) path = LoadSave_SavePath(name);
    const char* modeText = mode == BIN_READ ? "rb" : mode == BIN_WRITE ? "wb" : "rw";
    if (mode != BIN_READ) LoadSave_CreateFolders(path.c_str());
    LoadSaveFile* handle = LoadSave_FOpen(path.c_str(), modeText);
    if (!handle) {
        g_OutputConsole.Output("Error opening binary file %s\n", name);
        return;
    }
    slot.name = path;
    slot.mode = mode;
    slot.handle = handle;
    slot.open = true;
    RValue_SetReal(result, id);
}

void F_file_bin_rewrite(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinaryFileSlot* slot = Opened(args, "Trying to rewrite unopened file.");
    if (!slot) return;
    LoadSave_FClose(slot->handle);
    slot->handle = LoadSave_FOpen(slot->name.c_str(), "wb+");
    slot->mode = BIN_WRITE;
}

void F_file_bin_close(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinaryFileSlot* slot = Opened(args, "Trying to close unopened file.");
    if (!slot) return;
    LoadSaveFile* handle = slot->handle;
    *slot = BinaryFileSlot{};
    LoadSave_FClose(handle);
}

void F_file_bin_position(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (BinaryFileSlot* slot = OpenedForBytes(args)) RValue_SetReal(result, double(LoadSave_FTell(slot->handle)));
}

void F_file_bin_size(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (BinaryFileSlot* slot = OpenedForBytes(args)) RValue_SetReal(result, double(slot->handle->bytes.size()));
}

void F_file_bin_seek(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (BinaryFileSlot* slot = OpenedForBytes(args)) LoadSave_FSeek(slot->handle, QXGI32(args, 1), 0);
}

void F_file_bin_read_byte(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0.0);
    BinaryFileSlot* slot = OpenedForBytes(args);
    if (!slot) return;
    const bool reads = slot->mode == BIN_READ || slot->mode == BIN_READ_WRITE;
    uint8_t byte = 0;
    if (!reads || LoadSave_FRead(&byte, 1, 1, slot->handle) != 1) {
        Error_Raise("Error reading byte.");
        return;
    }
    RValue_SetReal(result, byte);
}

void F_file_bin_write_byte(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinaryFileSlot* slot = OpenedForBytes(args);
    if (!slot || (slot->mode != BIN_WRITE && slot->mode != BIN_READ_WRITE)) return;
    const uint8_t byte = uint8_t(QXGI32(args, 1) & 0xFF);
    LoadSave_FWrite(&byte, 1, 1, slot->handle);
}
