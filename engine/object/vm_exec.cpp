// The interpreter's execution loop, its stack block, bytecode calls and
// returns, the control-flow operations (b, bt, bf, ret, exit, popz, break)
// and its runtime error.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/bucket.h"
#include "engine/core/code.h"
#include "engine/core/error.h"
#include "engine/core/script.h"
#include "engine/core/window_pump.h"
#include "engine/core/conversions.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/object/interpreter.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/object_free.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/vm_context.h"

VMExecContext* g_VMContext = nullptr;

namespace {

using StackPool = CBucket<kVMStackBlock, kVMStackBlock * 4, false>;

StackPool& Pool()
{
    static StackPool* pool = new StackPool();
    return *pool;
}

VMStringSource g_StringSource = nullptr;
VMStringCount g_StringCount = nullptr;
int32_t g_LocalsMax = 0;
uint32_t g_BranchCount = 0;
int32_t g_ExecNesting = 0;
int64_t g_StepLimit = 0;
// Nesting of execution -> built-in -> execution; each level costs native stack.
constexpr int32_t kMaxExecNesting = 200;

uint8_t* StackEnd(const VMExecContext* ctx) { return ctx->stackBlock + ctx->stackSize; }
uint8_t* AtDistance(const VMExecContext* ctx, int64_t distance) { return StackEnd(ctx) - distance; }
int64_t DistanceOf(const VMExecContext* ctx, const uint8_t* at) { return StackEnd(ctx) - at; }

void ReleaseArguments(RValue* args, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) RValue_Release(&args[i]);
}

void TakeTables(VMExecContext* ctx)
{
    VMPrepared* tables = ctx->buffer->prepared;
    ctx->handlers = tables->handlers.data();
    ctx->offsetMap = tables->offsetMap.data();
    ctx->bytes = ctx->buffer->data;
    ctx->codeLength = ctx->buffer->size;
}

void DisposeLocals(QXObjectBase* locals, bool deferred)
{
    if (!locals) return;
    GC_ForgetObject(locals);
    GC_DisposeObject(locals, deferred);
}

void UseArguments(VMExecContext* ctx)
{
    g_ScriptArguments = ctx->arguments;
    g_ScriptArgumentCount = ctx->argumentCount;
}

} // namespace

void VM_SetStringTable(VMStringSource source, VMStringCount count)
{
    g_StringSource = source;
    g_StringCount = count;
}
int32_t VM_StringTableCount() { return g_StringSource && g_StringCount ? g_StringCount() : 0; }
const char* VM_StringTableText(int32_t index)
{
    return index >= 0 && index < VM_StringTableCount() ? g_StringSource(index) : nullptr;
}
void VM_SetStepLimit(int64_t steps) { g_StepLimit = steps < 0 ? 0 : steps; }
void VM_SetLocalsMax(int32_t count) { g_LocalsMax = count < 0 ? 0 : count; }
int32_t VM_LocalsMax() { return g_LocalsMax; }

QXObjectBase* VM_CreateLocals(int32_t slotCount)
{
    QXObjectBase* locals = QXObjectBase_Alloc(slotCount, VALUE_UNSET, 0, true);
    for (int32_t i = 0; i < slotCount; ++i) RValue_SetUnset(&locals->slots[i]);
    locals->className = "Locals";
    return locals;
}

// --- Errors -------------------------------------------------------------------

void VM_EndCode(VMExecContext* ctx)
{
    ctx->pc = ctx->codeLength;
    ctx->ended = true;
}

void VM_Error(VMExecContext* ctx, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_ErrorState.silenced) {
        g_ErrorState.raised = true;
        if (ctx) VM_EndCode(ctx);
        return;
    }
    Error_Report(message);
}

double VM_OperandToReal(VMExecContext* ctx, const char* text, bool* failed)
{
    bool bad = false;
    const double value = String_ToRealOrRaise(text ? text : "", true, &bad);
    if (bad) VM_Error(ctx, "unable to convert string \"%s\" to float", text ? text : "");
    if (failed) *failed = bad;
    return value;
}

// --- The stack block -------------------------------------------------------------

