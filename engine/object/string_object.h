// String objects of the script runtime: the "String" constructor with
// "fromCharCode", String objects (class "String") holding their text in
// "[[PrimitiveValue]]", its UTF-16 buffer (owned, freed with the object) and
// "length" in UTF-16 code units, whose indices read through the get hook as
// one-unit texts (made once per unit, kept for the process), and the String
// prototype (class "[[String]]"). Methods convert self to text first and
// count UTF-16 code units (string_patterns.h counts bytes). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Builds the prototype, its methods and the constructor once.
void String_InitPrototype();
// The construct routine: result becomes a new String object of argument 0's
// text ("" without one).
void String_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The wrapper F_JS_ToObject makes of a text: out (released first) becomes
// a new String object holding it; false when none is made.
bool String_CreateWrapper(RValue* out, const RValue& value);
// The String object's get-own-property hook: its own properties, then the
// canonical index names below the UTF-16 length as borrowed one-unit texts
// (attributes 1); undefined for other indices, unset for other names.
void String_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name);

// Self converted to text into out (released first); false after the
// TypeError "NoMessage" (no conversion) or with an exception pending.
bool String_SelfText(CInstance* self, RValue* out);
// value converted to text into out (released first); false after the
// TypeError "NoMessage" (no conversion) or with an exception pending.
bool String_ArgumentText(const RValue& value, RValue* out);

void F_JS_String_fromCharCode(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_charAt(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_charCodeAt(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_concat(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_indexOf(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_lastIndexOf(RValue* result, CInstance* self, CInstance* other, int32_t argc,
                                      RValue* args);
void F_JS_StringPrototype_localeCompare(RValue* result, CInstance* self, CInstance* other, int32_t argc,
                                        RValue* args);
void F_JS_StringPrototype_slice(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_substring(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringPrototype_toLowerCase(RValue* result, CInstance* self, CInstance* other, int32_t argc,
                                      RValue* args);
void F_JS_StringPrototype_toUpperCase(RValue* result, CInstance* self, CInstance* other, int32_t argc,
                                      RValue* args);
void F_JS_StringPrototype_trim(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
