#include "engine/core/code.h"

#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"

CCode* g_CodeList = nullptr;
int32_t g_CodeListCount = 0;
bool g_CodeExecutionOff = false;

namespace {

bool RunWithoutInterpreter(QXObjectBase*, QXObjectBase*, CCode* code, RValue*, int32_t)
{
    g_ErrorConsole.Output("Code entry %d (%s) has no compiled function and no interpreter runs it\n",
                          code->codeIndex, code->codeName ? code->codeName : "");
    return true;
}

std::vector<CCode*>& CodeTable()
{
    static std::vector<CCode*>* const table = new std::vector<CCode*>();
    return *table;
}

} // namespace

CodeInterpreter g_CodeInterpreter = RunWithoutInterpreter;

VMBuffer::~VMBuffer()
{
    Release();
    if (data && g_EngineHooks.kernel.outsideGameData(data)) MemoryManager::Free(data);
}

CCode::CCode(int32_t index, bool flag)
    : kind(flag ? CODE_KIND_RUN_FLAGGED : CODE_KIND_RUN),
      codeIndex(index & 0x7FFFFFFF),
      indexTopBit(int32_t(uint32_t(index) >> 31))
{
    if (const CompiledFunctionEntry* entry = CompiledCode_GetEntry(index)) {
        compiled = entry;
        codeName = entry->name;
    }
    next = g_CodeList;
    g_CodeList = this;
    ++g_CodeListCount;
}

CCode::~CCode()
{
    if (!detached) {
        for (CCode** link = &g_CodeList; *link; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                --g_CodeListCount;
                break;
            }
        }
    }
    delete bytecode;
    delete debugInfo;
}

QXObjectBase* CCode::GetStatic(CCode* code)
{
    if (!code) return nullptr;
    if (!code->staticObject) code->staticObject = Script_NewStaticObject();
    return code->staticObject;
}

int32_t Code_Add(int32_t codeIndex, bool flag)
{
    std::vector<CCode*>& table = CodeTable();
    table.push_back(codeIndex == -1 ? nullptr : new CCode(codeIndex, flag));
    return int32_t(table.size()) - 1;
}

CCode* Code_Get(int32_t n)
{
    const std::vector<CCode*>& table = CodeTable();
    return n >= 0 && size_t(n) < table.size() ? table[size_t(n)] : nullptr;
}

int32_t Code_GetCount() { return int32_t(CodeTable().size()); }

bool Code_Run(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag)
{
    if (g_CodeExecutionOff) return true;
    g_ErrorState.raised = false;
    if (!code) return true;
    switch (code->kind) {
    case CODE_KIND_RUN:
    case CODE_KIND_RUN_FLAGGED:
        if (code->compiled && code->compiled->function) {
            code->compiled->function(self, other, result, 0, nullptr);
            return true;
        }
        return g_CodeInterpreter ? g_CodeInterpreter(self, other, code, result, flag) : true;
    case CODE_KIND_VALUE:
        RValue_Release(result);
        RValue::CopyConstruct(result, &code->value);
        return true;
    default:
        return true;
    }
}

bool Code_Execute(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag)
{
    if (Code_Run(self, other, code, result, flag)) return true;
    g_ErrorState.raised = false;
    const RefString* last = g_ErrorState.lastError;
    Error_Raise("%s", last && last->Get() ? last->Get() : "");
    return false;
}

bool Code_RunForResult(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag)
{
    if (Code_Run(self, other, code, result, flag)) return true;
    RValue_SetString(result, "ERROR");
    return false;
}

void Code_Shutdown() {}

namespace {
bool g_releaseMode = false;
} // namespace

void Code_SetReleaseMode(bool on)
{
    g_releaseMode = on;
    // Release mode drops the grid accessors' bounds checks.
    g_EngineHooks.kernel.dsSetChecking(!on);
}
bool Code_IsReleaseMode() { return g_releaseMode; }
