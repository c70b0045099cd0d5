// The built-in prototypes of the script object runtime and their start-up:
// JS_InitPrototypes runs the built-in objects' initialisers in their fixed
// order (Function, global functions, Object, Array, String, Math, Boolean,
// Error types, Number, Date, RegExp, JSON). This module makes the Function,
// Object, Array and seven Error prototypes in their bare shapes; the rest
// comes from the initialisers of script_objects.h. Each prototype is made
// once per game, rooted, and null until made or after JS_ForgetPrototypes.
// Main thread only.
#pragma once

#include <cstdint>

class CScriptRef;
class QXObjectBase;

// The error kinds in creation order.
enum JSErrorKind : int32_t {
    JS_ERROR = 0,
    JS_EVAL_ERROR,
    JS_RANGE_ERROR,
    JS_REFERENCE_ERROR,
    JS_SYNTAX_ERROR,
    JS_TYPE_ERROR,
    JS_URI_ERROR,
    JS_ERROR_KIND_COUNT,
};
// "Error", "EvalError", ... "URIError".
extern const char* const kJSErrorNames[JS_ERROR_KIND_COUNT];

extern QXObjectBase* g_JSObjectPrototype;   // class "[[Object]]", no prototype
extern CScriptRef* g_JSFunctionPrototype;   // a function object, class "[[Function]]"
extern QXObjectBase* g_JSArrayPrototype;    // class "[[Array]]"
// Class "[[Error]]"; "name" the kind's name and "message" "" (attributes 6);
// Error's prototype is the Object prototype, the others' the Error prototype.
extern QXObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT];

// The bare initialisers (each makes its objects once).
void Function_InitPrototype();
// Also gives the Function prototype the Object prototype.
void Object_InitPrototype();
void Array_InitPrototype();
void JS_InitErrorPrototypes();

// Builds the built-in objects in their order; a second call adds nothing
// that exists.
void JS_InitPrototypes();
// Forgets every prototype (all null again) without freeing it: the run's
// shutdown, before the final collection frees them, so that the next game
// of the process makes its own.
void JS_ForgetPrototypes();
