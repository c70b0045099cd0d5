// The compiled-code interface that every compiled function of the game is
// written against: one signature (CompiledFunction) for scripts, events and
// room code; entry scopes (CompiledFrame, GCContextScope, WithScope) that are
// undone on every exit, a QXDKLException unwinding included; built-in calls by
// table index (CallBuiltin), bound at load from the function records; and the
// descriptor (CompiledCodeInfo), made from one registration list per kind (the
// DKL_ macros) so that names, rows and ids cannot drift apart. Main thread
// only: the frame chain, array owner and GC context stack are plain globals.
//
// A compiled script and an event, as written by hand:
//
//   DKL_FUNCTION(dkl_Script_iff)                    // iff(cond, a, b)
//   {
//       ScriptFrame frame(__func__, self, result);
//       frame.line = 2;                             // return cond ? a : b;
//       const bool cond = RValue_ToBool(Argument(argc, args, 0));
//       *result = Argument(argc, args, cond ? 1 : 2);
//       return result;
//   }
//   DKL_FUNCTION(dkl_Object_pShot_Step_0)           // len = string_length(name)
//   {
//       CompiledFrame frame(__func__, self);
//       frame.line = 1;
//       GCContextScope container(self);
//       RValue* callArgs[] = {self->GetVarRef(VAR_name)};
//       CallBuiltin(self, other, self->GetVarRefForWrite(VAR_len), 1, g_FUNC_string_length.index, callArgs);
//       return result;
//   }
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/stack_trace.h"
#include "engine/core/variable_names.h"
#include "engine/core/with_iterator.h"
#include "engine/object/gc.h"

class QXObjectBase;

// ---- Signature -------------------------------------------------------------

// (self, other, result, argument count, argument pointers) -> result.
// Argument i is *args[i] below argc; Argument() gives the shared undefined
// value beyond it. self and other may be instances or structs. result is a
// value of the caller's that is none of the arguments: a script's frame
// releases it on entry.
using CompiledFunction = RValue* (*)(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                                     RValue** args);

// Declares or defines a compiled function named fn with that signature.
#define DKL_FUNCTION(fn) RValue* fn(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args)

// ---- Records and the descriptor --------------------------------------------

// A variable the code names: user variables carry 100000 + position from the
// start; the others start at -1 and get their id at load.
struct VariableRecord {
    const char* name;
    int32_t id;
};

// A function the code calls by index: a built-in's table index, or
// 100000 + script index; -1 when nothing has the name.
struct FunctionRecord {
    const char* name;
    int32_t index;
};

// Row n of the compiled-function table serves the data file's code index n.
struct CompiledFunctionEntry {
    const char* name;
    CompiledFunction function;
    FunctionRecord* record; // the function's own id, or null
};

struct CompiledCodeInfo {
    const void* gameData = nullptr; // game data built into the program, or null
    uint32_t gameDataSize = 0;
    int32_t globalCount = 0;   // user variables
    int32_t instanceCount = 0; // the same number
    int32_t functionCount = 0; // rows of table
    VariableRecord* const* variables = nullptr; // null-terminated; user variables first, in id order
    FunctionRecord* const* functions = nullptr; // null-terminated
    const CompiledFunctionEntry* table = nullptr;
    StackTraceFrame** stackTraceHead = nullptr;
};

// The descriptor of the linked game code; null runs the engine in bytecode
// mode. The descriptor must outlive the run.
void CompiledCode_SetInfo(const CompiledCodeInfo* info);
const CompiledCodeInfo* CompiledCode_GetInfo();
// Row codeIndex (its sign bit ignored) of the table, or null.
const CompiledFunctionEntry* CompiledCode_GetEntry(int32_t codeIndex);

// Load step one, before the chunks are processed: resets the name tables for
// the descriptor's counts (the chunk's counts when those are below 1),
// registers user record i as id 100000 + i, fills the global-name list, and
// gives each record of id -1 its built-in variable slot (or leaves -1).
void CompiledCode_PrepareVariables(const CompiledCodeInfo& info, int32_t chunkGlobalCount,
                                   int32_t chunkInstanceCount);
// Load step two, after every chunk: binds every variable record by name
// (Variable_FindOrAddGlobalName), every function record (Function_FindByName,
// -1 when missing) and every row record whose name resolves to an id above 0.
// Answers false when a record that already had an id received another: the
// code's constant ids would then name other variables.
bool CompiledCode_Bind(const CompiledCodeInfo& info);

