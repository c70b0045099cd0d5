// The services of the rest of the engine that the error path needs: resource
// names by index, the current room and the pending room change, the failed
// shader, the input reset, the modal error dialog, the debugger's error
// channel, the message box and the quit request. Each is the least working
// form: a hook in g_EngineServices that the owning subsystem installs once it
// exists, or a plain global it writes. Unset hooks give the documented
// fallbacks ("<undefined>" names; nothing shown, nothing reset). Main thread
// only; the hooks are plain data.
#pragma once

#include <cstdint>

using ResourceNameHook = const char* (*)(int32_t index);

struct EngineServices {
    ResourceNameHook roomName = nullptr;
    ResourceNameHook objectName = nullptr;
    ResourceNameHook timeLineName = nullptr;
    // Clears the keyboard and mouse state (held, pressed, released, pointer).
    void (*resetInput)() = nullptr;
    // The modal error dialog that only offers to end the game. Unset means no
    // display: the report is not shown and nothing blocks.
    void (*showErrorDialog)(const char* text) = nullptr;
    // Set while a debugger is connected: sends a report and serves the link
    // until the debugger answers.
    void (*debuggerSendError)(const char* text) = nullptr;
    // A message box with text and caption.
    void (*showMessageBox)(const char* text, const char* caption) = nullptr;
    // Posts the quit message to the game window.
    void (*postQuit)() = nullptr;
};
extern EngineServices g_EngineServices;

// Pending room codes besides a room index.
constexpr int32_t ROOM_PENDING_NONE = -1;
constexpr int32_t ROOM_PENDING_QUIT = -400;

extern int32_t g_RoomCurrent; // index of the running room, -1 before the first
extern int32_t g_RoomPending; // ROOM_PENDING_NONE, a room index or a negative code

// Set by the shader compiler before it raises a compilation error.
extern const char* g_ShaderErrorName;
extern bool g_ShaderErrorFragment; // the fragment stage failed, else the vertex stage

// Names of resources by index; "<undefined>" when the index names none
// (always, until the owner installs its hook).
const char* Room_GetName(int32_t index);
const char* Object_GetName(int32_t index);
const char* TimeLine_GetName(int32_t index);

// Set by send_WM_QUIT; the frame loop ends the game when it sees it.
extern bool g_QuitRequested;
void send_WM_QUIT();
