// The interpreter's pushes and pops: constants, variables by reference word
// (self, other, globals, locals, scopes, arguments, statics, instances by
// target and values on the stack), push.l/push.g/push.b, the stack
// rearrangement form of pop, and the break sub-operations on arrays.
#include <cstring>
#include <string>

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/global_scope.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/core/with_iterator.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/vm_context.h"

namespace {

// A decoded variable reference and the operands it took off the stack.
struct Reference {
    int32_t id = 0;
    int32_t index = ARRAY_INDEX_NONE;
    int32_t instance = 0;
    bool arrayForm = false; // bit 28
    bool writeForm = false; // bits 31 and 28
    RValue target;
    RValue key;
};

// Pops the reference's operands starting at sp; answers the new sp, or null
// after raising.
uint8_t* DecodeReference(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx, Reference* ref)
{
    if (VM_HasData(word)) {
        const uint32_t bits = VM_Read<uint32_t>(data);
        ref->id = int32_t(bits & VMREF_ID_MASK);
        ref->arrayForm = (bits & VMREF_ARRAY) != 0;
        ref->writeForm = (bits & VMREF_NO_INDEX) && ref->arrayForm;
        if (!(bits & VMREF_NO_INDEX) || ref->writeForm) {
            if (!VM_Need(ctx, sp, 4)) return nullptr;
            ref->index = VM_Read<int32_t>(sp);
            sp += 4;
        }
        if (bits & VMREF_INSTANCE_IN_WORD) {
            ref->instance = VM_Operand16(word);
        } else {
            if (!VM_Need(ctx, sp, 4)) return nullptr;
            ref->instance = VM_Read<int32_t>(sp);
            sp += 4;
        }
        if (bits & VMREF_ADD_100000) ref->instance += 100000;
    } else {
        ref->id = -1;
        ref->instance = VM_Operand16(word);
    }
    if (ref->instance == -9 || ref->instance == -10) {
        const int32_t bytes = ref->instance == -9 ? 16 : 32;
        if (!VM_Need(ctx, sp, bytes)) return nullptr;
        if (ref->instance == -10) {
            std::memcpy(static_cast<void*>(&ref->key), sp, 16);
            sp += 16;
        }
        std::memcpy(static_cast<void*>(&ref->target), sp, 16);
        sp += 16;
        // Unset is a marker, never owned.
        if (ref->key.Kind() == VALUE_UNSET) ref->key.kind = VALUE_UNSET;
    }
    return sp;
}

const char* NameOf(int32_t id)
{
    const char* name = id >= 0 ? Variable_GetName(id) : nullptr;
    return name ? name : "<unknown variable>";
}

const char* InstanceText(int32_t instance)
{
    switch (instance) {
    case -1: return "self";
    case -2: return "other";
    case -3: return "all";
    case -4: return "noone";
    case -5: return "global";
    case -7: return "local";
    default: return "instance";
    }
}

bool IsNumberOrString(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
           kind == VALUE_STRING;
}

// The object a -9/-10 target names; null after raising (or when ignored).
QXObjectBase* TargetObject(VMExecContext* ctx, const Reference& ref, bool* ignored, bool forDelete = false)
{
    (void)forDelete;
    const uint32_t kind = ref.target.Kind();
    *ignored = false;
    if (kind == VALUE_OBJECT || kind == VALUE_PTR) return ref.target.pObj;
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) {
        if (g_DebugSwitches.ignoreBadCallTargets) {
            *ignored = true;
            return nullptr;
        }
        char text[512];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", InstanceText(ref.instance),
                      NameOf(ref.id), ref.id, ref.index);
        if (kind == VALUE_UNSET) {
            JS_ThrowReferenceError(text);
        } else {
            JS_ThrowTypeError(text);
        }
        return nullptr;
    }
    const int32_t target = IsNumberOrString(kind) ? RValue_ToInt32(ref.target) : 0;
    QXObjectBase* object = g_EngineHooks.kernel.firstOfTarget(target, ctx->self, ctx->other);
    if (!object) {
        if (IsNumberOrString(kind)) {
            Error_Raise("Unable to find instance for object index %d", target);
        } else {
            Error_Raise("Unable to get object for index %d\n", target);
        }
    }
    return object;
}

