// The built-in objects of the script object runtime that are not built yet:
// the initialisers that JS_InitPrototypes (js_prototypes.h) calls between
// its own, the wrapper objects of the object conversion, and the release of
// a RegExp object's compiled pattern. Each body reports once
// (NotBuilt_Report) and does nothing: no object is made (a wrapper answers
// false), and no object holds a compiled pattern. Main thread only.
#pragma once

struct RValue;

// The global functions, String, Math, Boolean, Number, Date, RegExp and JSON.
void Global_InitObject();
void String_InitPrototype();
void Math_InitObject();
void Boolean_InitPrototype();
void Number_InitPrototype();
void Date_InitPrototype();
void RegExp_InitPrototype();
void JSON_InitObject();

// The wrapper objects of F_JS_ToObject: out (released first) becomes a new
// Number, String or Boolean object holding value; false when none is made.
bool Number_CreateWrapper(RValue* out, const RValue& value);
bool String_CreateWrapper(RValue* out, const RValue& value);
bool Boolean_CreateWrapper(RValue* out, const RValue& value);

// Frees a compiled pattern of a RegExp object.
void JS_RegExpFree(void* compiled);
