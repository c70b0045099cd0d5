// zip_unzip: every entry of a zip archive (read with libzip) written into a
// folder of the save area through the atomic file writer. Entries that could
// land outside that folder (an absolute name, a ".." part) and symlink
// entries are skipped with a console line; at most 65,536 entries and 1 GiB
// of extracted bytes are taken from one archive. Main thread only.
#pragma once

#include <cstdint>
#include <span>

struct BuiltinTableRow;

// Extracts every entry of the archive at archivePath (already mapped) to
// folder + "/" + its name; the number of entries in the archive, 0 when it
// cannot be opened.
int32_t Command_Unzip(const char* archivePath, const char* folder);

// The zip_unzip row.
std::span<const BuiltinTableRow> Zip_BuiltinRows();
