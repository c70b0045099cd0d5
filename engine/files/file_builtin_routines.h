// The routines behind the file built-ins (file_builtins.h has the rows that
// register them): text files, binary files, and files, folders and names;
// and the file search's reset. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define FILE_BUILTIN(name) void F_##name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

FILE_BUILTIN(file_bin_open);
FILE_BUILTIN(file_bin_rewrite);
FILE_BUILTIN(file_bin_close);
FILE_BUILTIN(file_bin_position);
FILE_BUILTIN(file_bin_size);
FILE_BUILTIN(file_bin_seek);
FILE_BUILTIN(file_bin_read_byte);
FILE_BUILTIN(file_bin_write_byte);
FILE_BUILTIN(file_text_open_from_string);
FILE_BUILTIN(file_text_open_read);
FILE_BUILTIN(file_text_open_write);
FILE_BUILTIN(file_text_open_append);
FILE_BUILTIN(file_text_close);
FILE_BUILTIN(file_text_read_string);
FILE_BUILTIN(file_text_read_real);
FILE_BUILTIN(file_text_readln);
FILE_BUILTIN(file_text_eof);
FILE_BUILTIN(file_text_eoln);
FILE_BUILTIN(file_text_write_string);
FILE_BUILTIN(file_text_write_real);
FILE_BUILTIN(file_text_writeln);
FILE_BUILTIN(file_exists);
FILE_BUILTIN(file_delete);
FILE_BUILTIN(file_rename);
FILE_BUILTIN(file_copy);
FILE_BUILTIN(directory_exists);
FILE_BUILTIN(directory_create);
FILE_BUILTIN(directory_destroy);
FILE_BUILTIN(file_find_first);
FILE_BUILTIN(file_find_next);
FILE_BUILTIN(file_find_close);
FILE_BUILTIN(file_attributes);
FILE_BUILTIN(filename_name);
FILE_BUILTIN(filename_path);
FILE_BUILTIN(filename_dir);
FILE_BUILTIN(filename_drive);
FILE_BUILTIN(filename_ext);
FILE_BUILTIN(filename_change_ext);

#undef FILE_BUILTIN

// File search state (file_find_*): emptied at registration.
void File_ResetSearch();