// ---- Registration lists ----------------------------------------------------
//
// Each list is an X-macro the game writes once. Expand the DECLARE forms in
// a header shared by the game's sources and the DEFINE forms in one source
// file, both inside the game's namespace.
//
// Rows, in code-index order; the name of row n is its function's identifier
// and its record fn_Ref starts at 100000 + n:
//   #define GAME_ROWS(ROW) ROW(dkl_GlobalScript_iff) ROW(dkl_Script_iff)
//   DKL_DECLARE_ROWS(GAME_ROWS)        DKL_DEFINE_ROWS(g_GameRows, GAME_ROWS)
#define DKL_DECLARE_ROW_(fn) DKL_FUNCTION(fn); extern FunctionRecord fn##_Ref;
#define DKL_ROW_POSITION_(fn) DKL_ROW_##fn,
#define DKL_ROW_RECORD_(fn) FunctionRecord fn##_Ref{#fn, FUNCTION_ID_SCRIPT_BASE + DKL_ROW_##fn};
#define DKL_ROW_ENTRY_(fn) CompiledFunctionEntry{#fn, &fn, &fn##_Ref},
#define DKL_DECLARE_ROWS(LIST) LIST(DKL_DECLARE_ROW_)
#define DKL_DEFINE_ROWS(table, LIST) \
    enum : int32_t { LIST(DKL_ROW_POSITION_) }; \
    LIST(DKL_ROW_RECORD_) \
    const CompiledFunctionEntry table[] = {LIST(DKL_ROW_ENTRY_)};
//
// Built-ins called by index, as (identifier, name) pairs; each record is
// g_FUNC_identifier:
//   #define GAME_BUILTINS(FN) FN(min, "min") FN(NewArray, "@@NewDKLArray@@")
//   DKL_DECLARE_BUILTINS(GAME_BUILTINS)  DKL_DEFINE_BUILTINS(g_GameBuiltins, GAME_BUILTINS)
#define DKL_DECLARE_BUILTIN_(id, text) extern FunctionRecord g_FUNC_##id;
#define DKL_DEFINE_BUILTIN_(id, text) FunctionRecord g_FUNC_##id{text, -1};
#define DKL_BUILTIN_POINTER_(id, text) &g_FUNC_##id,
#define DKL_DECLARE_BUILTINS(LIST) LIST(DKL_DECLARE_BUILTIN_)
#define DKL_DEFINE_BUILTINS(list, LIST) \
    LIST(DKL_DEFINE_BUILTIN_) \
    FunctionRecord* const list[] = {LIST(DKL_BUILTIN_POINTER_) nullptr};
//
// Variables, as (identifier, name) pairs: user variables in id order become
// the constants VAR_identifier = 100000, 100001, ...; the names bound at
// load (built-in variables and the rest) become records g_VAR_identifier
// whose id the code reads:
//   #define GAME_VARIABLES(VAR) VAR(levSeq, "levSeq") VAR(hp, "hp")
//   #define GAME_BOUND_VARIABLES(VAR) VAR(x, "x") VAR(layers, "__layers")
//   DKL_DECLARE_VARIABLES(GAME_VARIABLES, GAME_BOUND_VARIABLES)
//   DKL_DEFINE_VARIABLES(g_GameVariables, GAME_VARIABLES, GAME_BOUND_VARIABLES)
// DKL_USER_VARIABLE_COUNT is the number of user variables.
#define DKL_USER_VARIABLE_ID_(id, text) VAR_##id,
#define DKL_DECLARE_BOUND_VARIABLE_(id, text) extern VariableRecord g_VAR_##id;
#define DKL_DEFINE_USER_VARIABLE_(id, text) VariableRecord g_VARREC_##id{text, VAR_##id};
#define DKL_DEFINE_BOUND_VARIABLE_(id, text) VariableRecord g_VAR_##id{text, -1};
#define DKL_USER_VARIABLE_POINTER_(id, text) &g_VARREC_##id,
#define DKL_BOUND_VARIABLE_POINTER_(id, text) &g_VAR_##id,
#define DKL_DECLARE_VARIABLES(USER_LIST, BOUND_LIST) \
    enum : int32_t { \
        DKL_VARIABLES_BEFORE_ = VARIABLE_USER_BASE - 1, \
        USER_LIST(DKL_USER_VARIABLE_ID_) DKL_VARIABLES_END_ \
    }; \
    constexpr int32_t DKL_USER_VARIABLE_COUNT = DKL_VARIABLES_END_ - VARIABLE_USER_BASE; \
    BOUND_LIST(DKL_DECLARE_BOUND_VARIABLE_)
