// RegExp objects of the script runtime: the "RegExp" constructor (called or
// constructed alike), RegExp objects (class "RegExp") holding PCRE's
// compiled pattern and study data (regexCode, regexExtra; freed with the
// object through JS_RegExpFree) with "source", "global", "ignoreCase",
// "multiline" and "lastIndex", and the prototype's "exec", "test" and
// "toString". Patterns match bytes (no UTF-8 mode): "index" and
// "lastIndex" are byte offsets. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Builds the prototype, its methods and the constructor once.
void RegExp_InitPrototype();
// result becomes a new RegExp object of pattern args[0] and flags args[1]
// (a missing argument counts as undefined).
void RegExp_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// True for an object value holding an object of class "RegExp".
bool RegExp_IsObject(const RValue& value);
// A RegExp property read as the engine reads a bool ("global" ...), false
// when absent; "lastIndex" as an int32, 0 when absent.
bool RegExp_Flag(QXObjectBase* regexp, const char* name);
int32_t RegExp_LastIndex(QXObjectBase* regexp);
// Frees a compiled pattern or its study data.
void JS_RegExpFree(void* compiled);

void F_JS_RegExpPrototype_exec(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_RegExpPrototype_test(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_RegExpPrototype_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
