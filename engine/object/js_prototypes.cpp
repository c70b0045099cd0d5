#include "engine/object/js_prototypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/global_scope.h"
#include "engine/object/array_methods.h"
#include "engine/object/array_objects.h"
#include "engine/object/boolean_object.h"
#include "engine/object/date_object.h"
#include "engine/object/function_prototype.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/global_object.h"
#include "engine/object/js_errors.h"
#include "engine/object/json_object.h"
#include "engine/object/math_object.h"
#include "engine/object/native_functions.h"
#include "engine/object/number_object.h"
#include "engine/object/object_base.h"
#include "engine/object/object_functions.h"
#include "engine/object/regexp_object.h"
#include "engine/object/string_object.h"
#include "engine/object/script_ref.h"

const char* const kJSErrorNames[JS_ERROR_KIND_COUNT] = {
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
};

QXObjectBase* g_JSObjectPrototype = nullptr;
CScriptRef* g_JSFunctionPrototype = nullptr;
QXObjectBase* g_JSArrayPrototype = nullptr;
QXObjectBase* g_JSBooleanPrototype = nullptr;
QXObjectBase* g_JSNumberPrototype = nullptr;
QXObjectBase* g_JSStringPrototype = nullptr;
QXObjectBase* g_JSDatePrototype = nullptr;
QXObjectBase* g_JSRegExpPrototype = nullptr;
QXObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT] = {};

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

std::vector<std::pair<std::string, QXObjectBase*>>& Globals()
{
    static std::vector<std::pair<std::string, QXObjectBase*>> globals;
    return globals;
}

const JSMethodRow kObjectPrototypeMethods[] = {
    {"toString", F_JS_ObjectPrototype_toString, 0},
    {"toLocaleString", F_JS_ObjectPrototype_toLocaleString, 0},
    {"valueOf", F_JS_ObjectPrototype_valueOf, 0},
    {"hasOwnProperty", F_JS_ObjectPrototype_hasOwnProperty, 0},
    {"isPrototypeOf", F_JS_ObjectPrototype_isPrototypeOf, 0},
    {"propertyIsEnumerable", F_JS_ObjectPrototype_propertyIsEnumerable, 0},
};

const JSMethodRow kObjectFunctions[] = {
    {"getPrototypeOf", F_JS_Object_getPrototypeOf, 1},
    {"getOwnPropertyDescriptor", F_JS_Object_getOwnPropertyDescriptor, 2},
    {"getOwnPropertyNames", F_JS_Object_getOwnPropertyNames, 1},
    {"create", F_JS_Object_create, 2},
    {"defineProperty", F_JS_Object_defineProperty, 3},
    {"defineProperties", F_JS_Object_defineProperties, 2},
    {"seal", F_JS_Object_seal, 1},
    {"freeze", F_JS_Object_freeze, 1},
    {"preventExtensions", F_JS_Object_preventExtensions, 1},
    {"isSealed", F_JS_Object_isSealed, 1},
    {"isFrozen", F_JS_Object_isFrozen, 1},
    {"isExtensible", F_JS_Object_isExtensible, 1},
    {"keys", F_JS_Object_keys, 1},
};

} // namespace

QXObjectBase* JS_NewPrototype(const char* className, QXObjectBase* prototype)
{
    QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    JS_SetupPlainObject(object, className);
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
    GC_AddRoot(object);
    return object;
}

void JS_AddGlobal(const char* name, QXObjectBase* object)
{
    GC_AddRoot(object);
    Globals().emplace_back(name, object);
    if (QXObjectBase* global = Global_GetObject()) global->AddObject(name, object, 0);
}

void JS_AttachGlobals()
{
    QXObjectBase* global = Global_GetObject();
    if (!global) return;
    for (const auto& [name, object] : Globals()) global->AddObject(name.c_str(), object, 0);
}

void Object_InitPrototype()
{
    if (!g_JSObjectPrototype) {
        g_JSObjectPrototype = JS_NewPrototype("[[Object]]", nullptr);
        JS_AddMethods(g_JSObjectPrototype, kObjectPrototypeMethods, kMethodAttributes);
        CScriptRef* constructor = JS_CreateConstructor(F_JS_Object_Call, F_JS_Object_Construct, 1,
                                                       g_JSObjectPrototype, kMethodAttributes, kMethodAttributes);
        JS_AddMethods(constructor, kObjectFunctions, kMethodAttributes);
        JS_AddGlobal("Object", constructor);
    }
    if (g_JSFunctionPrototype && !g_JSFunctionPrototype->prototype) {
        g_JSFunctionPrototype->prototype = g_JSObjectPrototype;
        GC_WriteBarrier(g_JSFunctionPrototype, g_JSObjectPrototype);
    }
}

void Array_InitPrototype()
{
    if (g_JSArrayPrototype) return;
    g_JSArrayPrototype = JS_NewPrototype("[[Array]]", g_JSObjectPrototype);
    Array_AddMethods(g_JSArrayPrototype);
    CScriptRef* constructor =
        JS_CreateConstructor(F_JS_ArrayConstructor, F_JS_ArrayConstructor, 0, g_JSArrayPrototype, 0, 0);
    constructor->AddObject("isArray", JS_CreateNativeFunction(F_JS_ArrayIsArray, 0, false), 0);
    JS_AddGlobal("Array", constructor);
}

CScriptRef* Error_CreateType(const char* name, JSErrorKind kind, QXObjectBase** prototype, QXObjectBase* parent)
{
    QXObjectBase* made = JS_NewPrototype("[[Error]]", parent);
    made->AddString("name", name, kMethodAttributes);
    made->AddString("message", "", kMethodAttributes);
    made->AddObject("toString", JS_CreateNativeFunction(F_JS_ErrorPrototype_toString, 0, false), kMethodAttributes);
    *prototype = made;
    const BuiltinRoutine routine = JS_ErrorRoutine(kind);
    return JS_CreateConstructor(routine, routine, 0, made, kMethodAttributes, 0);
}

void JS_InitErrorPrototypes()
{
    for (int32_t kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind) {
        if (g_JSErrorPrototypes[kind]) continue;
        QXObjectBase* parent = kind == JS_ERROR ? g_JSObjectPrototype : g_JSErrorPrototypes[JS_ERROR];
        CScriptRef* constructor =
            Error_CreateType(kJSErrorNames[kind], JSErrorKind(kind), &g_JSErrorPrototypes[kind], parent);
        JS_AddGlobal(kJSErrorNames[kind], constructor);
    }
}

void JS_ForgetPrototypes()
{
    g_JSObjectPrototype = nullptr;
    g_JSFunctionPrototype = nullptr;
    g_JSArrayPrototype = nullptr;
    g_JSBooleanPrototype = nullptr;
    g_JSNumberPrototype = nullptr;
    g_JSStringPrototype = nullptr;
    g_JSDatePrototype = nullptr;
    g_JSRegExpPrototype = nullptr;
    for (QXObjectBase*& prototype : g_JSErrorPrototypes) prototype = nullptr;
    Math_ForgetObject();
    JSON_ForgetObject();
    Globals().clear();
}

void JS_InitPrototypes()
{
    Function_InitPrototype();
    Global_InitObject();
    Object_InitPrototype();
    Array_InitPrototype();
    String_InitPrototype();
    Math_InitObject();
    Boolean_InitPrototype();
    JS_InitErrorPrototypes();
    Number_InitPrototype();
    Date_InitPrototype();
    RegExp_InitPrototype();
    JSON_InitObject();
    JS_AttachGlobals();
}
