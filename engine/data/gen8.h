// The header chunk (GEN8, also read as GEN7 and GENL), the values it sets for
// the run (g_GameHeader) and the built-in registration (InitDKLFunctions) the
// first pass runs while reading it. Fields are read at their format version's
// offsets through a ChunkReader, so a short header is refused, not overrun;
// so is a window size of 0 or less and a game speed the clock cannot use.
// Only the two passes write g_GameHeader; its texts point into the file block.
// Modules that act on header values (room order, id counters, game clock)
// register a second-pass GEN8 handler, which runs after Header_Load. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

class ChunkReader;

// Info flag bits (header offset 68).
enum : uint32_t {
    HEADER_INFO_FULLSCREEN = 0x1,
    HEADER_INFO_VSYNC = 0x2,
    HEADER_INFO_INTERPOLATE = 0x8,
    HEADER_INFO_KEEP_ASPECT = 0x10,
    HEADER_INFO_SHOW_CURSOR = 0x20,
    HEADER_INFO_RESIZABLE = 0x40,
    HEADER_INFO_STORE_PLATFORM = 0x1000,
    HEADER_INFO_ROAMING_SAVE = 0x2000,
    HEADER_INFO_BORDERLESS = 0x4000,
    HEADER_INFO_SCRIPT_OBJECTS = 0x8000,
};

// Function-use flag bit 2: poll XInput gamepads.
constexpr uint64_t HEADER_USES_XINPUT = 0x4;

struct GameHeader {
    bool read = false;      // Header_Load has run
    bool noDebug = false;   // byte 0
    uint8_t formatVersion = 0;
    const char* configName = "Default";
    int32_t lastInstanceId = 0; // highest instance id used by the rooms
    int32_t lastTileId = 0;     // highest legacy-tile id used by the rooms
    uint32_t gameId = 0;
    uint8_t guid[16] = {};
    const char* gameName = nullptr;
    int32_t majorVersion = 0;
    int32_t windowWidth = 0;  // format 8 and later
    int32_t windowHeight = 0;
    uint32_t infoFlags = 0;   // bit 0 cleared under -inawindow
    const char* displayName = nullptr; // window caption; null: none in the file
    uint64_t functionUseFlags = ~0ull; // all set before format 12
    uint32_t applicationId = 0;
    uint32_t debuggerPort = 0;
    std::vector<int32_t> roomOrder;
    bool hasGameSpeed = false; // format 14 and later with major version 2 or more
    float gameSpeed = 0.0f;    // frames per second
    int32_t legacyNumber = 800; // 700 when the header came as GEN7 or GENL
    bool bytecode15 = false;    // format 15 and later: current code, variable and function records
    bool newBehaviour = false;  // major version 2 or more
};
extern GameHeader g_GameHeader;

// Values the data-file loader keeps for the modules that build instances
// and draw them; the composition root sets them from the header.
struct DataFileSettings {
    int32_t format = 2; // header format field; 2 and up keep depth on an object change
    bool optionFlag = false; // header option bit 15: instances get accessor properties
    int32_t instanceVariableCount = 2; // slot count of new instances
};
extern DataFileSettings g_DataFileSettings;

// The command line's -inawindow: clears info bit 0 whenever the header is read.
void Header_SetInAWindow(bool inAWindow);

// Where the room order (its count, then the entries) sits for a format version.
uint32_t Header_RoomOrderOffset(uint8_t formatVersion);

// Reads every field the version has into header; a short chunk or a bad
// string offset faults chunk. legacyNumber is set by the callers.
void Header_Read(ChunkReader& chunk, GameHeader* header);

// First pass (GEN8, GEN7, GENL): "Get Header Information", the header's
// values with legacy number 800, then InitDKLFunctions.
void Header_Scan(ChunkReader& chunk);
// Second pass: the header's values again, with legacy number 700 for GEN7
// and GENL, and marks the header read. The caller registers nothing for it.
void Header_Load(ChunkReader& chunk);

// ---- Built-in function registration ----------------------------------------

// The groups of the built-in function table, in their binding order: the
// order decides the built-in indices compiled code uses.
enum class DKLFunctionGroup : uint8_t {
    HighScore, Game, Math, Graphic, Action, File, Resource, Interaction, ThreeD, Particle,
    Misc, DS, Sound, Physics, Gamepad, Buffers, Networking, Shaders, Tessu, Count
};

// Adds a routine that registers built-ins of group; routines of one group run
// in the order they were added. Adding the same routine twice adds it once.
void InitDKLFunctions_AddGroup(DKLFunctionGroup group, void (*registerFunctions)());
// Logs each group's label ("HighScore..", "Game..", ...) and runs its
// routines, then logs "Fini\n".
void InitDKLFunctions();

#ifdef ENGINE_TESTING_HOOKS
void InitDKLFunctions_TestReset();
#endif
