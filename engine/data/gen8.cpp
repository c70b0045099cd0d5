#include "engine/data/gen8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/core/console.h"
#include "engine/data/chunk_reader.h"

GameHeader g_GameHeader;
DataFileSettings g_DataFileSettings;

namespace {

bool g_InAWindow = false;

using GroupRoutine = void (*)();
std::array<std::vector<GroupRoutine>, static_cast<size_t>(DKLFunctionGroup::Count)>& Groups()
{
    static std::array<std::vector<GroupRoutine>, static_cast<size_t>(DKLFunctionGroup::Count)> groups;
    return groups;
}

constexpr const char* kGroupLabels[] = {
    "HighScore..", "Game..",     "Math..",     "Graphic..", "Action..",  "File..",    "Resource..",
    "Interaction..", "3D..",     "Particle..", "Misc..",    "DS..",      "Sound..",   "Physics..",
    "Gamepad..",   "Buffers..",  "Networking..", "Shaders..", "Tessu..",
};
static_assert(std::size(kGroupLabels) == static_cast<size_t>(DKLFunctionGroup::Count));

// The clock turns the rate into a frame length and the motion code into a
// whole number of steps: 0 keeps the clock on real time, other rates must
// give both a sane value.
constexpr float kMinGameSpeed = 0.001f;
constexpr float kMaxGameSpeed = 1000000.0f;

bool GameSpeedUsable(float speed)
{
    return speed == 0.0f || (speed >= kMinGameSpeed && speed <= kMaxGameSpeed);
}

uint32_t ReadU32At(ChunkReader& chunk, size_t offset)
{
    chunk.Seek(offset);
    return chunk.ReadU32();
}

} // namespace

void Header_SetInAWindow(bool inAWindow)
{
    g_InAWindow = inAWindow;
}

uint32_t Header_RoomOrderOffset(uint8_t v)
{
    if (v <= 7) return 36;
    if (v <= 9) return 100;
    if (v == 10) return 104;
    if (v == 11) return 112;
    if (v == 12) return 120;
    if (v == 13) return 124;
    return 128;
}

void Header_Read(ChunkReader& chunk, GameHeader* header)
{
    GameHeader h;
    h.legacyNumber = header->legacyNumber;
    h.read = header->read;

    h.noDebug = chunk.ReadU8() != 0;
    const uint8_t v = chunk.ReadU8();
    h.formatVersion = v;
    const char* config = chunk.ReadString(ReadU32At(chunk, 8));
    h.configName = config ? config : "Default";
    h.lastInstanceId = static_cast<int32_t>(chunk.ReadU32());
    h.lastTileId = static_cast<int32_t>(chunk.ReadU32());
    h.gameId = chunk.ReadU32();
    chunk.ReadBytes(h.guid, sizeof h.guid);
    h.gameName = chunk.ReadStringField();
    h.majorVersion = chunk.ReadI32();
    if (v >= 8) {
        chunk.Seek(60);
        h.windowWidth = chunk.ReadI32();
        h.windowHeight = chunk.ReadI32();
        h.infoFlags = chunk.ReadU32();
        if (g_InAWindow) h.infoFlags &= ~HEADER_INFO_FULLSCREEN;
    }
    if (v >= 10) h.displayName = chunk.ReadString(ReadU32At(chunk, 100));
    if (v >= 12) {
        chunk.Seek(112);
        h.functionUseFlags = chunk.ReadU64();
    }
    if (v >= 13) h.applicationId = ReadU32At(chunk, 120);
    if (v >= 14) h.debuggerPort = ReadU32At(chunk, 124);

    const uint32_t count = ReadU32At(chunk, Header_RoomOrderOffset(v));
    if (chunk.CheckCount(count, 4)) {
        h.roomOrder.resize(count);
        for (int32_t& room : h.roomOrder) room = chunk.ReadI32();
    }
    h.newBehaviour = h.majorVersion >= 2;
    h.bytecode15 = v >= 15;
    if (v >= 14 && h.newBehaviour) {
        chunk.Seek(172 + 4 * static_cast<size_t>(count));
        h.gameSpeed = chunk.ReadF32();
        h.hasGameSpeed = true;
        if (!GameSpeedUsable(h.gameSpeed)) chunk.Fail("game speed is not a frame rate of 0.001 to 1000000 (or 0)");
    }
    // A window of no pixels shows nothing, every frame.
    if (v >= 8 && !chunk.Failed() && (h.windowWidth <= 0 || h.windowHeight <= 0)) {
        const std::string size = std::to_string(h.windowWidth) + " x " + std::to_string(h.windowHeight);
        chunk.Seek(60);
        chunk.Fail("window size is not positive:", size.c_str());
    }
    // A refused header changes nothing.
    if (!chunk.Failed()) *header = std::move(h);
}

void Header_Scan(ChunkReader& chunk)
{
    g_OutputConsole.Output("Get Header Information\n");
    g_GameHeader.legacyNumber = 800;
    Header_Read(chunk, &g_GameHeader);
    if (chunk.Failed()) return;
    g_OutputConsole.Output("InitDKLFunctions\n");
    InitDKLFunctions();
}

void Header_Load(ChunkReader& chunk)
{
    g_GameHeader.legacyNumber = std::strncmp(chunk.Tag(), "GEN8", 4) == 0 ? 800 : 700;
    Header_Read(chunk, &g_GameHeader);
    if (!chunk.Failed()) g_GameHeader.read = true;
}

void InitDKLFunctions_AddGroup(DKLFunctionGroup group, void (*registerFunctions)())
{
    std::vector<GroupRoutine>& routines = Groups()[static_cast<size_t>(group)];
    if (std::find(routines.begin(), routines.end(), registerFunctions) == routines.end()) {
        routines.push_back(registerFunctions);
    }
}

void InitDKLFunctions()
{
    for (size_t i = 0; i < Groups().size(); ++i) {
        g_OutputConsole.Output("%s", kGroupLabels[i]);
        for (GroupRoutine routine : Groups()[i]) routine();
    }
    g_OutputConsole.Output("Fini\n");
}

#ifdef ENGINE_TESTING_HOOKS
void InitDKLFunctions_TestReset()
{
    for (std::vector<GroupRoutine>& routines : Groups()) routines.clear();
}
#endif