#define DKL_DEFINE_VARIABLES(list, USER_LIST, BOUND_LIST) \
    USER_LIST(DKL_DEFINE_USER_VARIABLE_) \
    BOUND_LIST(DKL_DEFINE_BOUND_VARIABLE_) \
    VariableRecord* const list[] = { \
        USER_LIST(DKL_USER_VARIABLE_POINTER_) BOUND_LIST(DKL_BOUND_VARIABLE_POINTER_) nullptr};

// The descriptor of the lists above: both variable counts are the number of
// user variables, the function count the number of rows.
template <size_t RowCount, size_t VariableCount, size_t FunctionCount>
CompiledCodeInfo CompiledCode_MakeInfo(const CompiledFunctionEntry (&rows)[RowCount], int32_t userVariableCount,
                                       VariableRecord* const (&variables)[VariableCount],
                                       FunctionRecord* const (&functions)[FunctionCount])
{
    CompiledCodeInfo info;
    info.globalCount = userVariableCount;
    info.instanceCount = userVariableCount;
    info.functionCount = static_cast<int32_t>(RowCount);
    info.variables = variables;
    info.functions = functions;
    info.table = rows;
    info.stackTraceHead = &g_StackTraceHead;
    return info;
}

// ---- Entry and exit --------------------------------------------------------

// Makes self (widened with its sign to 64 bits) the current array owner and
// restores the previous owner on exit.
class ArrayOwnerScope {
public:
    explicit ArrayOwnerScope(const QXObjectBase* self) : saved(Array_GetCurrentOwner())
    {
        Array_SetCurrentOwner(static_cast<int64_t>(reinterpret_cast<intptr_t>(self)));
    }
    ~ArrayOwnerScope() { Array_SetCurrentOwner(saved); }
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

private:
    int64_t saved;
};

// Entry of every compiled function: the frame is the innermost one (line 0;
// set `line` before each statement) and self owns new array writes. Exit, by
// return or by an exception, restores the owner, then unlinks the frame.
// Pass __func__ as the name: it is the function's row name.
struct CompiledFrame : StackTraceFrame {
    CompiledFrame(const char* functionName, const QXObjectBase* self) : StackTraceFrame(functionName), owner(self) {}
    ArrayOwnerScope owner;
};

// A script's entry also starts its result as undefined.
struct ScriptFrame : CompiledFrame {
    ScriptFrame(const char* functionName, const QXObjectBase* self, RValue* result) : CompiledFrame(functionName, self)
    {
        RValue_Release(result);
    }
};

// Names container as the object that write barriers record, for the scope.
class GCContextScope {
public:
    explicit GCContextScope(QXObjectBase* container) { GCContext_Push(container); }
    ~GCContextScope() { GCContext_Pop(1); }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;
};

// ---- Arguments -------------------------------------------------------------

// argumentN / argument[N] read: the shared undefined value when not given.
inline const RValue& Argument(int argc, RValue** args, int i)
{
    return i >= 0 && i < argc ? *args[i] : g_UndefinedValue;
}
// argumentN / argument[N] write: the caller's value. Beyond argc raises
// "illegal access of argument, argument is not provided to script"; while
// errors are silenced the write goes to a scratch value nothing reads.
RValue& Argument_Write(int argc, RValue** args, int i);

// ---- Calls -----------------------------------------------------------------

// Calls built-in `index` with raw copies of the arguments in one contiguous
// array (the built-in borrows them and must not release them) and result
// undefined; result's old content is released after the call, so a result
// that is also an argument stays readable meanwhile. The built-in's name is
// the current built-in name during the call. An index outside the table
// raises "attempting to call invalid function with script index %d".
RValue* CallBuiltin(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int32_t index,
                    RValue** args);

// Calls a function value: a number names a built-in or a script (run
// unbound, with the caller's self); a method value runs its compiled
// function with its bound self (else the caller's), or through the method
// runtime (engine/object/script_ref.h). Raises "attempting to call invalid
// function with script index %d" or "argument is not a method, unable to
// call".
RValue* Method_Call(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, const RValue& callee,
                    RValue** args);

// value (released first) becomes a new, empty struct.
void Struct_Create(RValue* value);

// Raises text as it is (never as a format) as a runtime error.
void Error_RaiseText(const char* text);
