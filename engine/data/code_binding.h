// The data-file chunks that carry code and names (CODE, VARI, FUNC, STRG,
// GLOB, DKEN) and the binding of the linked compiled code to them. Code
// entry n of the file is row n of the compiled-function table; CODE is
// checked against the table at load, so a file whose entry names differ
// from the rows is refused instead of running the wrong functions. Names
// that resolve to nothing in VARI or FUNC refuse the file, as do counts the
// chunk's records cannot back, record numbers beyond them and occurrence
// chains that patch a word twice. The readers patch bytecode in place in the
// loaded block; the lists and the string table point into it and live until
// CodeBinding_Free. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChunkReader;

// Registers the readers with both chunk passes and the Variables and Bind
// stages of the second pass. Start-up calls it once per run, before the
// file is read; registering again adds nothing.
void Code_RegisterChunkHandlers();

// ---- Readers (first pass: CODE, STRG, VARI; second pass: the rest) ---------

// First pass. With compiled code linked the code count is the table's row
// count and every entry's name must equal its row's name; without it the
// chunk's count.
void Code_Load(ChunkReader& chunk);
// Second pass. Before format 15 translates the opcodes of each entry's
// inline bytecode to the current numbering; later formats need nothing.
void Code_Prepass(ChunkReader& chunk);
// First pass: resets the variable name tables for the chunk's counts and
// registers and patches every record. False (tables emptied) for a chunk
// shorter than 32 bytes, which the pass takes as a fault of the chunk. Each
// count must be at most the chunk's 20-byte records, and a record's number
// must lie below the count of the list it names a position of.
bool VARI_Load(ChunkReader& chunk);
// Second pass: resolves and patches every called-function name and keeps
// the code-locals lists.
bool FUNC_Load(ChunkReader& chunk);
void STRG_Load(ChunkReader& chunk);
void GLOB_Load(ChunkReader& chunk);
void DKEN_Load(ChunkReader& chunk);

// Second pass, Variables stage: name tables for the compiled code's records
// (the VARI counts when the descriptor gives none).
void Code_PrepareVariables();
// Second pass, Bind stage: gives every record of the compiled code its id.
void Code_BindCompiled();

// ---- What the readers keep ----------------------------------------------------

int32_t Code_GetEntryCount();
// VARI counts as read (instance count 0 read as 2); 0 before VARI.
int32_t Code_GetVariGlobalCount();
int32_t Code_GetVariInstanceCount();

// Code indices of GLOB (run once at start-up) and DKEN (run at game end).
const std::vector<int32_t>& Code_GetStartupList();
const std::vector<int32_t>& Code_GetGameEndList();

// STRG: text i (inside the loaded block), null outside 0..count-1.
int32_t StringTable_GetCount();
const char* StringTable_Get(int32_t index);
// 100000 + the first index whose text equals name, else -1.
int32_t StringTable_Find(const char* name);

// FUNC's code-locals lists: per code entry its name and local names.
struct CodeLocals {
    std::string codeName;
    std::vector<std::string> localNames;
};
const std::vector<CodeLocals>& Code_GetLocals();

// Shutdown: forgets every list and the string table.
void CodeBinding_Free();
