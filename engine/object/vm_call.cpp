// The interpreter's calls (built-ins, bytecode scripts, extensions, method
// values), its with blocks (pushenv/popenv) and the break sub-operations.
// A with block keeps its state in the context's record list; the stack holds
// only a checked token, so bytecode cannot forge the saved self or other.
#include <cstring>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/code.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/profiler.h"
#include "engine/core/script.h"
#include "engine/core/stack_trace.h"
#include "engine/core/with_iterator.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"
#include "engine/object/vm_context.h"

namespace {

// The caller's args may lie at any 4-byte position; routines get an aligned copy.
struct AlignedArguments {
    RValue* args;
    RValue* heap = nullptr;
    uint8_t* at;
    int32_t count;
    AlignedArguments(uint8_t* sp, int32_t n) : at(sp), count(n)
    {
        if ((reinterpret_cast<uintptr_t>(sp) & 7) == 0) {
            args = reinterpret_cast<RValue*>(sp);
        } else {
            heap = static_cast<RValue*>(::operator new(sizeof(RValue) * size_t(n > 0 ? n : 1)));
            std::memcpy(static_cast<void*>(heap), sp, size_t(n) * 16);
            args = heap;
        }
    }
    // Writes the (possibly changed) arguments back to the stack.
    ~AlignedArguments()
    {
        if (!heap) return;
        std::memcpy(at, static_cast<void*>(heap), size_t(count) * 16);
        ::operator delete(heap);
    }
};

// Releases the n arguments at sp and leaves result in their place.
uint8_t* ReplaceArguments(uint8_t* sp, int32_t n, RValue* result)
{
    for (int32_t i = 0; i < n; ++i) {
        RValue arg;
        std::memcpy(static_cast<void*>(&arg), sp + int64_t(i) * 16, 16);
        if (arg.Kind() == VALUE_UNSET) arg.kind = VALUE_UNDEFINED;
    }
    uint8_t* at = sp + int64_t(n) * 16 - 16;
    std::memcpy(static_cast<void*>(at), result, 16);
    result->kind = VALUE_UNDEFINED;
    result->v64 = 0;
    return at;
}

uint8_t* CallRoutine(BuiltinRoutine routine, const char* name, uint8_t* sp, int32_t n, QXObjectBase* self,
                     QXObjectBase* other, VMExecContext* ctx)
{
    const int64_t distance = ctx->stackBlock + ctx->stackSize - sp;
    RValue result;
    {
        BuiltinNameScope nameScope(name);
        StackTraceFrame frame(name, -1);
        const int64_t owner = Array_GetCurrentOwner();
        AlignedArguments args(sp, n);
        routine(&result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other), n, args.args);
        Array_SetCurrentOwner(owner);
        VM_ResetStack();
    }
    g_VMContext = ctx;
    sp = ctx->stackBlock + ctx->stackSize - distance;
    return ReplaceArguments(sp, n, &result);
}

uint8_t* CallBuiltin(int32_t id, uint8_t* sp, int32_t n, VMExecContext* ctx)
{
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    if (!Function_GetInfo(id, &name, &routine, &count) || !routine) {
        VM_Error(ctx, "attempting to call invalid function with script index %d", id);
        return sp;
    }
    return CallRoutine(routine, name, sp, n, ctx->self, ctx->other, ctx);
}

uint8_t* CallScript(int32_t index, uint8_t* sp, int32_t n, VMExecContext* ctx)
{
    return VM_ScriptCall(Script_Get(index), n, sp, ctx, nullptr, nullptr);
}

uint8_t* CallById(int32_t id, uint8_t* sp, int32_t n, VMExecContext* ctx)
{
    if (id >= 0 && id < VM_CALL_SCRIPT_BASE) return CallBuiltin(id, sp, n, ctx);
    if (id == VM_CALL_SCRIPT_BY_ARGUMENT) {
        if (n < 1) {
            VM_Error(ctx, "call to non-existent script\n");
            return sp;
        }
        RValue first;
        std::memcpy(static_cast<void*>(&first), sp, 16);
        const int32_t script = RValue_ToInt32(first);
        if (first.Kind() == VALUE_UNSET) first.kind = VALUE_UNDEFINED;
        // The remaining n - 1 entries are the arguments; the result still
        // lands at the deepest of the n slots.
        uint8_t* rest = sp + 16;
        return CallScript(script >= VM_CALL_SCRIPT_BASE ? script - VM_CALL_SCRIPT_BASE : script, rest, n - 1, ctx);
    }
    if (id >= VM_CALL_SCRIPT_BASE && id <= VM_CALL_EXTENSION_BASE) return CallScript(id - VM_CALL_SCRIPT_BASE, sp, n, ctx);
    VM_Error(ctx, "Extension function %d cannot be called: extensions are not available", id - VM_CALL_EXTENSION_BASE);
    return sp;
}

} // namespace

