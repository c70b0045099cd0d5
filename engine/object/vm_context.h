// The bytecode interpreter's execution context and the routines its
// operations share. One VMExecContext lives for one VM_ExecCode (on that
// call's native stack); bytecode-to-bytecode calls push VMCallFrames into
// the context instead of recursing natively. The value stack is a byte block
// that grows toward lower addresses and may move when it grows, so every
// saved stack position is a distance from the block's end. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/debug_switches.h"
#include "engine/core/rvalue.h"
#include "engine/object/vm_format.h"

class CCode;
class CScript;
class QXObjectBase;
class VMBuffer;
struct VMExecContext;
struct VMPrepared;
struct TryHandler;

// An operation: (word, stack pointer, data operand, context) -> new stack pointer.
using VMOperation = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);

// What a bytecode call saves of its caller.
struct VMCallFrame {
    uint32_t sentinel = 0xAABBCCDD;
    int32_t callerPc = 0;
    int32_t callerArgumentCount = 0;
    int64_t callerArgumentBase = 0; // distance from the block's end
    int64_t callerFloor = 0;
    VMBuffer* callerBuffer = nullptr;
    const char* callerName = "";
    int32_t calleeArgumentCount = 0;
    bool constructor = false;
    int32_t callerKeep = 0;
    QXObjectBase* callerSelf = nullptr;
    QXObjectBase* callerOther = nullptr;
    CCode* callerCode = nullptr;
    QXObjectBase* callerLocals = nullptr;
    QXObjectBase* savedPrototype = nullptr;
    TryHandler* tryHandlers = nullptr;
    int64_t argumentsEnd = 0; // distance of the end of the callee's argument area
};

// A with block's state (the stack holds a token naming it).
struct VMWithRecord {
    QXObjectBase* savedSelf = nullptr;
    QXObjectBase* savedOther = nullptr;
    QXObjectBase* next = nullptr;   // two instances: the second
    QXObjectBase** list = nullptr;  // three or more: memory-manager block
    int32_t cursor = 0;             // list entries still to visit: [0, cursor)
    int32_t frameDepth = 0;         // the call whose code opened it
};

struct VMExecContext {
    VMExecContext* inner = nullptr;
    VMExecContext* outer = nullptr;
    uint8_t* stackBlock = nullptr;
    int64_t stackSize = 0;
    bool stackFromPool = false;
    int32_t keep = 1;
    QXObjectBase* locals = nullptr;
    QXObjectBase* self = nullptr;
    QXObjectBase* other = nullptr;
    CCode* code = nullptr;
    RValue* arguments = nullptr;
    int32_t argumentCount = 0;
    const uint8_t* bytes = nullptr;
    VMBuffer* buffer = nullptr;
    const char* name = "";
    int32_t pc = 0;
    int32_t nextIndex = 0;
    int32_t codeLength = 0;
    int32_t currentOffset = 0;
    const VMOperation* handlers = nullptr;
    const int32_t* offsetMap = nullptr;
    std::vector<VMCallFrame> frames; // the call depth is frames.size()
    uint8_t* floor = nullptr; // the running call's empty evaluation stack
    bool ended = false; // a silenced error or stack overflow ended the code
    int32_t resultType = -1; // type of the value a top-level ret left
    int64_t bottom = 0; // distance of the empty evaluation stack of the outermost code
    TryHandler* tryHandlers = nullptr; // the outermost code's handlers
    std::vector<VMWithRecord> withRecords;
    RValue currentArray; // the array of the last pushac, and its save register
    RValue savedArray;
    int64_t steps = 0; // instructions run (fuzzing caps it)
    int64_t stepLimit = 0; // 0: no cap
};

extern VMExecContext* g_VMContext; // the running context, or null

// Every operation may push at most this many bytes without reserving more
// (the loop keeps this much free before each instruction).
constexpr int64_t kVMInstructionReserve = 64;
constexpr int64_t kVMStackBlock = 32768;
constexpr int64_t kVMFrameBytes = 64; // a call frame's share of the block
constexpr int64_t kVMStackStep = 16384;
constexpr int64_t kVMStackLimit = 8 * 1024 * 1024;

