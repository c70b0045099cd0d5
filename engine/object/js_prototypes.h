// The built-in objects of the script object runtime and their start-up:
// JS_InitPrototypes runs the initialisers in their fixed order (Function,
// global functions, Object, Array, String, Math, Boolean, Error types,
// Number, Date, RegExp, JSON) and stores the constructors and the Math and
// JSON objects on the global object. Each built-in object is made once per
// game and rooted; every pointer here is null until made and again after
// JS_ForgetPrototypes (the run's shutdown, before the final collection frees
// them). Main thread only.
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
extern QXObjectBase* g_JSBooleanPrototype;  // class "Boolean", holding false
extern QXObjectBase* g_JSNumberPrototype;   // class "Number", holding 0
extern QXObjectBase* g_JSStringPrototype;   // class "[[String]]", "length" 0
extern QXObjectBase* g_JSDatePrototype;     // class "Date", no time value
extern QXObjectBase* g_JSRegExpPrototype;   // class "RegExp", no compiled pattern
// Class "[[Error]]"; "name" the kind's name and "message" "" (attributes 6);
// Error's prototype is the Object prototype, the others' the Error prototype.
extern QXObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT];

// A rooted plain object of className over prototype (standard hooks,
// extensible).
QXObjectBase* JS_NewPrototype(const char* className, QXObjectBase* prototype);
// Records object (rooted) as the global property name (attributes 0) and
// stores it on the global object when there is one.
void JS_AddGlobal(const char* name, QXObjectBase* object);
// Stores every recorded global on the current global object (nothing
// without one).
void JS_AttachGlobals();

// The initialisers of this module (each makes its objects once).
void Function_InitPrototype();
// Also gives the Function prototype the Object prototype.
void Object_InitPrototype();
void Array_InitPrototype();
// One error type: its prototype (class "[[Error]]" over parent, "name",
// "message", "toString") through *prototype, and its constructor.
CScriptRef* Error_CreateType(const char* name, JSErrorKind kind, QXObjectBase** prototype, QXObjectBase* parent);
void JS_InitErrorPrototypes();

// Builds the built-in objects in their order and attaches the globals; a
// second call adds nothing that exists.
void JS_InitPrototypes();
// Forgets every built-in object and recorded global without freeing it, so
// that the next game of the process makes its own.
void JS_ForgetPrototypes();
