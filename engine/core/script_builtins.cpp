#include "engine/core/script_builtins.h"

#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/script.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

constexpr const char* kNoScript = "Trying to execute non-existing script.";
// Windows up to this long are copied on the stack.
constexpr int32_t kStackArguments = 16;

bool IsBuiltinId(int32_t id)
{
    return id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && id < g_FunctionTable.count;
}

// Runs script slot on argc arguments; its result replaces result's content.
// The arguments are copied for the call when copy is set or the script runs
// as bytecode (which releases them after the run). False when no script
// has that slot.
bool RunScript(int32_t slot, CInstance* self, CInstance* other, int32_t argc, RValue* args, bool copy,
               RValue* result)
{
    const CScript* script = Script_Get(slot);
    if (!script) return false;
    RValue temporary;
    if (!copy && script->compiled) {
        Script_Execute(slot, Builtin_AsObject(self), Builtin_AsObject(other), argc, &temporary, args);
        *result = temporary;
        return true;
    }
    RValue onStack[kStackArguments];
    std::vector<RValue> onHeap;
    RValue* copies = onStack;
    if (argc > kStackArguments) {
        onHeap.resize(size_t(argc));
        copies = onHeap.data();
    }
    for (int32_t i = 0; i < argc; ++i) copies[i] = args[i];
    Script_Execute(slot, Builtin_AsObject(self), Builtin_AsObject(other), argc, &temporary, copies);
    *result = temporary;
    return true;
}

// The built-in or script that id names runs on the arguments; otherwise the
// non-existing-script error.
void RunFunctionId(int32_t id, RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                   bool copy)
{
    if (IsBuiltinId(id)) {
        g_FunctionTable.entries[id].routine(result, self, other, argc, args);
        return;
    }
    if (!RunScript(id - FUNCTION_ID_SCRIPT_BASE, self, other, argc, args, copy, result)) {
        Error_Raise("%s", kNoScript);
    }
}

} // namespace

void F_script_execute(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) {
        Error_Raise("%s", kNoScript);
        return;
    }
    // The arguments are the call's own copies: a compiled script may use them.
    RunFunctionId(QXGI32(args, 0), result, self, other, argc - 1, args + 1, false);
}

void F_script_execute_ext(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) {
        Error_Raise("%s", kNoScript);
        return;
    }
    RValue* window = nullptr;
    int32_t length = 0;
    if (argc >= 2 && args[1].Kind() == VALUE_ARRAY && args[1].pArray) {
        window = args[1].pArray->items;
        length = window ? args[1].pArray->length : 0;
    }
    if (argc >= 3) {
        const int32_t offset = QXGI32(args, 2);
        if (offset < 0 || offset > length) {
            Error_Raise("array base offset %d is out of range 0..%d", offset, length);
            return;
        }
        window = window ? window + offset : nullptr;
        length -= offset;
    }
    if (argc >= 4) {
        const int32_t count = QXGI32(args, 3);
        length = count < 0 ? 0 : (count < length ? count : length);
    }

    // With reference values a method is called directly on the window.
    const RValue& callee = args[0];
    if (JS_GetSemanticsOption() && callee.Kind() == VALUE_OBJECT && JS_IsCallable(callee)) {
        JS_CallFunctionValue(Builtin_AsObject(self), result, callee, length, window);
        return;
    }
    // The window is the array's own elements: a script gets copies.
    RunFunctionId(QXGI32(args, 0), result, self, other, length, window, true);
}

void F_script_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, argc >= 1 && Script_Exists(QXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_script_get_name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        RValue_SetString(result, "<unknown>");
        return;
    }
    const RValue& value = args[0];
    if (JS_IsCallable(value)) {
        const char* name = static_cast<const CScriptRef*>(value.pObj)->scriptName;
        if (name) RValue_SetString(result, name);
        return;
    }
    const int32_t n = QXGI32(args, 0);
    if (n >= FUNCTION_ID_SCRIPT_BASE) {
        RValue_SetString(result, Script_GetName(n));
    } else if (IsBuiltinId(n)) {
        RValue_SetString(result, g_FunctionTable.entries[n].name);
    } else {
        RValue_SetString(result, "<unknown>");
    }
}
