// Vertex formats: the custom vertex layouts scripts build for their own
// vertex buffers. Vertex formats are not built yet: no format is ever made,
// and the shutdown reports once that it is not built. Main thread only.
#pragma once

// Shutdown: every format freed.
void VertexFormat_FreeAll();
