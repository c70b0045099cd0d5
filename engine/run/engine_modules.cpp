#include "engine/run/engine_modules.h"

#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/path.h"
#include "engine/assets/sprite_font.h"
#include "engine/assets/sprite_table.h"
#include "engine/audio/audio_builtins.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variables.h"
#include "engine/core/function_table.h"
#include "engine/core/math_builtins.h"
#include "engine/data/chunk_reader.h"
#include "engine/core/code.h"
#include "engine/data/code_binding.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/data/header_variables.h"
#include "engine/data/script_chunk.h"
#include "engine/debug/debugger.h"
#include "engine/ds/csv.h"
#include "engine/ds/ds_grid_builtins.h"
#include "engine/ds/json.h"
#include "engine/ds/json_script.h"
#include "engine/files/file_builtins.h"
#include "engine/files/ini_builtins.h"
#include "engine/files/zip_extract.h"
#include "engine/graphics/application_surface_builtins.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics3d_builtins.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/graphics_variables.h"
#include "engine/graphics/gui_view.h"
#include "engine/graphics/shader_builtins.h"
#include "engine/graphics/view_mapping.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/input/input_latch.h"
#include "engine/input/input_variables.h"
#include "engine/object/gc_collector.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/vm_context.h"
#include "engine/run/builtin_groups.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_options.h"
#include "engine/run/game_window.h"
#include "engine/run/interaction_builtins.h"
#include "engine/run/run_variables.h"
#include "engine/run/window_builtins.h"
#include "engine/run/start.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/runtime_variables.h"
#include "engine/scene/camera_follow.h"
#include "engine/scene/layer_draw_builtins.h"
#include "engine/scene/scene_variables.h"
#include "engine/scene/sprite_builtins.h"
#include "engine/scene/texture_coord_builtins.h"
#include "engine/sequence/sequence_loader.h"
#include "engine/world/sequence_builtins.h"
#include "engine/world/sequence_manager.h"
#include "engine/world/timeline.h"
#include "engine/world/collision_tree.h"
#include "engine/world/engine_room_variables.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/instance_roots.h"
#include "engine/world/instance_variables.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/resource_names.h"
#include "engine/world/room.h"
#include "engine/world/tag_manager.h"
#include "engine/world/target_access.h"
#include "engine/world/tilemap.h"

namespace {

// Header values other modules read as plain flags, and the default camera
// that new-format data expects before the ROOM chunk makes view cameras.
// Runs in the Reset stage: the first pass has read the header by then.
void ApplyHeaderSettings()
{
    g_DataFileSettings.optionFlag = (g_GameHeader.infoFlags & HEADER_INFO_SCRIPT_OBJECTS) != 0;
    JS_SetSemanticsOption(g_DataFileSettings.optionFlag);
    Game_Version2Flag = g_GameHeader.majorVersion >= 2;
    if (Game_Version2Flag) {
        g_CameraManager.Clear();
        Camera_CreateDefault();
    }
}

// Variables stage, after the global object exists: the built-in objects
// store their constructors on it.
void InitScriptObjects()
{
    JS_InitPrototypes();
}

// Variables stage, after the global object exists (the thread's frees may
// reach it from the first collection on).
void StartCollectorThread()
{
    GC_StartThread();
}

void InstallCollector()
{
    // The resource-name object comes first in the after-walk stage, before
    // the binding of compiled code.
    Chunk_RegisterStage(ChunkStage::Bind, Resource_CreateNameObjectIfEnabled);
    // Global_CreateForLoad (registered here) makes the root container and
    // the global object; the thread starts after it.
    Code_RegisterChunkHandlers();
    Chunk_RegisterStage(ChunkStage::Variables, InitScriptObjects);
    Chunk_RegisterStage(ChunkStage::Variables, StartCollectorThread);
    // -headless runs no frames: no per-frame collection either.
    GC_SetAutomatic(!g_CommandLine.headless);
}

void InstallCameras()
{
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Graphic, Graphics_RegisterGroup);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Graphic, Camera_RegisterFunctions);
}

// Surfaces tell a connected debugger what they do, unless the header turned
// the debugger off.
void QueueDebugMessage(int32_t type, const char* text)
{
    if (!g_GameHeader.noDebug) Debug_QueueMessage(type, text);
}

