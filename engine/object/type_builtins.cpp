// The type tests, typeof, instanceof, the method-value built-ins and the weak
// reference built-ins of array_builtins.h.
#include <cmath>
#include <cstring>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/object/array_builtins.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "engine/object/weak_ref.h"

namespace {

// Built-ins registered with a fixed count may still be called with fewer
// arguments (through method values): a missing one reads as undefined.
const RValue& Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i < argc ? args[i] : g_UndefinedValue;
}

void SetFlag(RValue* result, bool value)
{
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
    GC_WriteBarrier(GCContext_Top(), object);
}

QXObjectBase* ObjectOf(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT ? value.pObj : nullptr;
}

QXObjectBase* ObjectOfKind(const RValue& value, int32_t objectKind)
{
    QXObjectBase* object = ObjectOf(value);
    return object && object->kind == objectKind ? object : nullptr;
}

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

bool IsMatrix(const RValue& value)
{
    if (value.Kind() == VALUE_VEC44) return true;
    if (value.Kind() != VALUE_ARRAY || !value.pArray || value.pArray->length != 16) return false;
    for (int32_t i = 0; i < 16; ++i) {
        if (!IsNumberKind(value.pArray->items[i].Kind())) return false;
    }
    return true;
}

// Reads argument 0 as a real with errors silenced: a value that is no number
// reads as 0, and neither the silencing flag nor the raised mark changes,
// also when an object's conversion unwinds with an exception.
double RealQuietly(int32_t argc, const RValue* args)
{
    if (argc < 1) return 0.0;
    struct Quiet {
        bool silenced = g_ErrorState.silenced;
        bool raised = g_ErrorState.raised;
        Quiet() { g_ErrorState.silenced = true; }
        ~Quiet()
        {
            g_ErrorState.silenced = silenced;
            g_ErrorState.raised = raised;
        }
    } quiet;
    return QXGR(args, 0);
}

// ---- method ------------------------------------------------------------------

constexpr int32_t kTargetUnbound = -16;
constexpr uint32_t kFunctionIndexMask = 0x00FFFFFF;
constexpr uint32_t kFunctionIndexFlag = 0x01000000;

int32_t ScriptIndexOf(const CScript* script)
{
    for (int32_t i = Script_GetCount() - 1; i >= 0; --i) {
        if (Script_Get(i) == script) return i;
    }
    return -1;
}

// The script's static struct: its own, else its bytecode entry's, else a new
// one named after the script; kept on the script (and its entry).
QXObjectBase* ScriptStatic(CScript* script, const char* name)
{
    if (script->staticObject) return script->staticObject;
    QXObjectBase* object = nullptr;
    if (script->code) {
        object = CCode::GetStatic(script->code);
    } else {
        object = Script_NewStaticObject();
        object->className = name;
    }
    script->staticObject = object;
    if (script->code) script->code->staticObject = object;
    return object;
}

void MakeScriptMethod(RValue* result, int32_t scriptIndex, QXObjectBase* target)
{
    CScript* script = Script_Get(scriptIndex);
    Method_CreateUnbound(result);
    auto* method = static_cast<CScriptRef*>(result->pObj);
    method->className = "method";
    method->prototype = Script_GetMethodPrototype();
    method->scriptName = Script_GetName(scriptIndex);
    if (script->codeIndex < 0) method->flags |= OBJFLAG_CONSTRUCTOR;
    method->staticObject = ScriptStatic(script, method->scriptName);
    GC_WriteBarrier(method, method->staticObject);
    if (target) method->SetBoundSelf(target);
    if (script->compiled) {
        method->function = script->compiled->function;
    } else {
        method->script = script;
    }
}

// The method's script index: its script record, else the script of its
// compiled function; -1 when it has neither.
int32_t ScriptOfMethod(const CScriptRef* method)
{
    if (method->script) return ScriptIndexOf(method->script);
    if (method->function) return Script_FindByFunction(method->function);
    return -1;
}

// The script index a function number names, or -1.
int32_t ScriptOfNumber(int32_t n)
{
    if (n >= FUNCTION_ID_SCRIPT_BASE) return Script_Get(n - FUNCTION_ID_SCRIPT_BASE) ? n - FUNCTION_ID_SCRIPT_BASE : -1;
    return Script_FindByCode(n);
}

} // namespace

