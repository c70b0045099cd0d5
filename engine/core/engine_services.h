// What the error path knows of the rest of the engine: the current room and
// the pending room change, the failed shader, resource names by index and
// the quit request. Names and the window's quit come through
// g_EngineHooks.kernel (the world and the window are above the kernel); the
// rest are plain globals their owners write. Main thread only.
#pragma once

#include <cstdint>

// Pending room codes besides a room index.
constexpr int32_t ROOM_PENDING_NONE = -1;
constexpr int32_t ROOM_PENDING_QUIT = -400;

extern int32_t g_RoomCurrent; // index of the running room, -1 before the first
extern int32_t g_RoomPending; // ROOM_PENDING_NONE, a room index or a negative code

// Set by the shader compiler before it raises a compilation error.
extern const char* g_ShaderErrorName;
extern bool g_ShaderErrorFragment; // the fragment stage failed, else the vertex stage

// Names of resources by index; "<undefined>" when the index names none.
const char* Room_GetName(int32_t index);
const char* Object_GetName(int32_t index);
const char* TimeLine_GetName(int32_t index);

// Set by send_WM_QUIT; the frame loop ends the game when it sees it.
extern bool g_QuitRequested;
void send_WM_QUIT();
// Asks the game window to close (its quit message), without the flag.
void Win_PostQuit();
