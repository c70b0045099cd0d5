#include "engine/object/global_object.h"

#include <cstring>
#include <limits>

#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/object/date_arithmetic.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_parse.h"
#include "engine/object/js_predicates.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kEngineFunctions = "dk";

const JSMethodRow kFunctions[] = {
    {"isNaN", F_JS_IsNaN, 0},
    {"isFinite", F_JS_IsFinite, 0},
    {"parseInt", F_JS_parseInt, 0},
    {"parseFloat", F_JS_parseFloat, 0},
    {"decodeURI", JS_Unimplemented, 0},
    {"decodeURIComponent", JS_Unimplemented, 0},
    {"encodeURI", JS_Unimplemented, 0},
    {"encodeURIComponent", JS_Unimplemented, 0},
};

// The built-in functions, the constants (but "global") and the global
// built-in variables as accessors, each in its table's order.
QXObjectBase* MakeEngineFunctionObject()
{
    RValue holder;
    QXObjectBase* dk = JS_CreateObject(&holder);
    GCContextScope keep(dk);
    // No prototype, like the global object: the tables are read as they are.
    dk->prototype = nullptr;
    for (int32_t i = 0; i < g_FunctionTable.count; ++i) {
        const BuiltinFunction& entry = g_FunctionTable.entries[i];
        dk->AddObject(entry.name, JS_CreateNativeFunction(entry.routine, entry.argumentCount, false),
                      RVFLAG_ENUMERABLE);
    }
    for (int32_t i = 0; i < Code_Constant_Count(); ++i) {
        const char* name = Code_Constant_GetName(i);
        const RValue* value = Code_Constant_GetValue(i);
        if (!name || !value || std::strcmp(name, "global") == 0) continue;
        dk->AddValue(name, *value, RVFLAG_ENUMERABLE);
    }
    for (int32_t slot = 0; slot < g_BuiltinVariables.count; ++slot) {
        const BuiltinVariable& variable = g_BuiltinVariables.entries[slot];
        if (!variable.name || !Variable_IsGlobalBuiltIn(variable.name)) continue;
        dk->AddObject(variable.name, JS_CreateAccessor(variable.getter, variable.setter), RVFLAG_ENUMERABLE);
    }
    dk->outerLink = nullptr;
    return dk;
}

} // namespace

QXObjectBase* Global_EngineFunctionObject()
{
    QXObjectBase* global = Global_GetObject();
    const RValue* cell = global ? global->FindSlotByName(kEngineFunctions) : nullptr;
    return cell && cell->Kind() == VALUE_OBJECT ? cell->pObj : nullptr;
}

void Global_InitObject()
{
    QXObjectBase* global = Global_GetObject();
    // Built-in objects made without a game (tools, tests) have no global
    // object to fill; a second start-up finds its own work done.
    if (!global || Global_EngineFunctionObject()) return;
    GCContextScope keep(global);
    RValue undefined;
    global->AddValue("undefined", undefined, 0);
    // The same NaN as invalid dates: every bit set but the sign.
    global->AddReal("NaN", DATE_NAN, 0);
    global->AddReal("Infinity", std::numeric_limits<double>::infinity(), 0);
    JS_AddMethods(global, kFunctions, kMethodAttributes);
    // The Object prototype as it is now: none yet at a game's start-up.
    JS_SetupPlainObject(global, "Object");
    QXObjectBase* dk = MakeEngineFunctionObject();
    global->AddObject(kEngineFunctions, dk, RVFLAG_ENUMERABLE);
    global->AddObject("global", global, RVFLAG_ENUMERABLE);
    global->outerLink = dk;
}