// The resources drawing reads (texture pages, fonts, sprites and their
// sequences, curves, backgrounds), the application-surface built-ins, and the
// draw pipeline of graphics start-up.
void InstallGraphics()
{
    TextureChunks_Register();
    Chunk_RegisterStage(ChunkStage::Reset, Font_Init);
    Chunk_RegisterHandler("FONT", ChunkPass::Process, Font_LoadChunk);
    Sprite_Install();
    Sequence_Install();
    Background_Register();
    Path_Install();
    TimeLine_Install();
    Tags_Install();
    Script_RegisterChunkHandlers();
    Shader_RegisterChunkHandlers();
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Graphic, AppSurface_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::ThreeD, Graphics3D_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Shaders, Shader_RegisterFunctions);
}

// The game group (instances, motion, collision, rooms), the value built-ins
// (type tests, arrays, random, numbers, texts, vectors, weak references),
// the script built-ins of the resource group, the interaction group
// (keyboard, mouse, dialogs, splash), the miscellaneous group and the
// runtime hooks of compiled code after it, and the layer, element, tilemap
// and tile built-ins.
void InstallBuiltinGroups()
{
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Game, Function_Game_Init);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Math, Function_Math_Init);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Resource, InitResourceFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Interaction, Function_Interaction_Init);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Misc, Function_Misc_Init);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Buffers, Buffer_InitFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Misc, JS_InitRuntimeFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, Layer_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, LayerElement_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, LayerSequence_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, LayerDraw_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, Tilemap_RegisterFunctions);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Tessu, TilesetTexture_RegisterFunctions);
}

// AGRP is read only while the options' audio flag is set (OPTN comes first
// in the file).
void ReadAudioGroups(ChunkReader& chunk)
{
    if (g_OptionChunkValues.newAudio) AudioGroup_Load(chunk);
}

// The sounds of the data file and their groups, and the audio built-ins.
void InstallAudio()
{
    Audio_RegisterChunkHandlers();
    Chunk_RegisterHandler("AGRP", ChunkPass::Process, ReadAudioGroups);
    InitDKLFunctions_AddGroup(DKLFunctionGroup::Sound, Audio_RegisterFunctions);
}

} // namespace

void Graphics_RegisterGroup()
{
    Graphics_RegisterFunctions({.displayBefore = Display_RowsBeforeDrawEvent(),
                                .displayAfter = Display_RowsAfterDrawEvent(),
                                .window = Window_Rows(),
                                .path = Path_DrawBuiltinRows(),
                                .sprites = SpriteBuiltins_Rows(),
                                .textureCoords = TextureCoord_GraphicsRows()});
}

void File_RegisterFunctions()
{
    File_ResetTables();
    const std::span<const BuiltinTableRow> groups[] = {
        File_BuiltinRows(), CommandLine_BuiltinRows(), Ini_BuiltinRows(),
        // The http_* built-ins register here once the HTTP client is built.
        Json_BuiltinRows(), Zip_BuiltinRows(), CSV_BuiltinRows(),
    };
    for (const std::span<const BuiltinTableRow> rows : groups) Function_AddTable(rows.data(), rows.size());
}

const char* const kEngineModulesNotBuilt[] = {
    "engine/extension",  // extension functions
    "data image bounds", // blocks inside the loaded data image
    nullptr,
};

bool EngineModules_IsNotBuilt(const char* owner)
{
    for (const char* const* module = kEngineModulesNotBuilt; *module; ++module) {
        if (std::strcmp(*module, owner) == 0) return true;
    }
    return false;
}

