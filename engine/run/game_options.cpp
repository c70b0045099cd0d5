#include "engine/run/game_options.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/timing.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/ini_file.h"
#include "engine/files/save_area.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/options.h"
#include "engine/run/command_line.h"
#include "engine/scene/draw_pipeline.h"

OptionChunkValues g_OptionChunkValues;

namespace {

// The run's "options.ini", for the input start-up.
std::optional<IniFile> g_optionsIni;

constexpr int32_t kCurrentLayoutVersion = 2;
// Header format from which OPTN carries the creation-event-order switch.
constexpr uint8_t kCreationOrderFormat = 5;

bool Same(const char* text, const char* expected)
{
    return text && std::strcmp(text, expected) == 0;
}

// The current layout after its marker word; false when the layout version
// is not 2 (nothing read further).
bool ReadCurrentLayout(ChunkReader& chunk, GameOptions* o, OptionChunkValues* v)
{
    if (chunk.ReadI32() != kCurrentLayoutVersion) return false;
    const uint64_t flags = chunk.ReadU64();
    auto bit = [flags](int index) { return ((flags >> index) & 1) != 0; };
    o->fullScreen = bit(0) && !g_CommandLine.inAWindow;
    o->interpolate = bit(1);
    v->newAudio = bit(2);
    o->noBorder = bit(3);
    o->showCursor = bit(4);
    o->sizeable = bit(5);
    o->stayOnTop = bit(6);
    o->changeDisplayMode = bit(7);
    o->noButtons = bit(8);
    o->screenKey = bit(9);
    o->helpKey = bit(10);
    o->quitKey = bit(11);
    o->saveKey = bit(12);
    o->screenshotKey = bit(13);
    o->closeButton = bit(14);
    o->freezeOnLostFocus = bit(15);
    o->showProgress = bit(16);
    o->loadBarTransparent = bit(17);
    o->scaleProgress = bit(18);
    o->writeErrors = bit(20);
    o->abortOnErrors = bit(21);
    o->variableErrors = bit(22);
    if (g_GameHeader.formatVersion >= kCreationOrderFormat) o->creationEventOrder = bit(23);
    o->frontTouch = bit(24);
    o->rearTouch = bit(25);
    o->noSandbox = bit(28);

    o->scale = chunk.ReadI32();
    o->windowColour = chunk.ReadU32();
    o->colourDepthCode = chunk.ReadI32();
    o->resolutionCode = chunk.ReadI32();
    o->frequencyCode = chunk.ReadI32();
    o->vsync = chunk.ReadI32();
    o->priority = chunk.ReadI32();
    chunk.Skip(8);
    o->loadBarImageOffset = chunk.ReadU32();
    o->loadBarAlpha = chunk.ReadU32() != 0 ? 1 : 0;
    return true;
}

// The older layout: the marker word already read is the full-screen field.
void ReadOlderLayout(ChunkReader& chunk, int32_t fullScreen, GameOptions* o, OptionChunkValues* v)
{
    auto flag = [&chunk] { return chunk.ReadI32() != 0; };
    o->fullScreen = fullScreen != 0 && !g_CommandLine.inAWindow;
    o->interpolate = flag();
    v->newAudio = flag();
    o->noBorder = flag();
    o->showCursor = flag();
    o->scale = chunk.ReadI32();
    o->sizeable = flag();
    o->stayOnTop = flag();
    o->windowColour = chunk.ReadU32();
    o->changeDisplayMode = flag();
    o->colourDepthCode = chunk.ReadI32();
    o->resolutionCode = chunk.ReadI32();
    o->frequencyCode = chunk.ReadI32();
    o->noButtons = flag();
    o->vsync = chunk.ReadI32();
    o->screenKey = flag();
    o->helpKey = flag();
    o->quitKey = flag();
    o->saveKey = flag();
    o->screenshotKey = flag();
    o->closeButton = flag();
    o->priority = chunk.ReadI32();
    o->freezeOnLostFocus = flag();
    o->frontTouch = false;
    o->rearTouch = false;
    o->showProgress = flag();
    chunk.Skip(8);
    o->loadBarImageOffset = chunk.ReadU32();
    o->loadBarTransparent = flag();
    o->loadBarAlpha = flag() ? 1 : 0;
    o->scaleProgress = flag();
    chunk.Skip(4);
    o->writeErrors = flag();
    o->abortOnErrors = flag();
    o->variableErrors = flag();
    const bool creationOrder = flag();
    if (g_GameHeader.formatVersion >= kCreationOrderFormat) o->creationEventOrder = creationOrder;
}

void OPTN_Load(ChunkReader& chunk)
{
    // A refused layout version is not an error of the file.
    Option_LoadChunk(chunk);
}

} // namespace

