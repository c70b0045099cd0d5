#include "engine/graphics/graphics_backend.h"

namespace {
GraphicsBackend* g_backend = nullptr;
}

GraphicsBackend* GR_SetBackend(GraphicsBackend* backend)
{
    GraphicsBackend* previous = g_backend;
    g_backend = backend;
    return previous;
}

GraphicsBackend* GR_GetBackend() { return g_backend; }

bool GR_HasDevice() { return g_backend != nullptr && g_backend->DeviceReady(); }