// The kernel's calls up: resource names, the input reset, the window's
// quit, the debugger's error channel, the data file's string table, the
// world's target walks, its instance roots, the running room's settings,
// the JSON object's parse and stringify and the grids' release mode.
// Timeline names, extension functions and the data image's bounds have no
// owner routine yet.
void EngineModules_InstallKernelHooks()
{
    KernelHooks& k = g_EngineHooks.kernel;
    k.roomName = [](int32_t index) -> const char* {
        const CRoom* room = Room_Get(index);
        return room ? room->name : nullptr;
    };
    k.objectName = [](int32_t index) -> const char* {
        const CObjectDef* def = Object_GetDef(index);
        return def ? def->name : nullptr;
    };
    k.timeLineName = [](int32_t index) -> const char* {
        return TimeLine_Exists(index) ? TimeLine_GetTableName(index) : nullptr;
    };
    k.resetInput = IO_Clear;
    k.postQuit = Window_PostQuit;
    k.debuggerConnected = Debugger_IsConnected;
    k.debuggerSendError = Debugger_SendError;
    k.stringTableFind = [](const char* name, int32_t* id) {
        *id = StringTable_Find(name);
        return *id >= 0;
    };
    k.collectTargets = Target_CollectInstances;
    k.findInstance = Target_FindInstance;
    k.firstOfTarget = Target_FirstObject;
    k.instanceId = Target_InstanceId;
    k.instanceLeavesRoots = Instance_LeaveRoots;
    k.runningRoomSettings = []() -> RoomSettings* { return g_RunRoom; };
    k.jsonParse = Json_ScriptParse;
    k.jsonStringify = Json_ScriptStringify;
    k.dsSetChecking = DS_SetReleaseMode;
    GC_AddExtraRoots(Instance_QueueRoots);
    g_CodeInterpreter = VM_RunCode;
    VM_SetStringTable(StringTable_Get, StringTable_GetCount);
}

// Data structures: async_load cleared by DS_FreeAll.
// Input: the GUI view's window-to-GUI transform. Graphics: the surfaces'
// debugger messages and the sprite fonts' glyphs. Runtime: the debugger
// link's waiting, pause and messages.
void EngineModules_InstallEngineHooks()
{
    EngineModules_InstallKernelHooks();
    g_EngineHooks.ds.clearAsyncLoad = [] { g_AsyncLoadMap = -1; };
    g_EngineHooks.input.windowToGui = GuiView_WindowToGui;
    g_EngineHooks.graphics.debugMessage = QueueDebugMessage;
    g_EngineHooks.graphics.drawSpriteGlyph = SpriteFont_DrawGlyph;
    g_EngineHooks.graphics.drawSpriteGlyphGeneral = SpriteFont_DrawGlyphGeneral;
    SequenceHooks& sequence = g_EngineHooks.sequence;
    sequence.evaluateGraphicTrack = Sequence_EvaluateGraphicTrack;
    sequence.evaluateInstanceTrack = Sequence_EvaluateInstanceTrack;
    sequence.releaseTrackInstances = SequenceInstance_ReleaseTrackInstancesNow;
    RuntimeHooks& runtime = g_EngineHooks.runtime;
    runtime.debuggerWaiting = Debugger_IsWaiting;
    runtime.debuggerPaused = Debugger_IsPaused;
    runtime.debugQueueMessage = Debug_QueueMessage;
}

void EngineModules_Install()
{
    EngineModules_InstallEngineHooks();
    Object_Install();
    GameClock_Install();
    Room_Install();
    Chunk_RegisterStage(ChunkStage::Reset, ApplyHeaderSettings);
    InstallCollector();
    InstallCameras();
    InstallGraphics();
    InstallBuiltinGroups();
    InstallAudio();
    InitDKLFunctions_AddGroup(DKLFunctionGroup::File, File_RegisterFunctions);
    EngineModules_AttachBuiltinVariables();
}

void EngineModules_AttachBuiltinVariables()
{
    Variable_BuiltIn_Init();
    EngineVariables_Attach();
    HeaderVariables_Attach();
    InputVariables_Attach();
    GraphicsVariables_Attach();
    ViewMapping_AttachVariables();
    InstanceVariables_Attach();
    RoomVariables_Attach();
    SceneVariables_Attach();
    RuntimeVariables_Attach();
    RunVariables_Attach();
}

void EngineModules_RunFrame()
{
    // A game with no room to run (an empty room order) has nothing that
    // could ever end it: it ends as soon as it has started.
    if (!g_RunRoom && g_RoomPending == ROOM_PENDING_NONE) {
        g_RunState.running = false;
        return;
    }
    Run_Frame();
}