uint8_t* VM_CallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t n = int32_t(word & 0xFFFF);
    if (!VM_Need(ctx, sp, int64_t(n) * 16)) return sp;
    return CallBuiltin(VM_Read<int32_t>(data), sp, n, ctx);
}

uint8_t* VM_CallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t n = int32_t(word & 0xFFFF);
    if (!VM_Need(ctx, sp, int64_t(n) * 16)) return sp;
    return CallScript(VM_Read<int32_t>(data) - VM_CALL_SCRIPT_BASE, sp, n, ctx);
}

uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    const int32_t n = int32_t(word & 0xFFFF);
    const int32_t t1 = VM_T1(word);
    if (t1 == VMT_INT) {
        if (!VM_Need(ctx, sp, int64_t(n) * 16)) return sp;
        return CallById(VM_Read<int32_t>(data), sp, n, ctx);
    }
    if (t1 != VMT_VAR) {
        VM_Error(ctx, "DoCall :: Execution Engine type error");
        return sp;
    }
    if (!VM_Need(ctx, sp, int64_t(n) * 16 + 32)) return sp;
    RValue callee, target;
    std::memcpy(static_cast<void*>(&callee), sp, 16);
    std::memcpy(static_cast<void*>(&target), sp + 16, 16);
    uint8_t* args = sp + 32;
    const uint32_t kind = callee.Kind();
    if (kind == VALUE_UNSET) callee.kind = VALUE_UNDEFINED;
    if (target.Kind() == VALUE_UNSET) target.kind = VALUE_UNDEFINED;
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) {
        const int32_t id = RValue_ToInt32(callee);
        if ((id >= 0 && id < g_FunctionTable.count) || (id >= VM_CALL_SCRIPT_BASE && Script_Exists(id))) {
            return CallById(id, args, n, ctx);
        }
        Error_Raise("attempting to call invalid function with script index %d", id);
        return args;
    }
    if (kind != VALUE_OBJECT || !callee.pObj || callee.pObj->kind != OBJECT_KIND_METHOD) {
        if (g_DebugSwitches.ignoreBadCallTargets) {
            // The target entry stands as the result.
            ReplaceArguments(args, 0, &target);
            return args - 16 + int64_t(n) * 16;
        }
        if (callee.Kind() == VALUE_UNDEFINED && kind == VALUE_UNSET) {
            JS_ThrowReferenceError("Invalid callv target");
        } else {
            JS_ThrowTypeError("Invalid callv target #2");
        }
        return args;
    }
    auto* method = static_cast<CScriptRef*>(callee.pObj);
    QXObjectBase* newSelf = method->BoundSelf();
    if (!newSelf) {
        if (target.Kind() == VALUE_OBJECT || target.Kind() == VALUE_PTR) {
            newSelf = target.pObj;
        } else {
            const int32_t index = RValue_ToInt32(target);
            newSelf = g_EngineHooks.kernel.firstOfTarget(index, ctx->self, ctx->other);
            if (!newSelf) {
                Error_Raise("Unable to get object for index %d\n", index);
                return args;
            }
        }
    }
    // Bound arguments go in front of the call's own.
    int32_t count = n;
    if (method->BoundSelf()) {
        RValue* bound = method->FindSlotByName("[[BoundArgs]]");
        // An Array object keeps its elements in its store.
        QXObjectBase* list = bound && bound->Kind() == VALUE_OBJECT ? bound->pObj : nullptr;
        if (list && Array_GetStore(list)) list = Array_GetStore(list);
        if (list && list->slots) {
            const int32_t extra = int32_t(list->slotCount);
            const int64_t argsDistance = ctx->stackBlock + ctx->stackSize - args;
            args = VM_Reserve(ctx, args, int64_t(extra) * 16 + kVMInstructionReserve);
            if (ctx->ended) return args;
            args = ctx->stackBlock + ctx->stackSize - argsDistance;
            uint8_t* start = args - int64_t(extra) * 16;
            for (int32_t i = 0; i < extra; ++i) {
                RValue copy(list->slots[i]);
                std::memcpy(start + int64_t(i) * 16, static_cast<void*>(&copy), 16);
                copy.kind = VALUE_UNDEFINED;
            }
            args = start;
            count += extra;
        }
    }
    if (method->script) {
        const size_t depth = ctx->frames.size();
        uint8_t* result = VM_ScriptCall(method->script, count, args, ctx, nullptr, nullptr);
        if (ctx->frames.size() > depth) {
            ctx->self = newSelf;
            Array_SetCurrentOwner(reinterpret_cast<int64_t>(newSelf));
        }
        return result;
    }
    if (method->routine) return CallRoutine(method->routine, "method", args, count, newSelf, ctx->other, ctx);
    if (method->function) {
        RValue result;
        {
            AlignedArguments aligned(args, count);
            std::vector<RValue*> pointers(size_t(count > 0 ? count : 1));
            for (int32_t i = 0; i < count; ++i) pointers[size_t(i)] = &aligned.args[i];
            Method_CallWithSelf(method, newSelf, ctx->other, &result, count, pointers.data());
        }
        g_VMContext = ctx;
        return ReplaceArguments(args, count, &result);
    }
    JS_ThrowTypeError("Invalid callv target #1");
    return args;
}