uint8_t* VM_Reserve(VMExecContext* ctx, uint8_t* sp, int64_t bytes)
{
    if (sp - ctx->stackBlock >= bytes) return sp;
    int64_t size = ctx->stackSize;
    while (size - DistanceOf(ctx, sp) < bytes + 1024) size += kVMStackStep;
    if (size > kVMStackLimit) {
        Error_StackOverflow(ctx->name);
        VM_EndCode(ctx);
        return sp; // silenced: the code ends before anything more is pushed
    }
    auto* block = static_cast<uint8_t*>(::operator new(size_t(size), std::align_val_t(16)));
    std::memcpy(block + (size - ctx->stackSize), ctx->stackBlock, size_t(ctx->stackSize));
    const int64_t spDistance = DistanceOf(ctx, sp);
    const int64_t argumentDistance = DistanceOf(ctx, reinterpret_cast<uint8_t*>(ctx->arguments));
    const int64_t floorDistance = DistanceOf(ctx, ctx->floor);
    if (ctx->stackFromPool) {
        Pool().FreeBlock(ctx->stackBlock);
    } else {
        ::operator delete(ctx->stackBlock, std::align_val_t(16));
    }
    ctx->stackBlock = block;
    ctx->stackSize = size;
    ctx->stackFromPool = false;
    ctx->arguments = reinterpret_cast<RValue*>(AtDistance(ctx, argumentDistance));
    ctx->floor = AtDistance(ctx, floorDistance);
    UseArguments(ctx);
    return AtDistance(ctx, spDistance);
}

uint8_t* VM_Need(VMExecContext* ctx, uint8_t* sp, int64_t bytes)
{
    if (ctx->floor - sp < bytes) {
        VM_Error(ctx, "Bytecode stack underflow in %s", ctx->name);
        return nullptr;
    }
    return sp;
}

void VM_Jump(VMExecContext* ctx, int32_t offset)
{
    ctx->pc = offset;
    ctx->nextIndex = ctx->offsetMap[offset / 4];
}

// --- Calls ---------------------------------------------------------------------

uint8_t* VM_ScriptCall(CScript* script, int32_t argc, uint8_t* sp, VMExecContext* ctx, QXObjectBase* locals,
                       QXObjectBase* argumentsObject)
{
    (void)argumentsObject;
    uint8_t* argumentsEnd = sp + int64_t(argc) * 16;
    CCode* code = script ? script->GetCode() : nullptr;
    if (!script) {
        VM_Error(ctx, "call to non-existent script\n");
        return sp;
    }
    if (!code || !code->bytecode) {
        // Nothing to run: the call yields undefined in place of its arguments.
        ReleaseArguments(reinterpret_cast<RValue*>(sp), argc);
        uint8_t* result = argumentsEnd - 16;
        RValue undefined;
        std::memcpy(static_cast<void*>(result), &undefined, 16);
        return result;
    }
    const char* failure = "";
    if (!code->bytecode->Prepare(&failure)) {
        VM_Error(ctx, "Bytecode of %s cannot run: %s", code->name, failure);
        return sp;
    }
    const int32_t declared = code->argumentCount > argc ? code->argumentCount : argc;
    const int64_t argumentsEndDistance = DistanceOf(ctx, argumentsEnd);
    sp = VM_Reserve(ctx, sp, int64_t(declared - argc) * 16 + 32 + kVMFrameBytes + kVMInstructionReserve);
    if (ctx->ended) return sp;
    argumentsEnd = AtDistance(ctx, argumentsEndDistance);
    // Argument area: declared slots, 16-byte aligned, argument 0 lowest.
    uint8_t* base = argumentsEnd - int64_t(declared) * 16;
    base -= reinterpret_cast<uintptr_t>(base) & 15;
    // The frame itself lives in the context's list; its share of the block
    // is left free below the arguments so that recursion depth is bounded
    // by the stack limit.
    uint8_t* floor = base - kVMFrameBytes;
    std::memmove(base, sp, size_t(argc) * 16);
    for (int32_t i = argc; i < declared; ++i) {
        RValue undefined;
        std::memcpy(static_cast<void*>(base + int64_t(i) * 16), &undefined, 16);
    }
    VMCallFrame frame;
    frame.callerPc = ctx->pc;
    frame.callerArgumentCount = ctx->argumentCount;
    frame.callerArgumentBase = DistanceOf(ctx, reinterpret_cast<uint8_t*>(ctx->arguments));
    frame.callerFloor = DistanceOf(ctx, ctx->floor);
    frame.callerKeep = ctx->keep;
    frame.callerSelf = ctx->self;
    frame.callerOther = ctx->other;
    frame.callerCode = ctx->code;
    frame.callerBuffer = ctx->buffer;
    frame.callerName = ctx->name;
    frame.callerLocals = ctx->locals;
    frame.argumentsEnd = argumentsEndDistance;
    frame.calleeArgumentCount = declared;
    if (code->indexTopBit && ctx->self) {
        frame.savedPrototype = ctx->self->prototype;
        frame.constructor = true;
        ctx->self->prototype = CCode::GetStatic(code);
    }
    ctx->frames.push_back(frame);
    ctx->code = code;
    ctx->buffer = code->bytecode;
    ctx->name = code->name;
    TakeTables(ctx);
    ctx->arguments = reinterpret_cast<RValue*>(base);
    ctx->argumentCount = declared;
    ctx->floor = floor;
    UseArguments(ctx);
    Array_SetCurrentOwner(reinterpret_cast<int64_t>(ctx->self));
    if (locals) {
        ctx->locals = locals;
        ctx->keep = 1;
    } else if ((script->code->argumentFlags & 4) != 0) {
        ctx->locals = nullptr;
        ctx->keep = 1;
    } else {
        ctx->locals = VM_CreateLocals(VM_LocalsMax());
        ctx->keep = 0;
    }
    VM_Jump(ctx, 0);
    return floor;
}

