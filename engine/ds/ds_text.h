// The container text form: uppercase hex (lowercase read too) of a little-
// endian CStream image: int32 version (kind * 100 + 1..3), header numbers,
// values. Writers write version 3; readers take versions 1-3, the legacy
// value layout and the old map text. Every length and count is checked
// against the bytes left before anything is allocated, and all values are
// read before the container changes: a short or corrupt text is refused
// (false) and leaves the container as it was (a map is emptied first).
// Defines the containers' WriteText/ReadText; the grid uses DS_*GridText.
// Main thread, or under "DsMutex" for maps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rvalue.h"

class CStream;

constexpr int32_t DS_TEXT_VERSION_STACK = 103;
constexpr int32_t DS_TEXT_VERSION_QUEUE = 203;
constexpr int32_t DS_TEXT_VERSION_LIST = 303;
constexpr int32_t DS_TEXT_VERSION_MAP = 403;
constexpr int32_t DS_TEXT_VERSION_PRIORITY = 503;
constexpr int32_t DS_TEXT_VERSION_GRID = 603;

// Arrays nested deeper than this are written as empty arrays and refused
// when read (an array holding itself would otherwise never end).
constexpr int32_t DS_TEXT_MAX_DEPTH = 64;

enum class DS_ValueLayout : int32_t {
    Current, // version 3: kind, then the kind's payload
    X02,     // version 2: arrays as one row {m, values} or n rows
    X01,     // version 1: arrays always as rows
    Legacy,  // the caller's legacy flag: kind, double and string, always
};

// Appends value in the current layout: int32 kind (marks removed), then
// real/bool a double; string an int32 byte length and the bytes; array an
// int32 count and the elements; pointer an int64; int32 an int32; int64 an
// int64; undefined nothing. Any other kind writes only its kind and prints
// "Attempting to WriteValue for unsupported type %d\n" on the error console.
void WriteValue(CStream* stream, const RValue& value);

// Releases *value (undefined) and reads the next value in layout into it.
// False when the value does not fit in the bytes left (the value is then
// undefined). A kind the layout does not know prints "Attempting to
// ReadValue for unsupported type %d\n" and gives undefined without payload.
bool ReadValue(RValue* value, CStream* stream, DS_ValueLayout layout);

// Fields of the old map text. Both leave *cursor on the character that ended
// the field (':', ',' or the terminator). The real: up to 16 digits, the
// first pair the double's most significant byte; missing bytes are 0, a lone
// last digit and digits past 16 are ignored. The string: half the field's
// characters decoded to bytes, as a new NUL-terminated memory-manager text
// that the caller frees. A character that is not a hex digit counts as 0.
double DS_ReadHexReal(const char** cursor);
char* DS_ReadHexString(const char** cursor);

// The grid's text, for the grid module's WriteText and ReadText: width *
// height values column by column (x outer, y inner); cells are stored row
// by row (cell (x, y) at x + y * width). The text is a new memory-manager
// block that the caller frees.
char* DS_WriteGridText(int32_t width, int32_t height, const RValue* cells);
// The size and the values of a grid text, cells row by row as above (none
// when width or height is not positive). False for another class or
// version, or a short or corrupt text; *cells is then empty. A size above
// the grid limit is refused before any value is read; when oversized is
// given it becomes true and the size is stored.
bool DS_ReadGridText(const char* text, bool legacy, int32_t* width, int32_t* height, std::vector<RValue>* cells,
                     bool* oversized = nullptr);