// Runs code's bytecode (prepared and verified first) with self, other and
// the arguments; the value left on top of the stack goes to result. Raises
// through Error_Raise; false when a silenced error ended it.
bool VM_ExecCode(CCode* code, QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* locals,
                 int32_t argc, RValue* args, QXObjectBase* argumentsObject);
// Caps the instructions of each later execution (0: no cap); past it the
// code ends with "Bytecode step limit reached in <name>". For fuzzing.
void VM_SetStepLimit(int64_t steps);
// The code runner (g_CodeInterpreter's form): arguments from g_ScriptArguments.
bool VM_RunCode(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag);
QXObjectBase* VM_CreateLocals(int32_t slotCount);

// The interpreter's runtime error: reports and throws; silenced, it sets the
// raised flag and ends the running bytecode.
void VM_Error(VMExecContext* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A string operand as a real; "unable to convert string" and VM_Error on failure.
double VM_OperandToReal(VMExecContext* ctx, const char* text, bool* failed);

// Makes at least bytes free below sp (growing the block in 16 KB steps up to
// 8 MB, then Error_StackOverflow); answers sp in the possibly moved block.
uint8_t* VM_Reserve(VMExecContext* ctx, uint8_t* sp, int64_t bytes);
// Bytecode call of script with the n arguments at sp; answers the callee's empty stack.
uint8_t* VM_ScriptCall(CScript* script, int32_t argc, uint8_t* sp, VMExecContext* ctx, QXObjectBase* locals,
                       QXObjectBase* argumentsObject);
// Returns sp when at least bytes lie on the running call's evaluation stack;
// otherwise raises and answers null.
uint8_t* VM_Need(VMExecContext* ctx, uint8_t* sp, int64_t bytes);
uint8_t* VM_PopCallFrame(VMExecContext* ctx);
// Moves the program counter to offset (an instruction start or the end).
void VM_Jump(VMExecContext* ctx, int32_t offset);
// Ends the running bytecode (silenced errors).
void VM_EndCode(VMExecContext* ctx);

// Texts of the string table that push.s reads (installed by the loader or a test).
using VMStringSource = const char* (*)(int32_t index);
using VMStringCount = int32_t (*)();
void VM_SetStringTable(VMStringSource source, VMStringCount count);
int32_t VM_StringTableCount();
const char* VM_StringTableText(int32_t index);
// The largest locals count of the data file (locals objects' size).
void VM_SetLocalsMax(int32_t count);
int32_t VM_LocalsMax();

// The general operation of each index, and the specialised forms.
extern const VMOperation g_VMOperations[32];
uint8_t* VM_PopLocalFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);
uint8_t* VM_ConvIntToReal(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);
uint8_t* VM_CallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);
uint8_t* VM_CallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* data, VMExecContext* ctx);

// Operations by group (vm_operators.cpp, vm_push_pop.cpp, vm_call.cpp, vm_exec.cpp).
uint8_t* VM_DoDup(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoConv(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoArith(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoNeg(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoNot(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoSet(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_Push(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PushLocal(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PushGlobal(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PushInt(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_Pop(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_DoCall(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PushEnv(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_PopEnv(uint32_t, uint8_t*, const uint8_t*, VMExecContext*);
uint8_t* VM_ArrayBreak(int32_t sub, uint8_t* sp, VMExecContext* ctx);
// Ends the with blocks opened by calls deeper than depth.
void VM_DropWithRecords(VMExecContext* ctx, int32_t depth);

// Stack entry helpers.
template <typename T>
inline T VM_Read(const uint8_t* at)
{
    T v;
    __builtin_memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
inline void VM_Write(uint8_t* at, T v)
{
    __builtin_memcpy(at, &v, sizeof v);
}
inline RValue* VM_Value(uint8_t* at) { return reinterpret_cast<RValue*>(at); }
// Releases the top entry of type t (strings and values); answers its size.
int32_t VM_ReleaseEntry(uint8_t* at, int32_t type);

// The tables that VMBuffer::Prepare builds for one code-bytes address.
struct VMPrepared {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t refs = 0;
    bool valid = false;
    const char* error = "";
    std::vector<VMOperation> handlers; // one per instruction, plus a spare
    std::vector<int32_t> offsetMap;    // per code word: instruction index or -1; plus a spare
};
// Verifies code (see VMBuffer::Prepare); null when sound, else the reason.
const char* VM_Verify(const uint8_t* bytes, int32_t size);
