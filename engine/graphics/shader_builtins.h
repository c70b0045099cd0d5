// Game shaders as scripts see them: the SHDR chunk read into the shader
// table (one prepared record per non-zero entry, indices by position) and
// the shader_* built-ins with texture_set_stage and the texel sizes. A shader that cannot be made keeps
// an error text, which is raised when it is applied. The table lives until
// the next SHDR load or Shader_FreeAll. Main thread only.
#pragma once

#include <cstdint>

class ChunkReader;

// Reads the chunk: the table is emptied, then every record is read and
// prepared. Offsets, counts and texts are checked against the file; a bad
// one faults the reader (and the file is refused).
void Shader_LoadChunk(ChunkReader& chunk);
// Plugs the reader into the chunk pass and empties the table at each load.
void Shader_RegisterChunkHandlers();
void Shader_RegisterFunctions();
