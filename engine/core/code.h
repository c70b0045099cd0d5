// Code entries: a CCode is one code unit of the data file (event, creation
// code, timeline moment, start-up or game-end entry, script). With compiled
// code linked in, code index n runs row n of the compiled-function table;
// otherwise the entry goes to the interpreter through g_CodeInterpreter.
// Every entry not detached is on one global list (newest first) for its whole
// life; the code-entry table indexes entries in load order, and their owners
// (resources, the script table) delete them. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

class QXObjectBase;
struct CompiledFunctionEntry;

// Code kinds.
constexpr int32_t CODE_KIND_NONE = 0;
constexpr int32_t CODE_KIND_RUN = 1;
constexpr int32_t CODE_KIND_RUN_FLAGGED = 2; // made with the flag set
constexpr int32_t CODE_KIND_VALUE = 3;       // yields its stored value

// A bytecode or debug-information block. Data inside the loaded data image
// belongs to the image and is not freed.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size = 0;
    int32_t header[2] = {};
    // A memory-manager block unless inside the data image; freed with the
    // buffer only when the data file says it is outside (outsideGameData).
    uint8_t* data = nullptr;
    int32_t extra[2] = {};
    // The interpreter's tables for these code bytes (shared by buffers over
    // the same bytes, reference-counted); null until prepared.
    struct VMPrepared* prepared = nullptr;

    // Verifies the code once and builds (or shares) its tables; false with
    // the reason in *error when the code must not run.
    bool Prepare(const char** error);
    // Lets go of the tables; the last buffer over the bytes frees them.
    void Release();
};

class CCode {
public:
    // Binds row codeIndex of the compiled-function table when compiled code
    // is linked in; kind 2 when flag, else 1; links the entry at the head of
    // the global list.
    CCode(int32_t codeIndex, bool flag);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // The entry's static struct, made on first use.
    static QXObjectBase* GetStatic(CCode* code);

    CCode* next = nullptr;
    int32_t kind = CODE_KIND_NONE;
    int32_t reserved = 1;
    const char* debugName = "";
    RValue value; // what a kind-3 entry yields
    VMBuffer* bytecode = nullptr;
    VMBuffer* debugInfo = nullptr;
    const char* name = ""; // the debug name again
    const char* codeName = nullptr;
    int32_t codeIndex = 0; // top bit cleared
    const CompiledFunctionEntry* compiled = nullptr;
    bool detached = false; // not on the global list
    int32_t localsCount = 0;
    int32_t argumentCount = 0;
    int32_t argumentFlags = 0;
    int32_t indexTopBit = 0;
    QXObjectBase* staticObject = nullptr;
};

extern CCode* g_CodeList; // newest first
extern int32_t g_CodeListCount;

// -oldexec: Code_Run reports success without running anything.
extern bool g_CodeExecutionOff;

// Runs an entry that has no compiled function (the bytecode interpreter).
// The default reports the entry on the error console, runs nothing and
// answers success.
using CodeInterpreter = bool (*)(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag);
extern CodeInterpreter g_CodeInterpreter;

// Appends a new entry (null when codeIndex is -1) to the code-entry table;
// answers its position.
int32_t Code_Add(int32_t codeIndex, bool flag);
CCode* Code_Get(int32_t n); // null outside the table
int32_t Code_GetCount();

// Clears the pending-error flag and runs the entry: its compiled function
// with no arguments, the interpreter, or (kind 3) a copy of the stored
// value into result. Answers success.
bool Code_Run(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag);
// Code_Run; a failure raises the last error text.
bool Code_Execute(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag);
// Code_Run; a failure makes result the string "ERROR".
bool Code_RunForResult(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int32_t flag);
void Code_Shutdown();

// dkl_release_mode: on selects the unchecked forms of the fast built-ins that
// have them; stored here for them to read. Off at start.
void Code_SetReleaseMode(bool on);
bool Code_IsReleaseMode();
