// The file built-ins scripts use: text files read and written line by line,
// binary files byte by byte, existence tests, copy, rename and delete,
// folders, file search and file-name texts. Every name goes through the
// file sandbox (file_sandbox.h); open files live in two tables of 32 slots
// (ids 1 to 31; id 0 is never handed out), one for text and one for binary
// files, which own their handles. A file reaches the disk only when it is
// closed; misuse of an id raises a fixed message, a file that cannot be
// opened gives -1 and a console line. Main thread only.
#pragma once

#include <span>

struct BuiltinTableRow;

// The rows in registration order: file_bin_open .. filename_change_ext.
std::span<const BuiltinTableRow> File_BuiltinRows();

// Registration: both tables and the file search emptied (handles left in
// them are freed without being written).
void File_ResetTables();
// Game end: every open binary file closed as file_bin_close closes it (a
// writable one is written); open text files freed without being written.
void File_CloseAll();
