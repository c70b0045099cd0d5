#include "engine/object/js_prototypes.h"

#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/script_objects.h"
#include "engine/object/script_ref.h"

const char* const kJSErrorNames[JS_ERROR_KIND_COUNT] = {
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
};

QXObjectBase* g_JSObjectPrototype = nullptr;
CScriptRef* g_JSFunctionPrototype = nullptr;
QXObjectBase* g_JSArrayPrototype = nullptr;
QXObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT] = {};

namespace {

// Attribute word of the error prototypes' "name" and "message".
constexpr int32_t kErrorPropertyAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

// The Function prototype's call routine: the result stays as it was.
void FunctionPrototypeCall(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

// A rooted plain object of className over prototype.
QXObjectBase* NewPrototype(const char* className, QXObjectBase* prototype)
{
    QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    JS_SetupPlainObject(object, className);
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
    GC_AddRoot(object);
    return object;
}

} // namespace

void Function_InitPrototype()
{
    if (g_JSFunctionPrototype) return;
    RValue holder;
    Method_CreateUnbound(&holder);
    auto* function = static_cast<CScriptRef*>(holder.pObj);
    JS_SetupFunctionObject(function);
    function->className = "[[Function]]";
    function->prototype = nullptr;
    function->hasInstanceRoutine = nullptr;
    function->routine = FunctionPrototypeCall;
    function->AddReal("length", 0, 0);
    GC_AddRoot(function);
    g_JSFunctionPrototype = function;
}

void Object_InitPrototype()
{
    if (!g_JSObjectPrototype) g_JSObjectPrototype = NewPrototype("[[Object]]", nullptr);
    if (g_JSFunctionPrototype && !g_JSFunctionPrototype->prototype) {
        g_JSFunctionPrototype->prototype = g_JSObjectPrototype;
        GC_WriteBarrier(g_JSFunctionPrototype, g_JSObjectPrototype);
    }
}

void Array_InitPrototype()
{
    if (!g_JSArrayPrototype) g_JSArrayPrototype = NewPrototype("[[Array]]", g_JSObjectPrototype);
}

void JS_InitErrorPrototypes()
{
    for (int32_t kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind) {
        if (g_JSErrorPrototypes[kind]) continue;
        QXObjectBase* parent = kind == JS_ERROR ? g_JSObjectPrototype : g_JSErrorPrototypes[JS_ERROR];
        QXObjectBase* prototype = NewPrototype("[[Error]]", parent);
        prototype->AddString("name", kJSErrorNames[kind], kErrorPropertyAttributes);
        prototype->AddString("message", "", kErrorPropertyAttributes);
        g_JSErrorPrototypes[kind] = prototype;
    }
}

void JS_ForgetPrototypes()
{
    g_JSObjectPrototype = nullptr;
    g_JSFunctionPrototype = nullptr;
    g_JSArrayPrototype = nullptr;
    for (QXObjectBase*& prototype : g_JSErrorPrototypes) prototype = nullptr;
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
}