RValue* LocalSlot(VMExecContext* ctx, int32_t slot)
{
    QXObjectBase* locals = ctx->locals;
    if (!locals || !locals->slots || slot < 0 || uint32_t(slot) >= locals->slotCount) return nullptr;
    return &locals->slots[slot];
}

int32_t ArgumentZeroId()
{
    static int32_t id = -2;
    if (id == -2) id = Variable_BuiltIn_Find("argument0");
    return id;
}

// Reads the variable; answers found. result starts unset.
bool ReadVariable(VMExecContext* ctx, Reference& ref, RValue* result, bool* ignored)
{
    *ignored = false;
    const bool write = ref.arrayForm, create = ref.writeForm;
    switch (ref.instance) {
    case -1:
    case -2: {
        QXObjectBase* object = ref.instance == -1 ? ctx->self : ctx->other;
        return object && Variable_GetValue(object, ref.id, ref.index, result, write, create);
    }
    case -5: return Variable_Global_Get(ref.id, ref.index, result, write, create);
    case -6:
        if (Variable_Global_GetFlag(ref.id) == 1) return Variable_Global_Get(ref.id, ref.index, result, write, create);
        return ctx->self && Variable_GetValue(ctx->self, ref.id, ref.index, result, write, create);
    case -7:
    case -8: {
        RValue* slot = LocalSlot(ctx, ref.instance == -7 ? ref.id : ref.id - 100000);
        if (ref.instance == -8 && ref.id < 100000) slot = nullptr;
        if (slot) {
            if (ref.arrayForm && slot->Kind() != VALUE_ARRAY) {
                RValue_Release(slot);
                slot->kind = VALUE_ARRAY;
                slot->pArray = Array_New();
            }
            if (Variable_GetArrayElement(result, slot, ctx->self, ref.index, write, create) || ref.instance == -7) {
                return true;
            }
        }
        if (ref.instance == -7) return false;
        return ctx->self && Variable_GetValue(ctx->self, ref.id, ref.index, result, write, create);
    }
    case -9: {
        QXObjectBase* object = TargetObject(ctx, ref, ignored);
        if (*ignored) {
            result->kind = VALUE_UNDEFINED;
            return true;
        }
        return object && Variable_GetValue(object, ref.id, ref.index, result, write, create);
    }
    case -10: {
        if (ref.target.Kind() == VALUE_ARRAY) {
            return Variable_GetArrayElement(result, &ref.target, ctx->self, RValue_ToInt32(ref.key), write, create);
        }
        QXObjectBase* object = TargetObject(ctx, ref, ignored);
        if (*ignored) {
            result->kind = VALUE_UNDEFINED;
            return true;
        }
        if (!object) return false;
        RValue targetValue;
        targetValue.kind = VALUE_OBJECT;
        targetValue.pObj = object;
        if (object->className && std::strcmp(object->className, "Array") == 0) {
            RValue_SetUnset(result);
            const bool found = JS_ArrayGetElement(result, targetValue, ref.key);
            targetValue.kind = VALUE_UNDEFINED;
            return found;
        }
        targetValue.kind = VALUE_UNDEFINED;
        RValue text;
        JS_ToString(&text, ref.key);
        JS_GetProperty(object, result, text.Kind() == VALUE_STRING && text.pRefString ? text.pRefString->Get() : "");
        return true;
    }
    case -11: return Variable_Scope_Get(ref.id, ref.index, result);
    case -12:
        for (QXObjectBase* scope = ctx->locals; scope; scope = scope->outerLink) {
            const int32_t slot = ref.id - 100000;
            if (scope->slots && slot >= 0 && uint32_t(slot) < scope->slotCount &&
                scope->slots[slot].Kind() != VALUE_UNSET) {
                *result = scope->slots[slot];
                return true;
            }
        }
        return false;
    case -13: {
        const int32_t slot = ref.id & 0xFF, depth = (ref.id >> 8) & 0xFF;
        if (depth == 0) {
            if (slot < ctx->argumentCount) *result = ctx->arguments[slot];
            return true;
        }
        return true; // enclosing argument scopes: read unset
    }
    case -14: return true;
    case -15: {
        const int32_t slot = ref.id - ArgumentZeroId();
        if (ArgumentZeroId() < 0 || slot < 0 || slot >= ctx->argumentCount) return false;
        return Variable_GetArrayElement(result, &ctx->arguments[slot], ctx->self, ref.index, write, create);
    }
    case -16: {
        QXObjectBase* statics = ctx->code ? CCode::GetStatic(ctx->code) : nullptr;
        if (statics) {
            if (RValue* slot = statics->FindSlot(ref.id)) {
                *result = *slot;
                return true;
            }
        }
        QXObjectBase* prototype = ctx->self ? ctx->self->prototype : nullptr;
        return prototype && Variable_GetValue(prototype, ref.id, ref.index, result, write, create);
    }
    case -4: return false;
    default: {
        if (ref.instance < -16) return false;
        QXObjectBase* object = g_EngineHooks.kernel.firstOfTarget(ref.instance, ctx->self, ctx->other);
        return object && Variable_GetValue(object, ref.id, ref.index, result, write, create);
    }
    }
}

