// The SCPT chunk: the script table's records {name, code index}, checked
// before the table takes them. Every count, record offset and name must lie
// inside the file, every slot but an empty one must have a name, and with
// compiled code linked each code index (sign bit: a constructor) must name
// a row of the compiled-function table; otherwise the load is refused, the
// console naming the script. The table (engine/core/script.h) keeps the
// names' texts inside the loaded block. Main thread only.
#pragma once

class ChunkReader;

// Second pass: checks the chunk, then replaces the script table with it.
void SCPT_Load(ChunkReader& chunk);

// Registers SCPT_Load with the second pass and an empty script table as a
// Reset stage.
void Script_RegisterChunkHandlers();