// --- with blocks ----------------------------------------------------------------------

namespace {

constexpr uint32_t kWithTokenMark = 0x57495448; // "WITH"

// What pushenv leaves on the stack: the mark and the record's position in
// the context's list (8 bytes, checked by popenv).
constexpr int32_t kWithTokenSize = 8;

uint8_t* PushToken(uint8_t* sp, VMExecContext* ctx, const VMWithRecord& record)
{
    ctx->withRecords.push_back(record);
    sp -= kWithTokenSize;
    VM_Write(sp, kWithTokenMark);
    VM_Write(sp + 4, int32_t(ctx->withRecords.size() - 1));
    return sp;
}

// The record of the token at sp; null after raising when it is not one.
VMWithRecord* TokenRecord(uint8_t* sp, VMExecContext* ctx)
{
    if (!VM_Need(ctx, sp, kWithTokenSize)) return nullptr;
    const uint32_t mark = VM_Read<uint32_t>(sp);
    const int32_t index = VM_Read<int32_t>(sp + 4);
    if (mark != kWithTokenMark || ctx->withRecords.empty() || index != int32_t(ctx->withRecords.size() - 1) ||
        ctx->withRecords.back().frameDepth != int32_t(ctx->frames.size())) {
        VM_Error(ctx, "popenv without its with block in %s", ctx->name);
        return nullptr;
    }
    return &ctx->withRecords.back();
}

uint8_t* EndWith(uint8_t* sp, VMExecContext* ctx)
{
    VMWithRecord& record = ctx->withRecords.back();
    ctx->self = record.savedSelf;
    ctx->other = record.savedOther;
    Array_SetCurrentOwner(reinterpret_cast<int64_t>(ctx->self));
    if (record.list) MemoryManager::Free(record.list);
    ctx->withRecords.pop_back();
    return sp + kWithTokenSize;
}

void SetSelf(VMExecContext* ctx, QXObjectBase* self)
{
    ctx->self = self;
    Array_SetCurrentOwner(reinterpret_cast<int64_t>(self));
}

} // namespace

uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    VMWithRecord record;
    record.savedSelf = ctx->self;
    record.savedOther = ctx->other;
    record.frameDepth = int32_t(ctx->frames.size());
    const int32_t skip = ctx->currentOffset + VM_BranchOffset(word) * 4;
    if (word & 0x800000) {
        if (!VM_Need(ctx, sp, 16)) return sp;
        RValue value;
        std::memcpy(static_cast<void*>(&value), sp, 16);
        sp += 16;
        if (value.Kind() != VALUE_OBJECT || !value.pObj) {
            if (value.Kind() == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
            VM_Error(ctx, "FOo");
            return sp;
        }
        ctx->other = ctx->self;
        SetSelf(ctx, value.pObj);
        return PushToken(sp, ctx, record);
    }
    if (!VM_Need(ctx, sp, 4)) return sp;
    int32_t target = VM_Read<int32_t>(sp);
    sp += 4;
    QXObjectBase* object = nullptr;
    if (target == -9) {
        if (!VM_Need(ctx, sp, 16)) return sp;
        RValue value;
        std::memcpy(static_cast<void*>(&value), sp, 16);
        sp += 16;
        const uint32_t kind = value.Kind();
        if (kind == VALUE_OBJECT || kind == VALUE_PTR) {
            object = value.pObj;
        } else if (kind == VALUE_REAL || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                   kind == VALUE_BOOL) {
            target = RValue_ToInt32(value);
        } else {
            if (kind == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
            Error_Raise("invalid with reference");
            VM_EndCode(ctx);
            return sp;
        }
    }
    if (object || target == -1 || target == -6) {
        ctx->other = ctx->self;
        if (object) SetSelf(ctx, object);
        return PushToken(sp, ctx, record);
    }
    switch (target) {
    case -2: {
        QXObjectBase* self = ctx->self;
        SetSelf(ctx, ctx->other);
        ctx->other = self;
        return PushToken(sp, ctx, record);
    }
    case -4:
        sp = PushToken(sp, ctx, record);
        VM_Jump(ctx, skip);
        return sp;
    case -5: VM_Error(ctx, "Cannot use global in with statement"); return sp;
    case -7: VM_Error(ctx, "Cannot use local in with statement"); return sp;
    default: break;
    }
    WithTargetList list;
    if (target >= 100000) {
        if (QXObjectBase* instance = g_EngineHooks.kernel.findInstance(target)) WithTargetList_Add(&list, instance);
    } else if (target >= 0 || target == -3) {
        g_EngineHooks.kernel.collectTargets(target, &list);
    }
    ctx->other = ctx->self;
    if (list.count == 0) {
        if (list.items) MemoryManager::Free(list.items);
        sp = PushToken(sp, ctx, record);
        VM_Jump(ctx, skip);
        return sp;
    }
    if (list.count == 1) {
        SetSelf(ctx, list.items[0]);
    } else if (list.count == 2) {
        // Two: the first runs first.
        record.next = list.items[1];
        SetSelf(ctx, list.items[0]);
    } else {
        // Three or more: the last runs first, then back through the list.
        record.list = list.items;
        record.cursor = list.count - 1;
        SetSelf(ctx, list.items[list.count - 1]);
        list.items = nullptr;
    }
    if (list.items) MemoryManager::Free(list.items);
    return PushToken(sp, ctx, record);
}

uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    VMWithRecord* record = TokenRecord(sp, ctx);
    if (!record) return sp;
    if (((word >> 16) & 0xFF) == 0xF0) return EndWith(sp, ctx);
    QXObjectBase* next = nullptr;
    if (record->list) {
        if (record->cursor > 0) next = record->list[--record->cursor];
    } else if (record->next) {
        next = record->next;
        record->next = nullptr;
    }
    if (!next) return EndWith(sp, ctx);
    SetSelf(ctx, next);
    VM_Jump(ctx, ctx->currentOffset + VM_BranchOffset(word) * 4);
    return sp;
}

// --- break ----------------------------------------------------------------------------

uint8_t* VM_Break(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx)
{
    if (!VM_IsBreakWord(word)) return g_VMOperations[VMOP_POPZ](word, sp, data, ctx);
    const int32_t sub = VM_Operand16(word);
    switch (sub) {
    case VMBRK_DEBUG: return sp; // no debugger link: nothing to stop for
    case VMBRK_CHKINDEX: {
        if (!VM_Need(ctx, sp, 4)) return sp;
        const int32_t index = VM_Read<int32_t>(sp);
        if (index < 0) {
            VM_Error(ctx, "Array index must be positive");
        } else if (index >= 32000) {
            VM_Error(ctx, "Array index must be < %d", 32000);
        }
        return sp;
    }
    case VMBRK_SETOWNER:
        if (!VM_Need(ctx, sp, 4)) return sp;
        Array_SetCurrentOwner(int64_t(VM_Read<int32_t>(sp)));
        return sp + 4;
    case VMBRK_ISSTATICOK: {
        QXObjectBase* statics = ctx->code ? CCode::GetStatic(ctx->code) : nullptr;
        const RValue* slot = statics ? statics->FindSlotByName("initialised") : nullptr;
        VM_Write(sp - 4, int32_t(slot && slot->Kind() != VALUE_UNSET && slot->Kind() != VALUE_UNDEFINED));
        return sp - 4;
    }
    case VMBRK_SETSTATIC: {
        if (QXObjectBase* statics = ctx->code ? CCode::GetStatic(ctx->code) : nullptr) {
            statics->AddReal("initialised", 1.0, 0);
        }
        return sp;
    }
    case VMBRK_SAVEAREF:
        ctx->savedArray = ctx->currentArray;
        return sp;
    case VMBRK_RESTOREAREF:
        ctx->currentArray = ctx->savedArray;
        ctx->savedArray = RValue();
        return sp;
    case VMBRK_PUSHAF:
    case VMBRK_POPAF:
    case VMBRK_PUSHAC: return VM_ArrayBreak(sub, sp, ctx);
    default: VM_Error(ctx, "Unhandled break instruction %08x", uint32_t(sub) & 0xFFFF); return sp;
    }
}

void VM_DropWithRecords(VMExecContext* ctx, int32_t depth)
{
    while (!ctx->withRecords.empty() && ctx->withRecords.back().frameDepth > depth) {
        VMWithRecord& record = ctx->withRecords.back();
        if (record.list) MemoryManager::Free(record.list);
        ctx->withRecords.pop_back();
    }
}