uint8_t* PushValue(uint8_t* sp, RValue* v)
{
    sp -= 16;
    std::memcpy(static_cast<void*>(sp), v, 16);
    v->kind = VALUE_UNDEFINED;
    v->v64 = 0;
    return sp;
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    Reference ref;
    sp = DecodeReference(word, sp, data, ctx, &ref);
    if (!sp) return sp;
    RValue result;
    RValue_SetUnset(&result);
    Array_ClearIndexError();
    bool ignored = false;
    const bool found = ReadVariable(ctx, ref, &result, &ignored);
    if (ctx->ended) return sp;
    const bool noInstance = !found && (ref.instance == -4 || ref.instance >= 0 || ref.instance == -3);
    if (!noInstance && !g_ArrayIndexError.set && result.Kind() == VALUE_UNSET && !JS_GetSemanticsOption()) {
        VM_Error(ctx, "Variable %s.%s(%d, %d) not set before reading it.", InstanceText(ref.instance), NameOf(ref.id),
                 ref.id, ref.index);
        return sp;
    }
    if (!found) {
        if (result.Kind() == VALUE_UNSET) result.kind = VALUE_UNDEFINED;
        if (g_ArrayIndexError.set) {
            VM_Error(ctx, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.index, g_ArrayIndexError.length, ref.instance, NameOf(ref.id), ref.id, ref.index);
        } else if (noInstance) {
            const char* objectName = ref.instance >= 0 ? g_EngineHooks.kernel.objectName(ref.instance) : nullptr;
            VM_Error(ctx, "Unable to find any instance for object index '%d' name '%s'", ref.instance,
                     objectName ? objectName : "<undefined>");
        } else if (!JS_GetSemanticsOption()) {
            VM_Error(ctx, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", ref.instance, NameOf(ref.id), ref.id,
                     ref.index);
        }
        if (ctx->ended || !JS_GetSemanticsOption()) return sp;
        RValue_SetUnset(&result);
    }
    if (result.Kind() == VALUE_UNSET && JS_GetSemanticsOption()) result.kind = VALUE_UNSET;
    return PushValue(sp, &result);
}

} // namespace

uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    switch (VM_T1(word)) {
    case VMT_DOUBLE:
    case VMT_LONG: std::memcpy(sp - 8, data, 8); return sp - 8;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL: std::memcpy(sp - 4, data, 4); return sp - 4;
    case VMT_ERROR: VM_Write(sp - 4, VM_Operand16(word)); return sp - 4;
    case VMT_STRING: {
        const char* text = VM_StringTableText(VM_Read<int32_t>(data));
        VM_Write(sp - 8, text ? RefString::Create(text) : static_cast<RefString*>(nullptr));
        return sp - 8;
    }
    case VMT_VAR: return PushVariable(word, sp, data, ctx);
    default: VM_Error(ctx, "Push :: Execution Error - Instruction malformed"); return sp;
    }
}

uint8_t* VM_PushInt(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext*)
{
    VM_Write(sp - 4, VM_Operand16(word));
    return sp - 4;
}

uint8_t* VM_PushLocal(uint32_t, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t slot = int32_t(VM_Read<uint32_t>(data) & 0x07FFFFFF);
    RValue* cell = LocalSlot(ctx, slot);
    if (!cell || cell->Kind() == VALUE_UNSET) {
        VM_Error(ctx, "local variable %s(%d) not set before reading it.", NameOf(slot + 100000), slot);
        return sp;
    }
    RValue copy(*cell);
    return PushValue(sp, &copy);
}

uint8_t* VM_PushGlobal(uint32_t, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t slot = int32_t(VM_Read<uint32_t>(data) & 0x07FFFFFF);
    QXObjectBase* global = Global_GetObject();
    RValue* cell = global ? global->FindSlot(slot) : nullptr;
    if (!cell || cell->Kind() == VALUE_UNSET) {
        VM_Error(ctx, "global variable name '%s' index (%d) not set before reading it.", NameOf(slot), slot);
        return sp;
    }
    RValue copy(*cell);
    return PushValue(sp, &copy);
}

uint8_t* VM_PushBuiltin(uint32_t, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t slot = int32_t(VM_Read<uint32_t>(data) & 0x07FFFFFF);
    RValue value = RValue::MakeReal(0.0);
    if (slot >= g_BuiltinVariables.count) {
        VM_Error(ctx, "DoPushBuiltin :: variable index is out of range %d max is %d", slot, g_BuiltinVariables.count);
        return sp;
    }
    const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
    if (variable && variable->getter) variable->getter(nullptr, ARRAY_INDEX_NONE, &value);
    return PushValue(sp, &value);
}

// --- pop --------------------------------------------------------------------------

