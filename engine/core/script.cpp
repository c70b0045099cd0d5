#include "engine/core/script.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/object/builtin_class.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "engine/object/struct_text.h"

RValue* g_ScriptArguments = nullptr;
int32_t g_ScriptArgumentCount = 0;
QXObjectBase* g_MethodPrototype = nullptr;

namespace {

constexpr const char* kScriptPrefix = "dkl_Script_";
constexpr size_t kScriptPrefixLength = 11;
constexpr const char* kUndefinedName = "<undefined>";
constexpr size_t kErrorTextSize = 1024;

struct ScriptTable {
    std::vector<CScript*> scripts;
    std::vector<char*> names; // owned copies, null for an empty slot
    std::vector<CCode*> startupCodes;
};

ScriptTable& Table()
{
    static ScriptTable* const table = new ScriptTable();
    return *table;
}

void DestroyScripts()
{
    ScriptTable& table = Table();
    for (CScript* script : table.scripts) delete script;
    for (char* name : table.names) MemoryManager::Free(name);
    table.scripts.clear();
    table.names.clear();
}

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

int32_t SlotOf(int32_t index) { return index >= FUNCTION_ID_SCRIPT_BASE ? index - FUNCTION_ID_SCRIPT_BASE : index; }

const char* StoredName(int32_t slot)
{
    const ScriptTable& table = Table();
    if (slot < 0 || size_t(slot) >= table.names.size() || !table.scripts[size_t(slot)]) return nullptr;
    return table.names[size_t(slot)];
}

const char* LastErrorText()
{
    const RefString* last = g_ErrorState.lastError;
    return last && last->Get() ? last->Get() : "";
}

// Sets the current argument list for a call and restores the caller's.
class ArgumentListScope {
public:
    ArgumentListScope(RValue* args, int32_t count) : savedArgs(g_ScriptArguments), savedCount(g_ScriptArgumentCount)
    {
        g_ScriptArguments = args;
        g_ScriptArgumentCount = count;
    }
    ~ArgumentListScope()
    {
        g_ScriptArguments = savedArgs;
        g_ScriptArgumentCount = savedCount;
    }
    ArgumentListScope(const ArgumentListScope&) = delete;
    ArgumentListScope& operator=(const ArgumentListScope&) = delete;

private:
    RValue* savedArgs;
    int32_t savedCount;
};

// A rooted struct of class "[[Method]]" with the standard get hook.
QXObjectBase* NewMethodStruct()
{
    RValue holder;
    Struct_Create(&holder);
    QXObjectBase* object = holder.pObj;
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->prototype = nullptr;
    object->className = "[[Method]]";
    object->getOwnPropertyHook = JS_StdGetOwnProperty;
    GC_AddRoot(object);
    return object;
}

} // namespace

CScript::~CScript()
{
    delete code;
    if (staticObject) GC_RemoveRoot(staticObject);
}

void CScript::LoadFromChunk(const uint8_t* record, const uint8_t* image)
{
    name = reinterpret_cast<const char*>(image + ReadU32(record));
    codeIndex = int32_t(ReadU32(record + 4));
    code = nullptr;
    compiled = nullptr;
    staticObject = nullptr;
}

bool CScript::Compile()
{
    if (CompiledCode_GetInfo()) {
        compiled = CompiledCode_GetEntry(codeIndex);
        return compiled != nullptr;
    }
    if (!code) code = new CCode(codeIndex, false);
    return true;
}

bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image)
{
    if (size < 4) return false;
    const uint32_t count = ReadU32(chunk);
    if ((size - 4) / 4 < count) return false;
    DestroyScripts();
    ScriptTable& table = Table();
    table.scripts.assign(count, nullptr);
    table.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        auto* script = new CScript();
        script->LoadFromChunk(image + offset, image);
        table.scripts[i] = script;
        table.names[i] = String_Duplicate(script->name);
    }
    return true;
}

CScript* Script_Get(int32_t index)
{
    const ScriptTable& table = Table();
    return index >= 0 && size_t(index) < table.scripts.size() ? table.scripts[size_t(index)] : nullptr;
}

bool Script_Exists(int32_t index) { return Script_Get(SlotOf(index)) != nullptr; }

int32_t Script_GetCount() { return int32_t(Table().scripts.size()); }

int32_t Script_FindByName(const char* name)
{
    if (!name) return -1;
    const ScriptTable& table = Table();
    for (size_t i = table.names.size(); i-- > 0;) {
        if (table.names[i] && std::strcmp(table.names[i], name) == 0) return int32_t(i);
    }
    return -1;
}

int32_t Script_FindByFunctionName(const char* name)
{
    if (!name) return -1;
    char prefixed[1024];
    std::snprintf(prefixed, sizeof prefixed, "%s%s", kScriptPrefix, name);
    const ScriptTable& table = Table();
    for (size_t i = table.names.size(); i-- > 0;) {
        const char* stored = table.names[i];
        if (stored && (std::strcmp(stored, prefixed) == 0 || std::strcmp(stored, name) == 0)) {
            return FUNCTION_ID_SCRIPT_BASE + int32_t(i);
        }
    }
    return -1;
}

int32_t Script_FindByFunction(CompiledFunction function)
{
    const ScriptTable& table = Table();
    for (size_t i = 0; i < table.scripts.size(); ++i) {
        const CScript* script = table.scripts[i];
        if (script && script->compiled && script->compiled->function == function) return int32_t(i);
    }
    return -1;
}

