// Growable text for string building and error texts. The text is a
// memory-manager block the builder owns; it is always zero-terminated once
// anything was appended. Growth is to 3/2 of the old capacity (of the needed
// size when empty), or to 3/2 of length + needed + 1 when that is larger.
// This is the least form the object model needs: the value text form covers
// the plain kinds only. One thread at a time.
#pragma once

#include <cstdint>

struct RValue;

struct StringBuilder {
    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;

    StringBuilder() = default;
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;
    ~StringBuilder();

    // Room for needed more bytes and the terminator.
    void Reserve(int32_t needed);
    // A null text is ignored.
    void Append(const char* text);
    // Reals as "%lld" when integral, else "%.2f", NaN as "NaN"; strings
    // their text; undefined "undefined"; bools "1" or "0"; int32 and int64
    // their digits. Other kinds append nothing.
    void AppendValue(const RValue& value);
};