namespace {

bool WriteVariable(VMExecContext* ctx, Reference& ref, const RValue* value, bool* ignored)
{
    *ignored = false;
    switch (ref.instance) {
    case -1:
    case -2: {
        QXObjectBase* object = ref.instance == -1 ? ctx->self : ctx->other;
        return object && Variable_SetValue(object, ref.id, ref.index, value);
    }
    case -5: Variable_Global_Set(ref.id, ref.index, value); return true;
    case -6:
    case -8:
        if (Variable_Global_GetFlag(ref.id) == 1) {
            Variable_Global_Set(ref.id, ref.index, value);
            return true;
        }
        return ctx->self && Variable_SetValue(ctx->self, ref.id, ref.index, value);
    case -7: {
        if (RValue* slot = LocalSlot(ctx, ref.id)) {
            GCContext_Push(ctx->locals);
            if (ref.index == ARRAY_INDEX_NONE) {
                *slot = *value;
            } else {
                Array_SetValue(slot, value, ctx->self, ref.index);
            }
            GCContext_Pop();
        }
        return true;
    }
    case -9: {
        QXObjectBase* object = TargetObject(ctx, ref, ignored);
        if (*ignored) return true;
        return object && Variable_SetValue(object, ref.id, ref.index, value);
    }
    case -10: {
        if (ref.target.Kind() == VALUE_ARRAY) {
            Array_SetValue(&ref.target, value, ctx->self, RValue_ToInt32(ref.key));
            return true;
        }
        const uint32_t kind = ref.target.Kind();
        if (kind != VALUE_OBJECT && kind != VALUE_PTR) {
            if (g_DebugSwitches.ignoreBadCallTargets) return true;
            char text[512];
            RValue keyText;
            JS_ToString(&keyText, ref.key);
            std::snprintf(text, sizeof text, "Variable %s[%s](%d, %d) cannot be resolved.", InstanceText(ref.instance),
                          keyText.Kind() == VALUE_STRING && keyText.pRefString ? keyText.pRefString->Get() : "",
                          ref.id, ref.index);
            JS_ThrowTypeError(text);
            return false;
        }
        QXObjectBase* object = ref.target.pObj;
        RValue text;
        if (JS_ToString(&text, ref.key) != 0 || text.Kind() != VALUE_STRING) {
            VM_Error(ctx, "could not convert array-style access key to a string");
            return false;
        }
        const char* name = text.pRefString && text.pRefString->Get() ? text.pRefString->Get() : "";
        RValue* existing = object->FindSlotByName(name);
        if (existing && existing->Kind() == VALUE_ACCESSOR && existing->flags == 2) {
            JS_CallSetter(object, *value, *existing);
        } else {
            JS_PutProperty(object, *value, name, false);
        }
        return true;
    }
    case -11: Variable_Scope_Set(ref.id, ref.index, value); return true;
    case -12:
        for (QXObjectBase* scope = ctx->locals; scope; scope = scope->outerLink) {
            const int32_t slot = ref.id - 100000;
            if (scope->slots && slot >= 0 && uint32_t(slot) < scope->slotCount &&
                scope->slots[slot].Kind() != VALUE_UNSET) {
                GCContext_Push(scope);
                scope->slots[slot] = *value;
                GCContext_Pop();
                return true;
            }
        }
        return true;
    case -13: {
        const int32_t slot = ref.id & 0xFF, depth = (ref.id >> 8) & 0xFF;
        if (depth == 0 && slot < ctx->argumentCount) ctx->arguments[slot] = *value;
        return true;
    }
    case -15: {
        const int32_t slot = ref.id - ArgumentZeroId();
        if (ArgumentZeroId() < 0 || slot < 0 || slot >= ctx->argumentCount) return true;
        Array_SetValue(&ctx->arguments[slot], value, ctx->self, ref.index);
        return true;
    }
    case -16: {
        QXObjectBase* statics = ctx->code ? CCode::GetStatic(ctx->code) : nullptr;
        if (!statics) return false;
        if (RValue* slot = statics->FindSlot(ref.id)) {
            *slot = *value;
            return true;
        }
        return Variable_SetValue(statics, ref.id, ref.index, value);
    }
    default: break;
    }
    if (ref.instance >= 0 || ref.instance == -3) {
        if (ref.instance >= 100000) {
            QXObjectBase* instance = g_EngineHooks.kernel.findInstance(ref.instance);
            if (!instance) {
                Error_Raise("Unable to find instance for object index %d", ref.instance);
                return true;
            }
            return Variable_SetValue(instance, ref.id, ref.index, value);
        }
        WithTargetList list;
        g_EngineHooks.kernel.collectTargets(ref.instance, &list);
        bool ok = true;
        for (int32_t i = 0; i < list.count; ++i) ok = Variable_SetValue(list.items[i], ref.id, ref.index, value) && ok;
        if (list.items) MemoryManager::Free(list.items);
        return ok;
    }
    VM_Error(ctx, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.instance, NameOf(ref.id));
    return true;
}

// pop with t1 = .e: moves the top entry of type t2 down the stack.
uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMExecContext* ctx)
{
    const int32_t t2 = VM_T2(word);
    const int64_t s = t2 == VMT_ERROR ? 0 : kVMStackSize[t2];
    const int64_t n4 = int64_t(int8_t(word & 0xFF)) * 4;
    const int64_t m4 = int64_t(int8_t((word >> 8) & 0xFF)) * 4;
    if (n4 < 0 || !VM_Need(ctx, sp, n4 + (n4 > s ? n4 : s)) || !VM_Need(ctx, sp, m4)) {
        if (n4 < 0) VM_Error(ctx, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    std::string saved(reinterpret_cast<const char*>(sp), size_t(s));
    std::memmove(sp + n4 - s, sp + n4, size_t(n4 > s ? n4 - s : 0) + size_t(s));
    std::memcpy(sp + n4, saved.data(), size_t(s));
    return sp + m4;
}

} // namespace

uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t t1 = VM_T1(word), t2 = VM_T2(word);
    if (t1 == VMT_ERROR) return Rearrange(word, sp, ctx);
    if (t1 != VMT_INT && t1 != VMT_VAR) {
        VM_Error(ctx, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const bool deleteForm = t1 == VMT_VAR && t2 == VMT_DELETE;
    if (!deleteForm && (t2 > VMT_STRING && !(t1 == VMT_VAR && t2 == VMT_UNDEFINE))) {
        VM_Error(ctx, "Pop :: Execution Engine");
        return sp;
    }
    RValue value;
    const int32_t valueSize = deleteForm || t2 == VMT_UNDEFINE ? 0 : kVMStackSize[t2];
    // With .i the value lies above the reference operands; with .v below them.
    if (t1 == VMT_INT) {
        if (!VM_Need(ctx, sp, valueSize)) return sp;
        if (t2 == VMT_LONG) {
            value = RValue::MakeReal(double(VM_Read<int64_t>(sp)));
        } else {
            VM_ValueFromStack(&value, t2, sp);
        }
        sp += valueSize;
    }
    Reference ref;
    sp = DecodeReference(word, sp, data, ctx, &ref);
    if (!sp) return sp;
    if (t1 == VMT_VAR && valueSize > 0) {
        if (!VM_Need(ctx, sp, valueSize)) return sp;
        if (t2 == VMT_LONG) {
            value.kind = VALUE_INT64;
            value.v64 = VM_Read<int64_t>(sp);
        } else {
            VM_ValueFromStack(&value, t2, sp);
        }
        sp += valueSize;
    }
    if (value.Kind() == VALUE_UNSET) {
        value.kind = VALUE_UNDEFINED;
        if (JS_GetSemanticsOption()) {
            char text[256];
            std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value", NameOf(ref.id));
            JS_ThrowReferenceError(text);
            return sp;
        }
    }
    if (ref.writeForm) value.flags &= ~2u;
    if (deleteForm) {
        RValue result;
        RValue_SetBool(&result, false);
        if (ref.instance == -7) {
            RValue* slot = LocalSlot(ctx, ref.id);
            RValue_SetBool(&result, slot && slot->Kind() == VALUE_UNDEFINED);
        } else if ((ref.instance == -9 || ref.instance == -10) && ref.target.Kind() == VALUE_UNSET) {
            ref.target.kind = VALUE_UNDEFINED;
            JS_ThrowReferenceError("Cannot find variable to delete");
            return sp;
        }
        sp = VM_Reserve(ctx, sp, 16);
        return PushValue(sp, &result);
    }
    Array_ClearIndexError();
    bool ignored = false;
    const bool ok = WriteVariable(ctx, ref, &value, &ignored);
    if (!ok && !ctx->ended) {
        if (g_ArrayIndexError.set) {
            VM_Error(ctx, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.index, g_ArrayIndexError.length, ref.instance, NameOf(ref.id), ref.id, ref.index);
        } else {
            VM_Error(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?", NameOf(ref.id));
        }
    }
    return sp;
}

uint8_t* VM_PopLocalFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    return VM_Pop(word, sp, data, ctx);
}

// --- pushac, pushaf, popaf ------------------------------------------------------------

namespace {

// A pushac entry: the outer array (a counted reference) and the index of the
// element that holds the inner array, resolved at each use.
constexpr uint32_t kElementRefMark = 0x40000000;

// The array an entry names: an array value, or a pushac entry resolved now;
// null when it names none.
RValue* EntryArray(RValue* entry)
{
    if (entry->Kind() != VALUE_ARRAY) return nullptr;
    if (!(entry->kind & kElementRefMark)) return entry;
    RefDynamicArrayOfRValue* outer = entry->pArray;
    const int32_t index = int32_t(entry->flags);
    if (index < 0 || index >= Array_GetLength(outer)) return nullptr;
    RValue* element = Array_GetElement(outer, index);
    return element && element->Kind() == VALUE_ARRAY ? element : nullptr;
}

} // namespace

uint8_t* VM_ArrayBreak(int32_t sub, uint8_t* sp, VMExecContext* ctx)
{
    if (!VM_Need(ctx, sp, 4 + 16)) return sp;
    const int32_t index = VM_Read<int32_t>(sp);
    sp += 4;
    RValue entry;
    std::memcpy(static_cast<void*>(&entry), sp, 16);
    if (entry.Kind() == VALUE_UNSET) entry.kind = VALUE_UNDEFINED;
    uint8_t* entryAt = sp;
    sp += 16;
    Array_ClearIndexError();
    if (sub == VMBRK_PUSHAC) {
        RValue* array = EntryArray(&entry);
        if (!array) {
            VM_Error(ctx, "variable is not an array");
            return sp;
        }
        RefDynamicArrayOfRValue* outer = array->pArray;
        Array_StampOwner(outer);
        if (index < 0) {
            VM_Error(ctx, "Variable Index [%d] out of range [%d]", index, Array_GetLength(outer));
            return sp;
        }
        if (index >= Array_GetLength(outer)) Array_Grow(outer, int64_t(index) + 1);
        RValue* element = Array_GetElement(outer, index);
        if (element->Kind() != VALUE_ARRAY) {
            RValue_Release(element);
            element->kind = VALUE_ARRAY;
            element->pArray = Array_New();
        }
        RValue reference;
        reference.kind = VALUE_ARRAY | kElementRefMark;
        reference.flags = uint32_t(index);
        reference.pArray = outer;
        Array_IncRef(outer);
        ctx->currentArray = *array;
        std::memcpy(static_cast<void*>(entryAt), &reference, 16);
        reference.kind = VALUE_UNDEFINED;
        return entryAt;
    }
    if (sub == VMBRK_PUSHAF) {
        RValue* array = EntryArray(&entry);
        RValue result;
        if (!array) {
            VM_Error(ctx, "variable is not an array");
            return sp;
        }
        Variable_GetArrayElement(&result, array, ctx->self, index, false, false);
        if (g_ArrayIndexError.set) {
            VM_Error(ctx, "Variable Index [%d] out of range [%d]", g_ArrayIndexError.index, g_ArrayIndexError.length);
            return sp;
        }
        return PushValue(sp, &result);
    }
    // popaf: the value lies below the pushac entry.
    if (!(entry.kind & kElementRefMark)) {
        VM_Error(ctx, "Array setup incorrect");
        return sp;
    }
    if (!VM_Need(ctx, sp, 16)) return sp;
    RValue value;
    std::memcpy(static_cast<void*>(&value), sp, 16);
    if (value.Kind() == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
    sp += 16;
    RValue* array = EntryArray(&entry);
    if (!array) {
        VM_Error(ctx, "Array setup incorrect");
        return sp;
    }
    Array_SetValue(array, &value, ctx->self, index);
    ctx->currentArray = RValue();
    if (g_ArrayIndexError.set) {
        VM_Error(ctx, "Variable Index [%d] out of range [%d]", g_ArrayIndexError.index, g_ArrayIndexError.length);
    }
    return sp;
}