// Returns from the innermost call; answers the end of the callee's argument area.
uint8_t* VM_PopCallFrame(VMExecContext* ctx)
{
    VMCallFrame frame = ctx->frames.back();
    ctx->frames.pop_back();
    VM_DropWithRecords(ctx, int32_t(ctx->frames.size()));
    ENGINE_ASSERT(frame.sentinel == 0xAABBCCDD);
    if (frame.constructor && ctx->self) ctx->self->prototype = frame.savedPrototype;
    if (ctx->keep == 0) DisposeLocals(ctx->locals, false);
    if (frame.tryHandlers) TryHandler_FreeList(&frame.tryHandlers);
    ReleaseArguments(ctx->arguments, ctx->argumentCount);
    ctx->self = frame.callerSelf;
    ctx->other = frame.callerOther;
    ctx->code = frame.callerCode;
    ctx->buffer = frame.callerBuffer;
    ctx->name = frame.callerName;
    ctx->locals = frame.callerLocals;
    ctx->keep = frame.callerKeep;
    TakeTables(ctx);
    VM_Jump(ctx, frame.callerPc);
    ctx->arguments = reinterpret_cast<RValue*>(AtDistance(ctx, frame.callerArgumentBase));
    ctx->argumentCount = frame.callerArgumentCount;
    ctx->floor = AtDistance(ctx, frame.callerFloor);
    UseArguments(ctx);
    Array_SetCurrentOwner(reinterpret_cast<int64_t>(ctx->self));
    return AtDistance(ctx, frame.argumentsEnd);
}

// --- Control flow ----------------------------------------------------------------

namespace {

uint8_t* StoreResult(uint8_t* argumentsEnd, RValue* value)
{
    uint8_t* at = argumentsEnd - 16;
    std::memcpy(static_cast<void*>(at), value, 16);
    value->kind = VALUE_UNDEFINED;
    value->v64 = 0;
    return at;
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    if ((++g_BranchCount & 0xFFF) == 0) Win_ProcessMessages();
    const int32_t op = VM_Op(word);
    if (op != VMOP_B) {
        if (!VM_Need(ctx, sp, 4)) return sp;
        const int32_t condition = VM_Read<int32_t>(sp);
        sp += 4;
        if ((op == VMOP_BT) != (condition != 0)) return sp;
    }
    VM_Jump(ctx, ctx->currentOffset + VM_BranchOffset(word) * 4);
    return sp;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    if (ctx->frames.empty()) {
        const int32_t t1 = VM_T1(word);
        ctx->resultType = t1 <= VMT_STRING && t1 != VMT_FLOAT ? t1 : -1;
        ctx->pc = ctx->codeLength;
        return sp;
    }
    RValue value;
    const int32_t t1 = VM_T1(word);
    const int32_t size = kVMStackSize[t1];
    if (t1 != VMT_ERROR && size > 0) {
        if (!VM_Need(ctx, sp, size)) return sp;
        VM_ValueFromStack(&value, t1, sp);
    }
    return StoreResult(VM_PopCallFrame(ctx), &value);
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    if (ctx->frames.empty()) {
        ctx->pc = ctx->codeLength;
        return sp;
    }
    RValue undefined;
    return StoreResult(VM_PopCallFrame(ctx), &undefined);
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    const int32_t t1 = VM_T1(word);
    const int32_t size = t1 == VMT_ERROR ? 0 : kVMStackSize[t1];
    if (t1 >= VMT_DSTRING || size == 0) return sp;
    if (!VM_Need(ctx, sp, size)) return sp;
    if (t1 == VMT_VAR) {
        RValue value;
        std::memcpy(static_cast<void*>(&value), sp, 16);
        if (value.Kind() == VALUE_UNSET) {
            value.kind = VALUE_UNDEFINED;
            JS_ThrowReferenceError("DoPopNull : Could not find variable");
            return sp + 16;
        }
        return sp + 16; // value's destructor releases it
    }
    if (t1 == VMT_STRING) {
        if (RefString* s = VM_Read<RefString*>(sp)) s->Release();
    }
    return sp + size;
}

} // namespace

