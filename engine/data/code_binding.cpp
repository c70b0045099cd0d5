#include "engine/data/code_binding.h"

#include <algorithm>
#include <cstring>

#include "engine/core/builtin_variables.h"
#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/variable_names.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"

namespace {

// VARI record id of "arguments" under script-object mode.
constexpr int32_t kArgumentsId = 10000000;
constexpr int32_t kArgumentsRecordId = -6;
constexpr size_t kVariMinimumSize = 32;
constexpr size_t kVariRecordSize = 20;
constexpr size_t kOldRecordSize = 12;

// One bit per 4-byte cell of the loaded file: the words the occurrence
// chains of one chunk (VARI or FUNC) have patched. Every use of a name has
// its own operand word, so a chain that comes back to a patched word is
// corrupt, and the chains of a chunk together patch at most the file's words.
struct PatchedWords {
    std::vector<uint64_t> bits;

    void Reset(size_t fileSize) { bits.assign(fileSize / 4 / 64 + 1, 0); }
    // Marks the word at fileOffset; false when its cell was marked before.
    bool Mark(size_t fileOffset)
    {
        const size_t cell = fileOffset / 4;
        if (cell / 64 >= bits.size()) bits.resize(cell / 64 + 1, 0);
        uint64_t& word = bits[cell / 64];
        const uint64_t bit = uint64_t(1) << (cell % 64);
        if (word & bit) return false;
        word |= bit;
        return true;
    }
};

struct CodeState {
    int32_t codeCount = 0;
    int32_t variGlobalCount = 0;
    int32_t variInstanceCount = 0;
    std::vector<int32_t> startup;
    std::vector<int32_t> gameEnd;
    std::vector<const char*> strings;
    std::vector<CodeLocals> locals;
    PatchedWords patched;
};
CodeState g_Code;

bool Bytecode15()
{
    return g_GameHeader.bytecode15;
}

// A name that resolves to nothing refuses the file; the pass reports it
// with the chunk and the name, and start-up shuts down in order.
void FailName(ChunkReader& chunk, const char* what, const char* name)
{
    chunk.Fail(what, name ? name : "");
}

// Each reader with chains starts the record of patched words over its file.
void StartPatching(ChunkReader& chunk)
{
    g_Code.patched.Reset(chunk.At(0).Remaining());
}

// Occurrence counts and chain positions come from the file: a chain can
// never have more uses than the file has words.
bool CheckOccurrences(ChunkReader& chunk, uint32_t count)
{
    if (count <= chunk.At(0).Remaining() / 4) return true;
    chunk.Fail("occurrence count larger than the file");
    return false;
}

// Reads the word at fileOffset through patch, which gives the word to
// store; answers the word read (0 after a fault).
template <typename Patch>
uint32_t PatchWord(ChunkReader& chunk, int64_t fileOffset, Patch patch)
{
    if (fileOffset < 0) {
        chunk.Fail("occurrence chain before the start of the file");
        return 0;
    }
    ChunkReader word = chunk.At(size_t(fileOffset));
    const uint32_t old = word.ReadU32();
    if (word.Failed()) return 0;
    if (!g_Code.patched.Mark(size_t(fileOffset))) {
        chunk.Fail("occurrence chain comes back to a word it has patched");
        return 0;
    }
    word.Seek(0);
    word.WriteU32(patch(old));
    return old;
}

// VARI chains: the patched word follows the instruction at each position;
// the id replaces its low 27 bits. Format 15 and later: the distance is the
// sign-extended low 28 bits; before, the low 29 bits.
void PatchVariableChain(ChunkReader& chunk, uint32_t count, uint32_t first, int32_t id)
{
    if (!CheckOccurrences(chunk, count)) return;
    int64_t position = first;
    const bool current = Bytecode15();
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t old = PatchWord(chunk, position + 4, [id](uint32_t word) {
            return (word & 0xF8000000u) | (uint32_t(id) & 0x07FFFFFFu);
        });
        const int64_t distance = current ? int64_t(int32_t(old << 4) >> 4) : int64_t(old & 0x1FFFFFFFu);
        position += distance;
    }
}

// FUNC chains: the whole word is the distance and becomes the id. Format 15
// and later name the patched word itself, older formats the instruction.
void PatchFunctionChain(ChunkReader& chunk, uint32_t count, uint32_t first, int32_t id)
{
    if (!CheckOccurrences(chunk, count)) return;
    int64_t position = first;
    const int64_t wordOffset = Bytecode15() ? 0 : 4;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t distance = PatchWord(chunk, position + wordOffset, [id](uint32_t) { return uint32_t(id); });
        position += distance;
    }
}

