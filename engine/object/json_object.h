// The JSON object of the script object runtime (class "JSON", on the global
// object as "JSON") with "parse" and "stringify". The kernel makes the
// object; the bodies run in engine/ds, where json-c and the value
// conversions live, through the kernel hooks jsonParse and jsonStringify.
// Main thread only.
#pragma once

class QXObjectBase;

// Builds the object once (rooted).
void JSON_InitObject();
// The object, or null before JSON_InitObject and after JSON_ForgetObject.
QXObjectBase* JSON_GetObject();
void JSON_ForgetObject();
