// The String prototype's pattern methods: "match", "replace", "search" and
// "split". A pattern is a RegExp object or a value made into one (its text
// as the pattern, no flags); "replace" and "split" also take plain texts,
// compared byte by byte. Every position they report or pass on is a byte
// offset into the UTF-8 text. A global "replace" records at most 100
// matches (later ones stay as they are). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Whether needle's bytes occur in text at byte position; *end becomes the
// position just after them. False when the text is too short.
bool Text_FindAt(const char* text, int32_t length, int32_t position, const char* needle, int32_t needleLength,
                 int32_t* end);

void F_JS_StringPrototype_match(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_replace(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_search(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_split(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
