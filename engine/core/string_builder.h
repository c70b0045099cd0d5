// Growable text for string building and error texts. The text is a
// memory-manager block the builder owns; it is always zero-terminated once
// anything was appended. Growth is to 3/2 of the old capacity (of the needed
// size when empty), or to 3/2 of length + needed + 1 when that is larger.
// Values are appended in their text form (RValue_ToString). One thread at a
// time.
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
    // Frees the text and zeroes all three fields.
    ~StringBuilder();

    // Room for needed more bytes and the terminator.
    void Reserve(int32_t needed);
    // A null text is ignored.
    void Append(const char* text);
    // count bytes of bytes (no terminator among them needed); a count of 0
    // or less appends nothing.
    void AppendBytes(const char* bytes, int32_t count);
    // Empty text when nothing was appended, else the text.
    const char* Text() const { return text ? text : ""; }
    // The text form of value (RValue_ToString). An undefined value raises
    // "unable to add undefined to a string" and appends nothing. Answers
    // false when a raise returned because errors are silenced.
    bool AppendValue(const RValue& value);
};
