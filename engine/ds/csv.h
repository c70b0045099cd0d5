// CSV text for load_csv: lines end at CR, LF or CR LF (a last line without
// an end counts); fields are separated by commas, a double quote at the
// start of a field quotes it up to a quote followed by a comma or the line's
// end, and a doubled quote inside gives one quote. CSV_Load makes a grid of
// (fields of the first line) x (lines) holding every field as a string.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct BuiltinTableRow;

int32_t CSV_CountLines(std::string_view text);
std::vector<std::string_view> CSV_SplitLines(std::string_view text);
int32_t CSV_CountFields(std::string_view line);
// The fields of one line, quotes removed.
std::vector<std::string> CSV_SplitFields(std::string_view line);
// The grid id of the file's fields (the save area's copy first, else the
// game folder's), or -1.
int32_t CSV_Load(const char* name);

// The load_csv row.
std::span<const BuiltinTableRow> CSV_BuiltinRows();
