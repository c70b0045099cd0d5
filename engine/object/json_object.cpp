#include "engine/object/json_object.h"

#include "engine/core/engine_hooks.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

QXObjectBase* g_json = nullptr;

void Parse(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_EngineHooks.kernel.jsonParse(result, argc, args);
}

void Stringify(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_EngineHooks.kernel.jsonStringify(result, argc, args);
}

const JSMethodRow kMethods[] = {
    {"parse", Parse, 0},
    {"stringify", Stringify, 0},
};

} // namespace

void JSON_InitObject()
{
    if (g_json) return;
    g_json = JS_NewPrototype("JSON", g_JSObjectPrototype);
    JS_AddMethods(g_json, kMethods, kMethodAttributes);
    JS_AddGlobal("JSON", g_json);
}

QXObjectBase* JSON_GetObject() { return g_json; }
void JSON_ForgetObject() { g_json = nullptr; }
