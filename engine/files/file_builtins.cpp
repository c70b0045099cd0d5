#include "engine/files/file_builtins.h"

#include "engine/core/function_table.h"
#include "engine/files/file_builtin_routines.h"
#include "engine/files/file_tables.h"

namespace {

constexpr BuiltinTableRow kRows[] = {
    {"file_bin_open", F_file_bin_open, 2},
    {"file_bin_rewrite", F_file_bin_rewrite, 1},
    {"file_bin_close", F_file_bin_close, 1},
    {"file_bin_position", F_file_bin_position, 1},
    {"file_bin_size", F_file_bin_size, 1},
    {"file_bin_seek", F_file_bin_seek, 2},
    {"file_bin_read_byte", F_file_bin_read_byte, 1},
    {"file_bin_write_byte", F_file_bin_write_byte, 2},
    {"file_text_open_from_string", F_file_text_open_from_string, 1},
    {"file_text_open_read", F_file_text_open_read, 1},
    {"file_text_open_write", F_file_text_open_write, 1},
    {"file_text_open_append", F_file_text_open_append, 1},
    {"file_text_close", F_file_text_close, 1},
    {"file_text_read_string", F_file_text_read_string, 1},
    {"file_text_read_real", F_file_text_read_real, 1},
    {"file_text_readln", F_file_text_readln, 1},
    {"file_text_eof", F_file_text_eof, 1},
    {"file_text_eoln", F_file_text_eoln, 1},
    {"file_text_write_string", F_file_text_write_string, 2},
    {"file_text_write_real", F_file_text_write_real, 2},
    {"file_text_writeln", F_file_text_writeln, 1},
    {"file_exists", F_file_exists, 1},
    {"file_delete", F_file_delete, 1},
    {"file_rename", F_file_rename, 2},
    {"file_copy", F_file_copy, 2},
    {"directory_exists", F_directory_exists, 1},
    {"directory_create", F_directory_create, 1},
    {"directory_destroy", F_directory_destroy, 1},
    {"file_find_first", F_file_find_first, 2},
    {"file_find_next", F_file_find_next, 0},
    {"file_find_close", F_file_find_close, 0},
    {"file_attributes", F_file_attributes, 2},
    {"filename_name", F_filename_name, 1},
    {"filename_path", F_filename_path, 1},
    {"filename_dir", F_filename_dir, 1},
    {"filename_drive", F_filename_drive, 1},
    {"filename_ext", F_filename_ext, 1},
    {"filename_change_ext", F_filename_change_ext, 2},
};

} // namespace

std::span<const BuiltinTableRow> File_BuiltinRows()
{
    return kRows;
}

void File_ResetTables()
{
    for (BinaryFileSlot& slot : g_BinaryFiles) {
        delete slot.handle;
        slot = BinaryFileSlot{};
    }
    for (TextFileSlot& slot : g_TextFiles) {
        delete slot.handle;
        slot = TextFileSlot{};
    }
    File_ResetSearch();
}

void File_CloseAll()
{
    for (BinaryFileSlot& slot : g_BinaryFiles) {
        LoadSaveFile* handle = slot.handle;
        slot = BinaryFileSlot{};
        LoadSave_FClose(handle);
    }
    // Text files are written only by file_text_close.
    for (TextFileSlot& slot : g_TextFiles) {
        delete slot.handle;
        slot = TextFileSlot{};
    }
    File_ResetSearch();
}
