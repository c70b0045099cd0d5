// The built-in objects of the script object runtime that are not built yet:
// the initialisers that JS_InitPrototypes (js_prototypes.h) calls between
// its own (the global functions, String, Date and RegExp), the String
// wrapper of the object conversion, and the release of a RegExp object's
// compiled pattern. Each body reports once (NotBuilt_Report) and does
// nothing: no object is made (the wrapper answers false), and no object
// holds a compiled pattern. Main thread only.
#pragma once

struct RValue;

void Global_InitObject();
void String_InitPrototype();
void Date_InitPrototype();
void RegExp_InitPrototype();

// The String wrapper of F_JS_ToObject: out (released first) becomes a new
// String object holding value; false when none is made.
bool String_CreateWrapper(RValue* out, const RValue& value);

// Frees a compiled pattern of a RegExp object.
void JS_RegExpFree(void* compiled);