// ---- Type tests ------------------------------------------------------------------

const char* Value_TypeOf(const RValue& value)
{
    return RValue_TypeName(value);
}

const char* Value_InstanceOf(const RValue& value)
{
    QXObjectBase* object = ObjectOf(value);
    if (!object) return nullptr;
    switch (object->kind) {
    case OBJECT_KIND_PLAIN: {
        const char* name = object->className;
        if (!name) return object == Global_GetObject() ? "global" : "<unknown>";
        // Compiled constructor scripts are named "dkl_Script_" + name; a name
        // of exactly the 10 compared characters has nothing to skip to.
        if (std::strncmp(name, "dkl_Script_", 10) == 0 && name[10] != '\0') return name + 11;
        if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
        return name;
    }
    case OBJECT_KIND_INSTANCE: return "instance";
    case OBJECT_KIND_ACCESSOR: return "accessor";
    case OBJECT_KIND_METHOD: return "function";
    case OBJECT_KIND_WEAKREF: return "weakref";
    default: return nullptr;
    }
}

void F_Typeof(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetString(result, Value_TypeOf(Arg(argc, args, 0)));
}

void F_Instanceof(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Raise("too many arguments to instanceof");
        return;
    }
    if (const char* name = Value_InstanceOf(args[0])) RValue_SetString(result, name);
}

#define KIND_TEST(routine, test) \
    void routine(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) \
    { \
        const RValue& value = Arg(argc, args, 0); \
        SetFlag(result, test); \
    }

KIND_TEST(F_IsBool, value.Kind() == VALUE_BOOL)
KIND_TEST(F_IsReal, value.Kind() == VALUE_REAL)
KIND_TEST(F_IsNumeric, IsNumberKind(value.Kind()) || value.Kind() == VALUE_BOOL)
KIND_TEST(F_IsString, value.Kind() == VALUE_STRING)
KIND_TEST(F_IsArray, value.Kind() == VALUE_ARRAY)
KIND_TEST(F_IsUndefined, value.Kind() == VALUE_UNDEFINED)
KIND_TEST(F_IsInt32, value.Kind() == VALUE_INT32)
KIND_TEST(F_IsInt64, value.Kind() == VALUE_INT64)
KIND_TEST(F_IsPtr, value.Kind() == VALUE_PTR)
KIND_TEST(F_IsVec3, value.Kind() == VALUE_VEC3)
KIND_TEST(F_IsVec4, value.Kind() == VALUE_VEC4)
KIND_TEST(F_IsMatrix, IsMatrix(value))
KIND_TEST(F_IsStruct, ObjectOfKind(value, OBJECT_KIND_PLAIN) != nullptr)
KIND_TEST(F_IsMethod, ObjectOfKind(value, OBJECT_KIND_METHOD) != nullptr)

#undef KIND_TEST

void F_IsNan(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFlag(result, std::isnan(RealQuietly(argc, args)));
}

void F_IsInfinity(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFlag(result, std::isinf(RealQuietly(argc, args)));
}

// ---- Method values -----------------------------------------------------------------

void F_Method(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const RValue& targetValue = Arg(argc, args, 0);
    QXObjectBase* target = nullptr;
    if (targetValue.Kind() == VALUE_OBJECT) {
        target = targetValue.pObj;
    } else if (targetValue.Kind() != VALUE_UNDEFINED) {
        const int32_t id = QXGI32(args, 0);
        if (id != kTargetUnbound) {
            target = g_EngineHooks.kernel.firstOfTarget(id, reinterpret_cast<QXObjectBase*>(self),
                                                        reinterpret_cast<QXObjectBase*>(other));
            if (!target) {
                Error_Raise("Unable to find instance for id %d", id);
                return;
            }
        }
    }

    const RValue& function = Arg(argc, args, 1);
    int32_t scriptIndex = -1;
    if (function.Kind() == VALUE_OBJECT) {
        QXObjectBase* method = ObjectOfKind(function, OBJECT_KIND_METHOD);
        if (!method) return;
        scriptIndex = ScriptOfMethod(static_cast<CScriptRef*>(method));
    } else {
        if (argc < 2) return;
        const int32_t number = QXGI32(args, 1);
        if (number == -1) return;
        const int32_t n = int32_t(uint32_t(number) & kFunctionIndexMask);
        if (n < g_FunctionTable.count) {
            // Built-ins never bind: they run on the caller's self.
            Method_CreateNative(result, g_FunctionTable.entries[n].routine);
            return;
        }
        if (uint32_t(number) & kFunctionIndexFlag) return;
        scriptIndex = ScriptOfNumber(n);
    }
    if (scriptIndex < 0 || !Script_Get(scriptIndex)) return;
    MakeScriptMethod(result, scriptIndex, target);
}