bool Option_LoadChunk(ChunkReader& chunk)
{
    // Read into copies and commit only a chunk that read whole, so a bad
    // chunk leaves every option as it was.
    GameOptions options = g_GameOptions;
    OptionChunkValues values = g_OptionChunkValues;
    const int32_t marker = chunk.ReadI32();
    if (marker < 0) {
        if (!ReadCurrentLayout(chunk, &options, &values)) return false;
    } else {
        ReadOlderLayout(chunk, marker, &options, &values);
    }

    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 8)) return false;
    std::optional<int32_t> sleepMargin;
    std::optional<uint32_t> drawColour;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = chunk.ReadStringField();
        const char* value = chunk.ReadStringField();
        if (Same(name, "@@SleepMargin")) {
            // A pair without a value has nothing to set.
            if (value) sleepMargin = Ini_ParseDecimal(value);
        } else if (Same(name, "@@DrawColour")) {
            if (value) drawColour = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
        } else {
            if (Same(name, "VersionMajor")) values.versionMajor = Ini_ParseDecimal(value);
            if (Same(name, "VersionMinor")) values.versionMinor = Ini_ParseDecimal(value);
            options.constantNames.emplace_back(name ? name : "");
            options.constantValues.emplace_back(value ? value : "");
        }
    }
    if (chunk.Failed()) return false;

    g_GameOptions = std::move(options);
    LoadSave_SetUnrestrictedAccess(g_GameOptions.noSandbox);
    if (drawColour) values.drawColour = *drawColour;
    g_OptionChunkValues = values;
    Draw_SetWindowColour(g_GameOptions.windowColour);
    if (drawColour) {
        DrawState_SetColour(int32_t(*drawColour));
        g_DrawState.defaultColour = *drawColour;
    }
    if (sleepMargin) Timing_SetSleepMargin(*sleepMargin);
    return true;
}

void Options_ResetForPass()
{
    Option_SetDefaults();
    g_ErrorState.showDialog = g_GameOptions.showErrorDialog;
    // A game without OPTN keeps the sandbox, whatever the last game chose.
    LoadSave_SetUnrestrictedAccess(g_GameOptions.noSandbox);
}

void Options_RegisterChunkHandlers()
{
    Chunk_RegisterStage(ChunkStage::Reset, Options_ResetForPass);
    Chunk_RegisterHandler("OPTN", ChunkPass::Process, OPTN_Load);
}

void Options_ReadIni(const IniFile& ini)
{
    CommandLineSettings& commandLine = g_CommandLine;
    constexpr const char* kWindows = "Windows";
    if (ini.FindKey(kWindows, "VertexBufferMethod") && !commandLine.vertexBufferMethodSet) {
        const int32_t method = ini.ReadInt(kWindows, "VertexBufferMethod", 0);
        if (method >= 0 && method <= 2) commandLine.vertexBufferMethod = method;
    }
    if (ini.FindKey(kWindows, "AlternateSyncMethod") && !commandLine.alternateSyncSet) {
        commandLine.alternateSync = ini.ReadInt(kWindows, "AlternateSyncMethod", 0) != 0;
    }
    if (ini.FindKey(kWindows, "SleepMargin") && !commandLine.sleepMarginSet) {
        const int32_t margin = ini.ReadInt(kWindows, "SleepMargin", 0);
        Timing_SetSleepMargin(margin < 0 ? 0 : margin);
    }

    constexpr const char* kDefault = "DEFAULT";
    constexpr const char* kOrientationKeys[4] = {"OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait",
                                                 "OrientPortraitFlipped"};
    int32_t (&orientations)[4] = g_OptionChunkValues.orientations;
    for (int i = 0; i < 4; ++i) {
        const IniKey* key = ini.FindKey(kDefault, kOrientationKeys[i]);
        if (!key) continue;
        if (key->value == "True") {
            orientations[i] = 1;
        } else if (key->value == "False") {
            orientations[i] = 0;
        } else {
            orientations[i] = Ini_ParseDecimal(key->value.c_str()) != 0 ? 1 : 0;
        }
    }

    if (ini.FindKey(kDefault, "Debug")) {
        commandLine.debugMode = ini.ReadInt(kDefault, "Debug", 0) != 0;
        if (commandLine.debugMode) commandLine.debugFlags = 2;
    }
    if (ini.FindKey(kDefault, "Trace")) commandLine.trace = ini.ReadInt(kDefault, "Trace", 0) != 0;
}

void Options_LoadIniFile(const char* path)
{
    // The engine's own file beside the data file, read before the folders of
    // the file sandbox are known: by its path, without mapping.
    size_t length = 0;
    char* text = static_cast<char*>(LoadSave_LoadWholeFile(path, &length));
    if (!text) return;
    IniFile ini;
    ini.OpenFromString(text);
    MemoryManager::Free(text);
    Options_ReadIni(ini);
    LoadSave_ApplyOptions();
    g_optionsIni = std::move(ini);
}

const IniFile* Options_GetIniFile()
{
    return g_optionsIni ? &*g_optionsIni : nullptr;
}

void Options_ForgetIniFile()
{
    g_optionsIni.reset();
}
