// The game-data file: one chunked file read whole into a block that lives
// until GameData_Free, walked by two passes (Game_ScanChunks before the
// window exists, Game_ProcessChunks after graphics start) that hand each
// chunk to the readers its owning module registered (Chunk_RegisterHandler).
// Only a whole game is loaded: "FORM" with the length of the rest (checked
// before the file is read), every chunk inside the file and no tag twice, a
// header chunk, readers whose bounds-checked ChunkReader found no fault, and
// the checks modules register for after the walk. A refused file gets one
// line on standard error, "Bad game file: <file>: <reason>", and the pass
// answers false. Pointers into the block stay valid until GameData_Free.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ChunkReader;

// ---- Registration ------------------------------------------------------------

enum class ChunkPass : uint8_t {
    Scan,    // first pass: header, CODE, STRG, VARI
    Process, // second pass: every chunk in file order
};

// A chunk reader: chunk is a window over the chunk's data (its tag in
// chunk.Tag()). Bad data is reported with chunk.Fail(text) or by any failed
// read; the pass then refuses the file.
using ChunkHandler = void (*)(ChunkReader& chunk);

// Registers handler for tag (four letters, e.g. "VARI") in pass; handlers of
// one tag run in registration order, after the pass's own work for the tag.
// Registering the same handler again does nothing. The tag must be one of
// the tag table, and the scan pass takes only GEN8, GEN7, GENL, CODE, STRG
// and VARI. Known tags without a handler are accepted and skipped.
void Chunk_RegisterHandler(const char* tag, ChunkPass pass, ChunkHandler handler);

// Work of the second pass around the chunk walk, run in registration order.
enum class ChunkStage : uint8_t {
    Reset,     // after "initialise everything!": empty the resource tables
    Variables, // variable tables, the global object and the collector thread
    Bind,      // after the walk: resource-name object, binding of compiled code
};
void Chunk_RegisterStage(ChunkStage stage, void (*routine)());

// Registers check for after the second pass's walk (before the Bind stage):
// it reads the chunk of tag (an empty window when the file has none) with
// what the readers have loaded, and refuses the file by failing the reader
// (a room order that names no room, say). Registering again adds nothing.
void Chunk_RegisterCheck(const char* tag, ChunkHandler check);

// Refuses the loaded file for a reason found outside the passes (graphics
// start): "Bad game file: <file>: <reason>" on standard error.
void GameFile_Refuse(const char* reason);

// True for the tags of the tag table (four bytes compared as given).
bool Chunk_IsKnownTag(const char* tag);

#ifdef ENGINE_TESTING_HOOKS
// Forgets every registered handler, stage routine and check.
void Chunk_TestResetRegistrations();
#endif

// ---- The file ----------------------------------------------------------------

// Reads the debugger side file (the path with its extension replaced by
// ".qxdebug") when it exists, then the data file whole: "Reading File %s\n",
// then "Loaded File %s(%d)\n", or "FAILED to load File %s\n" and false.
// "IFF wad found\n" when it begins with "FORM" (either byte order). A file
// without a FORM header whose length matches its size is refused (reported)
// before it is read; one that cannot be read at all sets *unreadable to why
// (no such file, a directory, 0 bytes, permission denied). A block loaded
// before is freed first.
bool GameFile_Read(const char* path, std::string* unreadable = nullptr);
// The same for data already in memory (data built into the program, tests):
// the bytes are copied into the block; name is used for the log lines.
bool GameFile_ReadMemory(const void* data, size_t size, const char* name);

uint8_t* GameFile_Data();
size_t GameFile_Size();
// True when the file had a CODE chunk (set by the first pass).
bool GameFile_HasCodeChunk();

// ---- The passes ----------------------------------------------------------------

// First pass over block: GEN8/GEN7/GENL (gen8.h), then CODE ("Code_Load()\n"),
// STRG ("ID_STRG\n") and VARI ("VARI_Load()\n") to their handlers; other
// tags wait. False, with a report naming the chunk, when the file is
// refused: it does not begin with "FORM", its FORM length + 8 is not its
// size, its chunk list runs past its end or repeats a tag, it has no header
// chunk, or a reader found bad data.
bool Game_ScanChunks(uint8_t* block, size_t size);

// Second pass: "initialise everything!\n", the Reset and Variables stages,
// then every chunk in file order ("Process Chunk: %s   %d\n"; zero-length
// chunks are logged only), then the registered checks and the Bind stage. A
// tag outside the table logs "unknown Chunk %s:%d\n" and the walk goes on;
// the file is then refused after the walk. A refused file (as for the first
// pass, or by a check) stops the pass and answers false.
bool Game_ProcessChunks(uint8_t* block, size_t size);

// "LoadGameData()\n", then the second pass over the loaded block.
bool LoadGameData();

// ---- Debugger side file ------------------------------------------------------

// Keeps a copy of the debugger data and reads its chunk list (DBGI, SCPT,
// INST), logging "Process Chunk: %s   %d\n" per chunk. A file whose FORM
// length does not match, or whose chunks are bad, is ignored. Always true.
bool DebugData_Scan(const uint8_t* block, size_t size);
// The debug entry of code entry index inside the debugger data, or null.
const uint8_t* DebugData_GetCodeEntry(int32_t index);

// The SCPT data after its first word and the INST records after their count.
struct DebugDataLists {
    const uint8_t* scripts = nullptr;
    size_t scriptsSize = 0;
    uint32_t instanceCount = 0;
    const uint8_t* instances = nullptr;
    size_t instancesSize = 0;
};
const DebugDataLists& DebugData_GetLists();

// Shutdown: frees the block and the debugger data and forgets the header.
void GameData_Free();
