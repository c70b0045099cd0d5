#include "engine/graphics/vertex_format.h"

#include "engine/core/not_built.h"

void VertexFormat_FreeAll() { NotBuilt_Report("vertex formats", "VertexFormat_FreeAll"); }