// A record number names a position of a list the chunk's counts sized: the
// name lists (globals, instances) for the kinds that register there, the
// locals for a local. A built-in name of the built-in kind needs no
// position. Negative numbers are Variable_AddName's to refuse.
bool RecordBeyondCounts(const char* name, int32_t kind, int32_t record, int32_t globals, int32_t instances,
                        int32_t locals)
{
    if (record < 0) return false;
    if (kind == VARIABLE_KIND_BUILTIN && (Variable_FindName(name) >= 0 || Variable_BuiltIn_Find(name) >= 0)) {
        return false;
    }
    int32_t bound = std::max(globals, instances);
    if (kind == VARIABLE_KIND_LOCAL) {
        bound = locals;
    } else if (kind != VARIABLE_KIND_SELF && kind != VARIABLE_KIND_GLOBAL && kind != VARIABLE_KIND_STATIC &&
               kind != VARIABLE_KIND_BUILTIN) {
        bound = std::max(bound, locals);
    }
    return record >= bound;
}

bool ReadOldVariables(ChunkReader& chunk)
{
    while (chunk.Remaining() >= kOldRecordSize && !chunk.Failed()) {
        const char* name = chunk.ReadStringField();
        const uint32_t count = chunk.ReadU32();
        const uint32_t first = chunk.ReadU32();
        const int32_t id = Variable_FindOrAddGlobalName(name);
        if (id < 0) {
            FailName(chunk, "Unable to find variable", name);
            return false;
        }
        PatchVariableChain(chunk, count, first, id);
    }
    return !chunk.Failed();
}

void ReadCodeIndexList(ChunkReader& chunk, std::vector<int32_t>* list)
{
    list->clear();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    list->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = chunk.ReadI32();
        if (index < 0 || index >= Code_GetEntryCount()) {
            chunk.Fail("code index outside the code entries");
            return;
        }
        list->push_back(index);
    }
}

// Operand bytes after an instruction word by its first data type.
size_t OperandSize(uint32_t word)
{
    if ((word & 0x40000000u) == 0) return 0;
    switch ((word >> 16) & 0xF) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

// Older opcode numbering (low five bits) to the current one.
constexpr uint8_t kOpcodeTranslation[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                            20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr uint8_t kOpcodeCompare = 21;

// code reads from the entry's first word; length bytes belong to the entry.
void TranslateOldBytecode(ChunkReader& code, size_t length)
{
    while (length - code.Position() >= 4 && !code.Failed()) {
        uint32_t word = code.ReadU32();
        const uint32_t oldOpcode = word >> 24;
        const uint32_t opcode = kOpcodeTranslation[oldOpcode & 31];
        word = (word & ~(0x1Fu << 24)) | (opcode << 24);
        if (opcode == kOpcodeCompare) word = (word & ~0xFF00u) | (((oldOpcode - 16) & 0xFFu) << 8);
        code.Seek(code.Position() - 4);
        code.WriteU32(word);
        const size_t operand = OperandSize(word);
        if (operand > length - code.Position()) {
            code.Fail("instruction operand past the end of the code entry");
            return;
        }
        code.Skip(operand);
    }
}

// A false answer ends the load: it is a fault of the chunk when the reader
// has not named one.
void ReadVari(ChunkReader& chunk)
{
    if (!VARI_Load(chunk) && !chunk.Failed()) chunk.Fail("chunk shorter than its 32-byte header");
}

void ReadFunc(ChunkReader& chunk)
{
    FUNC_Load(chunk);
}

} // namespace

void Code_RegisterChunkHandlers()
{
    Chunk_RegisterHandler("CODE", ChunkPass::Scan, Code_Load);
    Chunk_RegisterHandler("STRG", ChunkPass::Scan, STRG_Load);
    Chunk_RegisterHandler("VARI", ChunkPass::Scan, ReadVari);
    Chunk_RegisterHandler("CODE", ChunkPass::Process, Code_Prepass);
    Chunk_RegisterHandler("FUNC", ChunkPass::Process, ReadFunc);
    Chunk_RegisterHandler("GLOB", ChunkPass::Process, GLOB_Load);
    Chunk_RegisterHandler("DKEN", ChunkPass::Process, DKEN_Load);
    Chunk_RegisterStage(ChunkStage::Variables, Code_PrepareVariables);
    // Sized by the counts the step above has set.
    Chunk_RegisterStage(ChunkStage::Variables, Global_CreateForLoad);
    Chunk_RegisterStage(ChunkStage::Bind, Code_BindCompiled);
}

void Code_Load(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    g_Code.codeCount = int32_t(count);
    const CompiledCodeInfo* info = CompiledCode_GetInfo();
    if (!info) return;
    for (uint32_t n = 0; n < count && !chunk.Failed(); ++n) {
        ChunkReader entry = chunk.At(chunk.ReadU32());
        const char* name = entry.ReadStringField();
        if (entry.Failed()) return;
        const CompiledFunctionEntry* row = CompiledCode_GetEntry(int32_t(n));
        if (n >= uint32_t(info->functionCount) || !row) {
            g_ErrorConsole.Output("Code entry %u (%s) has no compiled function\n", n, name ? name : "");
            chunk.Fail("code entry without a compiled function");
            return;
        }
        if (!name || !row->name || std::strcmp(name, row->name) != 0) {
            g_ErrorConsole.Output("Code entry %u is named %s but compiled function %u is %s\n", n,
                                  name ? name : "(no name)", n, row->name ? row->name : "(no name)");
            chunk.Fail("code entry name differs from its compiled function");
            return;
        }
    }
}

void Code_Prepass(ChunkReader& chunk)
{
    if (Bytecode15()) return;
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t n = 0; n < count && !chunk.Failed(); ++n) {
        ChunkReader entry = chunk.At(chunk.ReadU32());
        entry.Skip(4); // name
        const uint32_t length = entry.ReadU32();
        if (entry.Failed()) return;
        if (length > entry.Remaining()) {
            entry.Fail("code entry bytecode past the end of the file");
            return;
        }
        ChunkReader code = chunk.At(entry.FileOffset());
        TranslateOldBytecode(code, length);
    }
}