int32_t Method_GetIndex(const RValue& value)
{
    QXObjectBase* object = ObjectOfKind(value, OBJECT_KIND_METHOD);
    if (!object) return -1;
    const auto* method = static_cast<const CScriptRef*>(object);
    if (method->script || method->function) {
        for (int32_t i = Script_GetCount() - 1; i >= 0; --i) {
            const CScript* script = Script_Get(i);
            if (!script) continue;
            const bool match = method->script
                                   ? script == method->script
                                   : script->compiled && script->compiled->function == method->function;
            if (match) return FUNCTION_ID_SCRIPT_BASE + i;
        }
        return -1;
    }
    if (method->routine) {
        for (int32_t i = g_FunctionTable.count - 1; i >= 0; --i) {
            if (g_FunctionTable.entries[i].routine == method->routine) return i;
        }
    }
    return -1;
}

void F_MethodGetIndex(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& value = Arg(argc, args, 0);
    if (!ObjectOfKind(value, OBJECT_KIND_METHOD)) {
        RValue_Release(result);
        return;
    }
    RValue_SetReal(result, Method_GetIndex(value));
}

void F_MethodGetSelf(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* method = ObjectOfKind(Arg(argc, args, 0), OBJECT_KIND_METHOD);
    QXObjectBase* bound = method ? static_cast<CScriptRef*>(method)->BoundSelf() : nullptr;
    if (!bound) {
        RValue_Release(result);
    } else if (bound->kind == OBJECT_KIND_INSTANCE) {
        RValue_SetReal(result, g_EngineHooks.kernel.instanceId(bound));
    } else {
        SetObject(result, bound);
    }
}

// ---- Weak references -----------------------------------------------------------

void F_WeakRefCreate(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Raise("incorrect number of arguments to weak_ref_create");
        return;
    }
    QXObjectBase* target = ObjectOf(args[0]);
    if (!target) {
        Error_Raise("invalid argument passed to weak_ref_create");
        return;
    }
    auto* weak = new CWeakRef();
    weak->SetTarget(target);
    target->AddWeakRef(weak);
    SetObject(result, weak);
}

void F_WeakRefAlive(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Raise("incorrect number of arguments to weak_ref_alive");
        return;
    }
    QXObjectBase* weak = ObjectOfKind(args[0], OBJECT_KIND_WEAKREF);
    if (!weak) {
        RValue_Release(result);
        return;
    }
    RValue_SetBool(result, static_cast<CWeakRef*>(weak)->target != nullptr);
}

void F_WeakRefAnyAlive(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || argc > 3) {
        Error_Raise("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (args[0].Kind() != VALUE_ARRAY) {
        Error_Raise("first argument to weak_ref_any_alive is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (!array) {
        Error_Raise("array passed to weak_ref_any_alive is invalid");
        return;
    }
    const int32_t length = array->length;
    int64_t index = argc > 1 ? QXGI32(args, 1) : 0;
    int64_t count = argc > 2 ? QXGI32(args, 2) : length;
    if (index < 0) {
        count += index;
        index = 0;
    }
    RValue_Release(result);
    if (index >= length) return;
    if (count > length - index) count = length - index;
    if (count < 1) return;
    bool allWeak = true;
    bool anyAlive = false;
    for (int64_t i = index; i < index + count; ++i) {
        QXObjectBase* weak = ObjectOfKind(array->items[i], OBJECT_KIND_WEAKREF);
        if (!weak) {
            allWeak = false;
        } else if (static_cast<CWeakRef*>(weak)->target) {
            anyAlive = true;
        }
    }
    if (allWeak) RValue_SetBool(result, anyAlive);
}
