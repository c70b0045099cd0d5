// Scripts: the named script resources, addressed by index or index + 100000.
// The table keeps two parallel arrays of one length, the CScript pointers and
// copies of their stored names ("dkl_Script_" + name); a slot may be empty.
// The table owns scripts and name copies, a script its bytecode entry; name
// texts lie in the data image. Static structs are made on first use, rooted,
// and kept for the life of their script or code entry. Script_Prepare readies
// every script once after loading. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/compiled_code.h"

class CCode;
class QXObjectBase;
struct RValue;

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // record: {u32 name offset, int32 code index}, the name an offset into image.
    void LoadFromChunk(const uint8_t* record, const uint8_t* image);
    // Compiled mode binds the table row of the code index (false when there
    // is none); bytecode mode makes the script's code entry.
    bool Compile();
    CCode* GetCode() const { return code; }

    CCode* code = nullptr; // bytecode mode only
    const CompiledFunctionEntry* compiled = nullptr; // compiled mode only
    QXObjectBase* staticObject = nullptr;
    int32_t codeIndex = -1; // sign bit: a constructor script
    const char* name = nullptr;
    int32_t reserved = 0;
};

// The argument list of the running script call (argument built-ins read it).
extern RValue* g_ScriptArguments;
extern int32_t g_ScriptArgumentCount;

// The shared method prototype, class "[[Method]]"; made by the built-in
// objects or, failing that, by Script_Prepare.
extern QXObjectBase* g_MethodPrototype;
// g_MethodPrototype, made first (rooted, with its "toString") when null.
QXObjectBase* Script_GetMethodPrototype();

// SCPT chunk {u32 count, count u32 record offsets into image; 0 = empty
// slot}. Replaces the table. False for a chunk too short for its count.
bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

CScript* Script_Get(int32_t index); // null outside 0..count-1 or empty
bool Script_Exists(int32_t index);  // index or index + 100000
int32_t Script_GetCount();
// The last slot whose stored name is name; -1 when none.
int32_t Script_FindByName(const char* name);
// 100000 + the last slot stored as "dkl_Script_" + name or as name; -1 when none.
int32_t Script_FindByFunctionName(const char* name);
// The first script with that compiled function / code index; -1 when none.
int32_t Script_FindByFunction(CompiledFunction function);
// The slot of script; -1 when the table does not hold it.
int32_t Script_IndexOf(const CScript* script);
int32_t Script_FindByCode(int32_t codeIndex);
// The stored name without a leading "dkl_Script_", or whole;
// "<undefined>" for an empty or missing slot. index or index + 100000.
const char* Script_GetName(int32_t index);
const char* Script_GetFullName(int32_t index);

// Static struct of a function id: a script's (index + 100000), else that of
// the code entry whose code index + 100000 is the id; null below 100000 or
// when nothing matches.
QXObjectBase* Script_GetStatic(int32_t functionIndex);
// A new rooted struct: extensible, no prototype, class "[[Method]]", the
// standard get hook.
QXObjectBase* Script_NewStaticObject();

// Runs script index (or index + 100000) with argc contiguous arguments (args
// may be null when argc is 0); false for a missing script. The current
// argument list is set for the call and restored after it.
bool Script_Execute(int32_t index, QXObjectBase* self, QXObjectBase* other, int32_t argc, RValue* result,
                    RValue* args);

// What preparation needs of the loader.
struct ScriptPrepareContext {
    QXObjectBase* globalObject = nullptr; // self and other of the start-up code
    const int32_t* startupCodes = nullptr; // the GLOB list
    int32_t startupCount = 0;
    bool runScriptsWithoutLocals = false; // header information bit 15
};
// Compiles every script ("COMPILATION ERROR in Script: %s\n%s" on failure,
// then false), runs each start-up code entry once, and with the header bit
// runs every script whose code entry has no locals once.
bool Script_Prepare(const ScriptPrepareContext& context);

// Script_Init logs the count and empties the table; Script_Free also frees
// the start-up code list.
void Script_Init();
void Script_Free();
void Script_Delete(CScript* script);