bool VARI_Load(ChunkReader& chunk)
{
    Variable_SetBytecodeVersion(g_GameHeader.formatVersion);
    StartPatching(chunk);
    if (chunk.Length() < kVariMinimumSize) {
        Variable_InitNameTables(0, 0);
        g_Code.variGlobalCount = 0;
        g_Code.variInstanceCount = 0;
        return false;
    }
    if (!Bytecode15()) return ReadOldVariables(chunk);

    const int32_t globals = chunk.ReadI32();
    int32_t instances = chunk.ReadI32();
    const int32_t locals = chunk.ReadI32();
    if (globals < 0 || instances < 0 || locals < 0) {
        chunk.Fail("negative variable count");
        return false;
    }
    // The counts size the name tables: each must have records that back it.
    const uint32_t records = uint32_t(chunk.Remaining() / kVariRecordSize);
    if (uint32_t(globals) > records || uint32_t(instances) > records || uint32_t(locals) > records) {
        chunk.Seek(0);
        chunk.Fail("variable count larger than the chunk's records");
        return false;
    }
    if (instances == 0) instances = 2;
    g_Code.variGlobalCount = globals;
    g_Code.variInstanceCount = instances;
    Variable_InitNameTables(globals, instances);
    g_OutputConsole.Output("got %d global variables\n", globals);
    g_OutputConsole.Output("got %d instance variables\n", instances);
    g_OutputConsole.Output("got %d local variables\n", locals);

    const bool scriptObjects = (g_GameHeader.infoFlags & HEADER_INFO_SCRIPT_OBJECTS) != 0;
    while (chunk.Remaining() >= kVariRecordSize && !chunk.Failed()) {
        const uint32_t nameOffset = chunk.ReadU32();
        if (nameOffset == 0) break;
        const char* name = chunk.ReadString(nameOffset);
        const int32_t kind = chunk.ReadI32();
        const int32_t recordId = chunk.ReadI32();
        const uint32_t count = chunk.ReadU32();
        const uint32_t first = chunk.ReadU32();
        if (chunk.Failed()) break;

        int32_t id;
        if (scriptObjects && recordId == kArgumentsRecordId && std::strcmp(name, "arguments") == 0) {
            // A fixed id outside every name list: only the chain carries it.
            id = kArgumentsId;
        } else if (RecordBeyondCounts(name, kind, recordId, globals, instances, locals)) {
            chunk.Fail("variable record number beyond the chunk's counts:", name);
            return false;
        } else {
            id = Variable_AddName(name, kind, recordId);
        }
        if (id < 0) {
            FailName(chunk, "Unable to find variable", name);
            return false;
        }
        PatchVariableChain(chunk, count, first, id);
    }
    return !chunk.Failed();
}

