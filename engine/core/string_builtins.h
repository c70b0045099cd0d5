// The text built-ins of the script language (string_*, chr, ord, ...) and the
// conversion built-ins string, real, bool, int64 and ptr. Texts are UTF-8;
// every position and length counts code points from 1 (the three byte
// built-ins count bytes), stepping with the lead-byte rules of utf8.h, so
// malformed text is read, never validated. Out-of-range positions clamp.
// Every text result is a new shared string the result value owns; no
// argument changes. A result longer than a shared string can hold raises a
// runtime error before anything is allocated. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Appends every built-in of this module to the built-in function table.
// Run once at start-up, by the math group's registration.
void Function_String_Init();

// The first place in text where the code points of sub follow, or null.
// An empty (or null) text gives null; an empty sub matches at the start of a
// non-empty text.
const char* UTF8_Find(const char* text, const char* sub);

// Longest text, in bytes without the terminator, that a built-in produces.
constexpr int64_t STRING_RESULT_LIMIT = 0x7FFFFFFE;

// The routines, for callers that register them in another order.
void F_qxAsm(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_real(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_bool(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_int64(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ptr(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_format(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_chr(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ansi_char(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ord(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_length(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_pos(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_pos_ext(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_last_pos(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_last_pos_ext(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_copy(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_char_at(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_ord_at(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_byte_length(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_byte_at(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_set_byte_at(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_delete(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_insert(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_lower(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_upper(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_repeat(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_letters(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_digits(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_lettersdigits(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_replace(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_replace_all(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_count(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_string_hash_to_newline(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
