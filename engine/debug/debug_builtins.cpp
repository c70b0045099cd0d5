#include "engine/debug/debug_builtins.h"

#include <cstring>
#include <string>

#include "engine/assets/path.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/timeline.h"
#include "engine/audio/audio_emitter.h"
#include "engine/buffer/buffer.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/debug_switches.h"
#include "engine/core/error_dialog.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/gen8.h"
#include "engine/debug/debugger.h"
#include "engine/ds/ds_tables.h"
#include "engine/graphics/font.h"
#include "engine/graphics/surface.h"
#include "engine/object/gc_collector.h"
#include "engine/particles/particle_system.h"
#include "engine/world/motion_grid.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kDebugMessageText = 1;
constexpr size_t kPiece = 1023;

bool QueuesForDebugger() { return g_GameHeader.majorVersion >= 2 && !g_GameHeader.noDebug; }

// Each command matches when the text begins with its first `compared`
// characters; the first match acts.
struct DebugCommand {
    const char* name;
    size_t compared;
    void (*act)();
};
const DebugCommand kCommands[] = {
    {"DumpMemory", 6, [] { MemoryManager::DumpTotal(); }},
    {"VMTraceOn", 9, [] { g_DebugSwitches.vmTrace = true; }},
    {"VMTraceOff", 10, [] { g_DebugSwitches.vmTrace = false; }},
    {"VMBadRefsIgnore", 15, [] { g_DebugSwitches.ignoreBadCallTargets = true; }},
    {"VMBadRefsCrash", 14, [] { g_DebugSwitches.ignoreBadCallTargets = false; }},
    {"MultithreadGCOn", 15, [] { GC_SetMultithreaded(true); }},
    {"MultithreadGCOff", 15, [] { GC_SetMultithreaded(false); }},
    {"OutputDebugOn", 13, [] { g_DebugSwitches.copyOutputToDebug = true; }},
    {"OutputDebugOff", 14, [] { g_DebugSwitches.copyOutputToDebug = false; }},
    {"BreakOnError", 12, [] { g_ErrorBreakOnError = true; }},
    {"ResourceCounts", 14, [] { Debug_ResourceReport(); }},
};

} // namespace

void Direct_show_debug_message(const RValue& value)
{
    TextWriterScope scope(64);
    const char* text = "";
    if (value.Kind() == VALUE_STRING) {
        text = value.pRefString && value.pRefString->Get() ? value.pRefString->Get() : "";
    } else {
        RValue_ToString(&scope.writer, value);
        text = scope.writer.start;
    }
    const size_t length = std::strlen(text);
    size_t offset = 0;
    // Pieces keep the console's 4096-byte line buffer from cutting the text;
    // "%.*s" writes the bytes as they stand, a '%' included.
    if (length > 1024) {
        for (size_t i = 0; i < (length - 1) / kPiece; ++i, offset += kPiece) {
            g_OutputConsole.Output("%.*s", int(kPiece), text + offset);
        }
    }
    g_OutputConsole.Output("%s\n", text + offset);
    if (QueuesForDebugger()) Debug_QueueMessage(kDebugMessageText, text);
}

void Debug_ResourceReport()
{
    TConsole& c = g_ErrorConsole;
    c.Output("Resource Counts\n");
    c.Output("DS Lists: %d\n", DS_CountLists());
    c.Output("DS Maps: %d\n", DS_CountMaps());
    c.Output("DS Queues: %d\n", DS_CountQueues());
    c.Output("DS Grids: %d\n", DS_CountGrids());
    c.Output("DS Priority: %d\n", DS_CountPriorities());
    c.Output("DS Stacks: %d\n", DS_CountStacks());
    c.Output("MP Grids: %d\n", MotionGrid_Count());
    if (g_RunRoom) c.Output("Instances: %d\n", g_RunRoom->activeInstances.count);
    c.Output("Sprites: %d\n", Sprite_ExistingCount());
    c.Output("Surfaces: %d\n", Surface_Count());
    c.Output("Paths: %d\n", Path_CountExisting());
    c.Output("Buffers: %d\n", Buffer_Count());
    c.Output("Fonts: %d\n", Font_CountLoaded());
    c.Output("Rooms: %d\n", Room_CountExisting());
    c.Output("Timelines: %d\n", TimeLine_CountExisting());
    c.Output("Audio Emitters: %d\n", Audio_CountEmitters());
    c.Output("Particle Systems: %d\n", ParticleSystem_Count());
    c.Output("Particle Types: %d\n", ParticleType_Count());
    c.Output("Particle Emitters: %d\n", ParticleEmitter_Count());
}

ENGINE_BUILTIN(show_debug_message)
{
    if (argc < 1) return;
    Direct_show_debug_message(args[0]);
}

ENGINE_BUILTIN(show_debug_overlay)
{
    if (QXGB(args, 0)) g_DebugSwitches.flags |= DEBUG_FLAG_OVERLAY;
    else g_DebugSwitches.flags &= ~DEBUG_FLAG_OVERLAY;
}

ENGINE_BUILTIN(debug_event)
{
    const char* text = QXGS(args, 0);
    MemoryManager::LogEvent("%s", text);
    for (const DebugCommand& command : kCommands) {
        if (std::strncmp(text, command.name, command.compared) == 0) {
            command.act();
            break;
        }
    }
    if (QueuesForDebugger()) Debug_QueueMessage(kDebugMessageText, text);
}