bool FUNC_Load(ChunkReader& chunk)
{
    StartPatching(chunk);
    const bool current = Bytecode15();
    uint32_t count = UINT32_MAX;
    if (current) {
        count = chunk.ReadU32();
        if (!chunk.CheckCount(count, kOldRecordSize)) return false;
    }
    for (uint32_t i = 0; i < count && chunk.Remaining() >= kOldRecordSize && !chunk.Failed(); ++i) {
        const char* name = chunk.ReadStringField();
        const uint32_t uses = chunk.ReadU32();
        const uint32_t first = chunk.ReadU32();
        if (chunk.Failed()) return false;
        int32_t id = -1;
        if (!Function_FindByName(name, &id) || id < 0) {
            FailName(chunk, "Unable to find function", name);
            return false;
        }
        PatchFunctionChain(chunk, uses, first, id);
    }
    if (!current || chunk.Failed()) return !chunk.Failed();

    g_Code.locals.clear();
    const uint32_t entries = chunk.ReadU32();
    if (!chunk.CheckCount(entries, 8)) return false;
    for (uint32_t n = 0; n < entries && !chunk.Failed(); ++n) {
        const uint32_t localCount = chunk.ReadU32();
        const char* codeName = chunk.ReadStringField();
        if (!chunk.CheckCount(localCount, 8)) return false;
        CodeLocals locals;
        locals.codeName = codeName ? codeName : "";
        locals.localNames.reserve(localCount);
        for (uint32_t k = 0; k < localCount; ++k) {
            chunk.Skip(4); // local index: the position in the list
            const char* localName = chunk.ReadStringField();
            locals.localNames.emplace_back(localName ? localName : "");
        }
        g_Code.locals.push_back(std::move(locals));
    }
    return !chunk.Failed();
}

void STRG_Load(ChunkReader& chunk)
{
    g_Code.strings.clear();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    g_Code.strings.reserve(count);
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        ChunkReader text = chunk.At(chunk.ReadU32());
        const uint32_t length = text.ReadU32();
        if (text.Failed()) return;
        if (length >= text.Remaining() || text.Data()[length] != '\0') {
            text.Fail("string table text without its NUL");
            return;
        }
        g_Code.strings.push_back(reinterpret_cast<const char*>(text.Data()));
    }
}

void GLOB_Load(ChunkReader& chunk)
{
    ReadCodeIndexList(chunk, &g_Code.startup);
}

void DKEN_Load(ChunkReader& chunk)
{
    ReadCodeIndexList(chunk, &g_Code.gameEnd);
}

void Code_PrepareVariables()
{
    const CompiledCodeInfo* info = CompiledCode_GetInfo();
    if (info) CompiledCode_PrepareVariables(*info, g_Code.variGlobalCount, g_Code.variInstanceCount);
}

void Code_BindCompiled()
{
    const CompiledCodeInfo* info = CompiledCode_GetInfo();
    if (!info) return;
    // A user variable named like a built-in takes the built-in's slot.
    if (!CompiledCode_Bind(*info)) {
        g_ErrorConsole.Output("Compiled code: a user variable is also a built-in variable and takes its slot\n");
    }
}

int32_t Code_GetEntryCount()
{
    // Compiled code needs no CODE chunk: its rows are the entries.
    const CompiledCodeInfo* info = CompiledCode_GetInfo();
    return info ? info->functionCount : g_Code.codeCount;
}

int32_t Code_GetVariGlobalCount()
{
    return g_Code.variGlobalCount;
}

int32_t Code_GetVariInstanceCount()
{
    return g_Code.variInstanceCount;
}

const std::vector<int32_t>& Code_GetStartupList()
{
    return g_Code.startup;
}

const std::vector<int32_t>& Code_GetGameEndList()
{
    return g_Code.gameEnd;
}

int32_t StringTable_GetCount()
{
    return int32_t(g_Code.strings.size());
}

const char* StringTable_Get(int32_t index)
{
    if (index < 0 || index >= StringTable_GetCount()) return nullptr;
    return g_Code.strings[size_t(index)];
}

int32_t StringTable_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_Code.strings.size(); ++i) {
        if (std::strcmp(g_Code.strings[i], name) == 0) return VARIABLE_USER_BASE + int32_t(i);
    }
    return -1;
}

const std::vector<CodeLocals>& Code_GetLocals()
{
    return g_Code.locals;
}

void CodeBinding_Free()
{
    g_Code = CodeState{};
}
