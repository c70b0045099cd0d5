#include "engine/core/compiled_code.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/core/argument_checks.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/script.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

const CompiledCodeInfo* g_CompiledCodeInfo = nullptr;

constexpr int kStackArgumentCount = 16;

// Contiguous argument storage: on the stack up to kStackArgumentCount
// values, else one heap block.
class ArgumentBlock {
public:
    explicit ArgumentBlock(int count)
    {
        if (count > kStackArgumentCount) heap.reset(new RawValue[size_t(count)]);
    }
    RValue* Values() { return std::launder(reinterpret_cast<RValue*>(heap ? heap.get() : local)); }

private:
    struct alignas(RValue) RawValue {
        unsigned char bytes[sizeof(RValue)];
    };
    RawValue local[kStackArgumentCount];
    std::unique_ptr<RawValue[]> heap;
};

// Counted copies of the arguments, released when the scope ends.
class ArgumentCopies {
public:
    ArgumentCopies(int count, RValue** args) : block(count), count(count)
    {
        RValue* values = block.Values();
        for (int i = 0; i < count; ++i) RValue::CopyConstruct(&values[i], args[i]);
    }
    ~ArgumentCopies()
    {
        RValue* values = block.Values();
        for (int i = 0; i < count; ++i) values[i].~RValue();
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;
    RValue* Values() { return block.Values(); }

private:
    ArgumentBlock block;
    int count;
};

// Holds a value's old content, moved out bitwise, and releases it on exit.
class DeferredRelease {
public:
    explicit DeferredRelease(RValue* value) : held(std::move(*value)) {}

private:
    RValue held;
};

RValue* CallScript(const CScript& script, int32_t scriptId, QXObjectBase* self, QXObjectBase* other,
                   RValue* result, int argc, RValue** args)
{
    if (script.compiled && script.compiled->function) {
        RValue_Release(result);
        return script.compiled->function(self, other, result, argc, args);
    }
    ArgumentCopies copies(argc, args);
    Script_Execute(scriptId, self, other, argc, result, copies.Values());
    return result;
}

RValue* CallMethodValue(QXObjectBase* method, QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                        RValue** args)
{
    CompiledFunction function = nullptr;
    QXObjectBase* boundSelf = nullptr;
    if (Method_GetCompiled(method, &function, &boundSelf) && function) {
        RValue_Release(result);
        return function(boundSelf ? boundSelf : self, other, result, argc, args);
    }
    RValue_Release(result);
    ArgumentCopies copies(argc, args);
    Method_CallOther(self, other, result, method, argc, copies.Values());
    return result;
}

template <typename Record, typename Visit>
void ForEachRecord(Record* const* records, Visit visit)
{
    if (!records) return;
    for (int32_t i = 0; records[i]; ++i) visit(i, *records[i]);
}

} // namespace

void CompiledCode_SetInfo(const CompiledCodeInfo* info) { g_CompiledCodeInfo = info; }

const CompiledCodeInfo* CompiledCode_GetInfo() { return g_CompiledCodeInfo; }

const CompiledFunctionEntry* CompiledCode_GetEntry(int32_t codeIndex)
{
    const CompiledCodeInfo* info = g_CompiledCodeInfo;
    const int32_t row = codeIndex & 0x7FFFFFFF;
    if (!info || !info->table || row >= info->functionCount) return nullptr;
    return &info->table[row];
}

void CompiledCode_PrepareVariables(const CompiledCodeInfo& info, int32_t chunkGlobalCount,
                                   int32_t chunkInstanceCount)
{
    const int32_t globals = info.globalCount >= 1 ? info.globalCount : chunkGlobalCount;
    const int32_t instances = info.instanceCount >= 1 ? info.instanceCount : chunkInstanceCount;
    Variable_InitNameTables(globals, instances);
    ForEachRecord(info.variables, [&](int32_t i, VariableRecord& record) {
        if (i < instances) Variable_AddName(record.name, VARIABLE_KIND_SELF, i);
        if (i < globals) Variable_AddGlobalName(record.name);
        if (record.id == -1) record.id = Variable_BuiltIn_Find(record.name);
    });
}

bool CompiledCode_Bind(const CompiledCodeInfo& info)
{
    bool kept = true;
    ForEachRecord(info.variables, [&](int32_t, VariableRecord& record) {
        const int32_t id = Variable_FindOrAddGlobalName(record.name);
        if (record.id >= 0 && record.id != id) kept = false;
        record.id = id;
    });
    ForEachRecord(info.functions, [](int32_t, FunctionRecord& record) {
        Function_FindByName(record.name, &record.index);
    });
    for (int32_t row = 0; info.table && row < info.functionCount; ++row) {
        const CompiledFunctionEntry& entry = info.table[row];
        int32_t id = -1;
        Function_FindByName(entry.name, &id);
        if (entry.record && id > 0) entry.record->index = id;
    }
    return kept;
}

RValue& Argument_Write(int argc, RValue** args, int i)
{
    if (i >= 0 && i < argc) return *args[i];
    Error_Raise("illegal access of argument, argument is not provided to script");
    // Never destroyed: it may hold a string at exit.
    static RValue* const discarded = new RValue();
    RValue_Release(discarded);
    return *discarded;
}

RValue* CallBuiltin(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int32_t index,
                    RValue** args)
{
    if (index < 0 || index >= g_FunctionTable.count) {
        Error_Raise("attempting to call invalid function with script index %d", index);
        return result;
    }
    if (argc < 0) argc = 0;
    // Raw 16-byte copies: no reference changes, the caller keeps ownership.
    ArgumentBlock block(argc);
    RValue* values = block.Values();
    for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&values[i]), args[i], sizeof(RValue));

    // The old result is released after the call, so that a result that is
    // also an argument stays readable while the built-in runs.
    DeferredRelease oldResult(result);
    const BuiltinFunction& entry = g_FunctionTable.entries[index];
    BuiltinNameScope current(entry.name);
    // Built-ins take self and other as CInstance*; for a struct self the
    // pointer is passed through unchanged and only compared or converted back.
    if (entry.routine) {
        entry.routine(result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other), argc, values);
    }
    return result;
}

RValue* Method_Call(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, const RValue& callee,
                    RValue** args)
{
    switch (callee.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        int32_t n = 0;
        if (!RValue_TryToInt32(callee, &n)) return result;
        if (n >= 0 && n < g_FunctionTable.count) return CallBuiltin(self, other, result, argc, n, args);
        if (n >= FUNCTION_ID_SCRIPT_BASE) {
            if (const CScript* script = Script_Get(n - FUNCTION_ID_SCRIPT_BASE)) {
                return CallScript(*script, n, self, other, result, argc, args);
            }
        }
        Error_Raise("attempting to call invalid function with script index %d", n);
        return result;
    }
    case VALUE_OBJECT:
        if (QXObjectBase* method = callee.pObj; method && method->kind == OBJECT_KIND_METHOD) {
            return CallMethodValue(method, self, other, result, argc, args);
        }
        break;
    default:
        break;
    }
    Error_Raise("argument is not a method, unable to call");
    return result;
}

void Struct_Create(RValue* value)
{
    QXObjectBase* object = QXObjectBase_Alloc(Variable_GetInstanceCount(), VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    RValue_Release(value);
    value->pObj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
    GC_WriteBarrier(GCContext_Top(), object);
}

void Error_RaiseText(const char* text) { Error_Raise("%s", text ? text : ""); }
