// The ini_* built-ins: scripts use one current INI file at a time (opened
// from a name or a text, closed by ini_close or the next open, which write
// it when it changed). Reads without a current file raise "Trying to read
// from undefined INI file", writes "Trying to write to undefined INI file",
// deletions "Trying to change undefined INI file". A file still open when
// the game ends is not written. Main thread only.
#pragma once

#include <cstddef>
#include <span>

struct BuiltinTableRow;

// The rows in registration order: ini_open_from_string .. ini_section_delete.
std::span<const BuiltinTableRow> Ini_BuiltinRows();

#if defined(ENGINE_TESTING_HOOKS)
// Drops the current file without writing it.
void Ini_TestReset();
#endif