int32_t Script_IndexOf(const CScript* script)
{
    const ScriptTable& table = Table();
    for (size_t i = 0; i < table.scripts.size(); ++i) {
        if (script && table.scripts[i] == script) return int32_t(i);
    }
    return -1;
}

int32_t Script_FindByCode(int32_t codeIndex)
{
    const ScriptTable& table = Table();
    for (size_t i = 0; i < table.scripts.size(); ++i) {
        const CScript* script = table.scripts[i];
        if (!script) continue;
        const int32_t own = script->code ? script->code->codeIndex : script->codeIndex & 0x7FFFFFFF;
        if (own == codeIndex) return int32_t(i);
    }
    return -1;
}

const char* Script_GetName(int32_t index)
{
    const char* stored = StoredName(SlotOf(index));
    if (!stored) return kUndefinedName;
    return std::strncmp(stored, kScriptPrefix, kScriptPrefixLength) == 0 ? stored + kScriptPrefixLength : stored;
}

const char* Script_GetFullName(int32_t index)
{
    const char* stored = StoredName(SlotOf(index));
    return stored ? stored : kUndefinedName;
}

QXObjectBase* Script_NewStaticObject()
{
    QXObjectBase* object = NewMethodStruct();
    Object_AddNativeMethod(object, "toString", Struct_DefaultToString, TOSTRING_ATTRIBUTES);
    return object;
}

QXObjectBase* Script_GetStatic(int32_t functionIndex)
{
    if (functionIndex < FUNCTION_ID_SCRIPT_BASE) return nullptr;
    if (CScript* script = Script_Get(functionIndex - FUNCTION_ID_SCRIPT_BASE)) {
        if (!script->staticObject) script->staticObject = Script_NewStaticObject();
        return script->staticObject;
    }
    for (CCode* code = g_CodeList; code; code = code->next) {
        if (code->codeIndex + FUNCTION_ID_SCRIPT_BASE == functionIndex) return CCode::GetStatic(code);
    }
    return nullptr;
}

bool Script_Execute(int32_t index, QXObjectBase* self, QXObjectBase* other, int32_t argc, RValue* result,
                    RValue* args)
{
    CScript* script = Script_Get(SlotOf(index));
    if (!script) return false;
    if (!args || argc < 0) argc = 0;
    ArgumentListScope current(args, argc);
    if (script->compiled) {
        // Per-call pointer lists of the usual lengths stay on the stack.
        constexpr int32_t kStackPointers = 16;
        RValue* onStack[kStackPointers];
        std::vector<RValue*> onHeap;
        RValue** pointers = onStack;
        if (argc > kStackPointers) {
            onHeap.resize(static_cast<size_t>(argc));
            pointers = onHeap.data();
        }
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        script->compiled->function(self, other, result, argc, pointers);
        return true;
    }
    const bool succeeded = Code_RunForResult(self, other, script->code, result, 0);
    if (!succeeded) {
        char text[kErrorTextSize];
        std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetFullName(SlotOf(index)), LastErrorText());
        RefString* replaced = RefString::Create(text);
        String_Release(g_ErrorState.lastError);
        g_ErrorState.lastError = replaced;
    }
    for (int32_t i = 0; i < argc; ++i) RValue_Release(&args[i]);
    return succeeded;
}

QXObjectBase* Script_GetMethodPrototype()
{
    if (!g_MethodPrototype) {
        g_MethodPrototype = NewMethodStruct();
        SharedObject_Remember(&g_MethodPrototype);
        Object_AddNativeMethod(g_MethodPrototype, "toString", Method_ToStringRoutine, TOSTRING_ATTRIBUTES);
    }
    return g_MethodPrototype;
}

bool Script_Prepare(const ScriptPrepareContext& context)
{
    Script_GetMethodPrototype();

    ScriptTable& table = Table();
    for (size_t i = 0; i < table.scripts.size(); ++i) {
        CScript* script = table.scripts[i];
        if (!script || script->Compile()) continue;
        const std::string name = table.names[i] ? table.names[i] : "";
        const std::string message = "COMPILATION ERROR in Script: " + name + "\n" + LastErrorText();
        Error_Raise("%s", message.c_str());
        return false;
    }

    for (int32_t i = 0; i < context.startupCount; ++i) {
        auto* code = new CCode(context.startupCodes[i], false);
        table.startupCodes.push_back(code);
        RValue result;
        Code_Execute(context.globalObject, context.globalObject, code, &result, 0);
    }

    if (context.runScriptsWithoutLocals) {
        for (size_t i = 0; i < table.scripts.size(); ++i) {
            const CScript* script = table.scripts[i];
            if (!script || !script->code || script->code->localsCount != 0) continue;
            RValue result;
            RValue_SetUnset(&result);
            Script_Execute(int32_t(i), context.globalObject, context.globalObject, 0, &result, nullptr);
        }
    }
    return true;
}

void Script_Init()
{
    g_OutputConsole.Output("Script_Init called with Script_Main_number %d\n", Script_GetCount());
    DestroyScripts();
}

void Script_Free()
{
    g_OutputConsole.Output("Script_Free called\n");
    DestroyScripts();
    ScriptTable& table = Table();
    for (CCode* code : table.startupCodes) delete code;
    table.startupCodes.clear();
}

void Script_Delete(CScript* script) { delete script; }