int32_t VM_ReleaseEntry(uint8_t* at, int32_t type)
{
    if (type == VMT_VAR) {
        RValue value;
        std::memcpy(static_cast<void*>(&value), at, 16);
        if (value.Kind() == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
        return 16;
    }
    if (type == VMT_STRING) {
        if (RefString* s = VM_Read<RefString*>(at)) s->Release();
    }
    return type == VMT_ERROR ? 0 : kVMStackSize[type];
}

uint8_t* VM_Break(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);

const VMOperation g_VMOperations[32] = {
    VM_Push,     VM_PushLocal, VM_PushGlobal, VM_PushBuiltin, VM_PushInt,  VM_Pop,     VM_DoDup,   VM_DoConv,
    VM_DoArith,  VM_DoArith,   VM_DoArith,    VM_DoArith,     VM_DoArith,  VM_DoArith, VM_DoArith, VM_DoArith,
    VM_DoArith,  VM_DoNeg,     VM_DoNot,      VM_DoArith,     VM_DoArith,  VM_DoSet,   DoBranch,   DoBranch,
    DoBranch,    VM_DoCall,    VM_PushEnv,    VM_PopEnv,      DoRet,       DoExit,     DoPopNull,  VM_Break,
};

// --- The loop ----------------------------------------------------------------------

namespace {

// Pops every call frame (the code was left early).
void UnwindFrames(VMExecContext* ctx)
{
    while (!ctx->frames.empty()) VM_PopCallFrame(ctx);
}

void RunLoop(VMExecContext* ctx, RValue* result)
{
    uint8_t* sp = AtDistance(ctx, ctx->bottom);
    for (;;) {
        while (ctx->pc < ctx->codeLength) {
            if (sp - ctx->stackBlock < kVMInstructionReserve) {
                sp = VM_Reserve(ctx, sp, kVMInstructionReserve);
                if (ctx->ended) break;
            }
            if (ctx->stepLimit && ++ctx->steps > ctx->stepLimit) {
                VM_Error(ctx, "Bytecode step limit reached in %s", ctx->name);
                break;
            }
            const int32_t index = ctx->nextIndex;
            ctx->currentOffset = ctx->pc;
            const uint32_t word = VM_Read<uint32_t>(ctx->bytes + ctx->pc);
            ctx->pc += VM_InstructionSize(word);
            ctx->nextIndex = index + 1;
            sp = ctx->handlers[index](word, sp, ctx->bytes + ctx->currentOffset + 4, ctx);
        }
        if (ctx->ended || ctx->frames.empty()) break;
        // The callee fell off its end: it returns real 0.
        RValue zero = RValue::MakeReal(0.0);
        sp = StoreResult(VM_PopCallFrame(ctx), &zero);
    }
    UnwindFrames(ctx);
    VM_DropWithRecords(ctx, -1);
    // Only a ret says what type the top entry has; without one the result
    // stays as it was.
    uint8_t* bottom = AtDistance(ctx, ctx->bottom);
    const int32_t type = ctx->resultType;
    if (result && !ctx->ended && type >= 0 && bottom - sp >= kVMStackSize[type]) {
        RValue value;
        VM_ValueFromStack(&value, type, sp);
        if (value.Kind() == VALUE_UNSET) {
            value.kind = VALUE_UNDEFINED;
        } else {
            *result = std::move(value);
        }
    }
}

} // namespace

bool VM_ExecCode(CCode* code, QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* locals,
                 int32_t argc, RValue* args, QXObjectBase* argumentsObject)
{
    (void)argumentsObject;
    if (!code || !code->bytecode) return true;
    const char* failure = "";
    if (!code->bytecode->Prepare(&failure)) {
        VM_Error(nullptr, "Bytecode of %s cannot run: %s", code->name, failure);
        return false;
    }
    if (g_ExecNesting >= kMaxExecNesting) {
        Error_StackOverflow(code->name);
        return false;
    }
    VMExecContext ctx;
    ctx.stepLimit = g_StepLimit;
    ctx.stackBlock = static_cast<uint8_t*>(Pool().Alloc(false));
    ctx.stackFromPool = ctx.stackBlock != nullptr;
    if (!ctx.stackBlock) ctx.stackBlock = static_cast<uint8_t*>(::operator new(size_t(kVMStackBlock), std::align_val_t(16)));
    ctx.stackSize = kVMStackBlock;
    ctx.self = self;
    ctx.other = other;
    ctx.code = code;
    ctx.buffer = code->bytecode;
    ctx.name = code->name;
    TakeTables(&ctx);
    int32_t n = code->argumentCount > argc ? code->argumentCount : argc;
    if (n > (kVMStackBlock - 1024) / 16) n = argc = (kVMStackBlock - 1024) / 16;
    uint8_t* area = StackEnd(&ctx) - 16 - int64_t(n) * 16;
    if (argc > 0) std::memcpy(static_cast<void*>(area), args, size_t(argc) * 16);
    for (int32_t i = argc; i < n; ++i) {
        RValue undefined;
        std::memcpy(static_cast<void*>(area + int64_t(i) * 16), &undefined, 16);
    }
    RValue* const savedArguments = g_ScriptArguments;
    const int32_t savedCount = g_ScriptArgumentCount;
    const int64_t savedOwner = Array_GetCurrentOwner();
    ctx.arguments = reinterpret_cast<RValue*>(area);
    ctx.argumentCount = n;
    ctx.floor = area;
    ctx.bottom = DistanceOf(&ctx, area);
    UseArguments(&ctx);
    Array_SetCurrentOwner(reinterpret_cast<int64_t>(self));
    ctx.outer = g_VMContext;
    if (g_VMContext) g_VMContext->inner = &ctx;
    g_VMContext = &ctx;
    if (locals) {
        ctx.locals = locals;
        ctx.keep = 1;
    } else {
        ctx.locals = VM_CreateLocals(VM_LocalsMax());
        ctx.keep = 0;
    }
    VM_Jump(&ctx, 0);
    ++g_ExecNesting;
    auto finish = [&]() {
        --g_ExecNesting;
        g_VMContext = ctx.outer;
        if (g_VMContext) g_VMContext->inner = nullptr;
        // The caller owns its values again; slots past its count are ours.
        RValue* area = ctx.arguments;
        if (argc > 0) std::memcpy(static_cast<void*>(args), area, size_t(argc) * 16);
        ReleaseArguments(area + argc, ctx.argumentCount - argc);
        g_ScriptArguments = savedArguments;
        g_ScriptArgumentCount = savedCount;
        Array_SetCurrentOwner(savedOwner);
        VM_ResetStack();
        if (ctx.keep == 0) DisposeLocals(ctx.locals, false);
        if (ctx.tryHandlers) TryHandler_FreeList(&ctx.tryHandlers);
        if (ctx.stackFromPool) {
            Pool().FreeBlock(ctx.stackBlock);
        } else {
            ::operator delete(ctx.stackBlock, std::align_val_t(16));
        }
    };
    try {
        RunLoop(&ctx, result);
    } catch (...) {
        UnwindFrames(&ctx);
        VM_DropWithRecords(&ctx, -1);
        finish();
        throw;
    }
    const bool ended = ctx.ended;
    finish();
    return !ended;
}

bool VM_RunCode(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t)
{
    return VM_ExecCode(code, self, other, result, nullptr, g_ScriptArgumentCount, g_ScriptArguments, nullptr);
}
